#pragma once
// The dashboard screen "Tableau de bord": the family picker, "Actualiser" and the time of the
// last update, then a progress indicator, the load's error or the board with the notes on
// missing sources above it, and the 6-second toast of the mission creation.
#include "app/dashboard/DashboardModel.h"
#include "app/widgets/Wait.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QToolButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace veldin {

class DashboardContent;
class Placeholder;

class DashboardView final : public QWidget {
  Q_OBJECT
 public:
  struct Services {
    // Where a dashboard line leads (the root window's navigation).
    std::function<void(const Blocker::Target&)> open;
    Sleeper sleep = Waits::timer();
    // The screen's own Ctrl+R; the root window turns it off and binds the key per screen.
    bool ownShortcut = true;
  };

  DashboardView(DashboardModel& model, Services services, QWidget* parent = nullptr);
  ~DashboardView() override;

  DashboardContent* content() const { return content_; }
  // "Actualiser": one more load, never waited for.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refreshFamilies();
  void refreshBody();
  void refreshNotes();
  void refreshStatus();
  void refreshToast();
  void dropToast();

  DashboardModel& model_;
  Services services_;
  QComboBox* family_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QLabel* status_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  Placeholder* error_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* column_ = nullptr;
  QVBoxLayout* notes_ = nullptr;
  DashboardContent* content_ = nullptr;
  QLabel* toast_ = nullptr;
  std::shared_ptr<Wake> toastWake_;
  bool syncing_ = false;
};

}  // namespace veldin
