#pragma once
// The release timeline ("Releases"): every version the family apps published, newest first,
// each with its CHANGELOG notes, narrowed to one app, and this week's notes copied as Markdown.
// The list itself belongs to the main window (global search reads it), held in TimelineList.
#include "core/base/Calendar.h"
#include "core/base/Http.h"
#include "core/insights/Timeline.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veldin {

class Placeholder;
class TimelineRow;

// The main window's release list: none until the first fetch ends.
class TimelineList final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TimelineList)
 public:
  explicit TimelineList(QObject* parent = nullptr) : QObject(parent) {}
  const std::optional<QList<TimelineRelease>>& releases() const { return releases_; }
  void setReleases(QList<TimelineRelease> releases) {
    if (releases_ == releases) return;
    releases_ = std::move(releases);
    emit changed();
  }
 signals:
  void changed();

 private:
  std::optional<QList<TimelineRelease>> releases_;
};

namespace TimelineScreen {
// The releases of the chosen app (all with an empty choice), in list order.
QList<TimelineRelease> shown(const std::optional<QList<TimelineRelease>>& releases, const QString& app);
// "Les flux de mise à jour (<host>) n’ont rien donné. …".
QString nothing(const QString& host);
inline const QString noNotes = QStringLiteral("Pas de notes dans le CHANGELOG (ou le dépôt n’est pas sur ce Mac).");
}  // namespace TimelineScreen

class TimelineView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TimelineView)
 public:
  using Fetch = std::function<QCoro::Task<QList<TimelineRelease>>()>;
  using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
  struct Services {
    Fetch fetch;  // ShellServices::fetchTimeline over the shared session by default
    std::function<QDateTime()> clock;
    Calendar calendar = Calendar::current();
    Sleep sleep;
    std::function<void(const QString&)> copy;  // the clipboard by default
  };

  TimelineView(TimelineList* list, Services services, QWidget* parent = nullptr);

  const QString& app() const { return app_; }
  void setApp(const QString& app);
  bool copied() const { return copied_; }
  // Fetches again; of overlapping fetches the one started last sets the list.
  QCoro::Task<void> reload();
  void copyWeek();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void refreshCopy();
  QCoro::Task<void> uncopyLater();

  TimelineList* list_;
  Services services_;
  QString app_;
  bool copied_ = false;
  quint64 generation_ = 0;
  QComboBox* picker_ = nullptr;
  QToolButton* copy_ = nullptr;
  QToolButton* reload_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* busy_ = nullptr;
  Placeholder* empty_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* rows_ = nullptr;  // the list's rows, kept across reloads by release
  QHash<QString, TimelineRow*> byKey_;
};

}  // namespace veldin
