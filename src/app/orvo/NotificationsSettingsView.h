#pragma once
// The "Notifications" tab of the settings window: how Orvo notifies (the ntfy channel that feeds
// Tobrin, the three channel switches, each event's switch and level), read from Orvo each time
// the tab is shown, written back on demand, and test notifications.
#include "app/services/OrvoServices.h"
#include "core/orvo/Models.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace veldin {

class CancelScope;

namespace NotificationSettings {
// There is something to save: only one of draft and saved, a draft that differs, or a token
// typed (as typed: spaces count).
bool dirty(const std::optional<NotifySettings>& draft, const std::optional<NotifySettings>& saved,
           const QString& token);
// The sentence after a successful test: all three levels, or one.
QString tested(std::optional<NotifyLevel> level);
}  // namespace NotificationSettings

class NotificationsSettingsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NotificationsSettingsView)
 public:
  struct State {
    std::optional<NotifySettings> saved;
    std::optional<NotifySettings> draft;
    QString token;
    std::optional<QString> message;
    bool busy = false;
  };

  explicit NotificationsSettingsView(OrvoServices services = {}, QWidget* parent = nullptr);
  ~NotificationsSettingsView() override;

  const State& state() const { return state_; }
  bool dirty() const;

  QCoro::Task<void> load();
  QCoro::Task<void> save();
  QCoro::Task<void> test(std::optional<NotifyLevel> level);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void makeFormPage();
  void rebuildForm();
  void refresh();
  void showState();

  OrvoServices services_;
  State state_;
  int loads_ = 0;   // the latest load started
  int writes_ = 0;  // saves started; a load answered after one began is dropped
  std::shared_ptr<CancelScope> loadScope_;

  QStackedWidget* pages_ = nullptr;
  QWidget* busyPage_ = nullptr;
  QWidget* placeholder_ = nullptr;
  QWidget* formPage_ = nullptr;
  QPushButton* save_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLineEdit* token_ = nullptr;
  QWidget* testRow_ = nullptr;
  QLabel* testFooter_ = nullptr;
  QLabel* message_ = nullptr;
  QList<QPair<QComboBox*, QCheckBox*>> eventControls_;
};

}  // namespace veldin
