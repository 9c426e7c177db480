#pragma once
// The "Sécurité" screen: the security watch's alerts, one row per alert, the rerun of the watch
// and the notice bar that goes after 6 seconds.
#include "app/insights/SecurityModel.h"

#include <QDateTime>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace veldin {

class Placeholder;

class SecurityView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SecurityView)
 public:
  struct Hooks {
    std::function<QDateTime()> clock;      // now, for "Nouveau"
    std::function<void(const QUrl&)> open;  // required: the window's opener
  };

  explicit SecurityView(SecurityModel* model, Hooks hooks, QWidget* parent = nullptr);

  // The row widget of an alert, by its identity (for tests).
  QWidget* row(const QString& id) const;
  // The context menu's entries of a row: "Ouvrir l’avis" only for a web address.
  QStringList menuEntries(const KestromAlert& alert) const;
  void trigger(const KestromAlert& alert, const QString& entry);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  void refreshNotice();
  QWidget* makeRow(const KestromAlert& alert, QWidget* parent);

  SecurityModel* model_;
  Hooks hooks_;
  QLabel* subtitle_ = nullptr;
  QToolButton* rerun_ = nullptr;
  QToolButton* reload_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  Placeholder* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* notice_ = nullptr;
};

}  // namespace veldin
