#pragma once
// The automations screen: Orvo's scheduled tasks with their last run, next run, origin and what
// a restart of Orvo does to them; run one now, pause or resume it, delete it after a
// confirmation, create or edit one in the editor, and look at its five latest runs.
#include "app/services/OrvoServices.h"
#include "app/orvo/AutomationEditor.h"
#include "core/orvo/Models.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace veldin {

class AutomationEditor;
class CancelScope;

// The decisions of the screen, as plain functions of the tasks.
namespace Automations {

enum class Tone { plain, secondary, orange, red };

struct Line {
  QString text;
  Tone tone = Tone::secondary;
  friend bool operator==(const Line&, const Line&) = default;
};

// The lines under a row's name, in order: the trigger sentence, the pause or next-run line,
// the origin line, the restart line. Dates in `zone`.
QList<Line> rowLines(const ScheduledTask& task, const QTimeZone& zone);
bool isPaused(const ScheduledTask& task);
// Whether the task comes back at Orvo's next restart: the delete message says so.
bool comesBack(const ScheduledTask& task);
QString deleteTitle(const ScheduledTask& task);
QString deleteMessage(const ScheduledTask& task);

struct Action {
  enum class Kind { edit, remove };
  Kind kind;
  QString title;
  bool enabled = true;
  friend bool operator==(const Action&, const Action&) = default;
};
// The entries of the row's menus; none is available while the task is busy.
QList<Action> actions(const ScheduledTask& task, bool busy);

// A reload's tasks, each without an `active` taking the one the screen already shows.
QList<ScheduledTask> merged(QList<ScheduledTask> received, const QList<ScheduledTask>& current);
// An Orvo that says where its tasks come from keeps the tasks made through its API.
bool orvoKeepsTasks(const QList<ScheduledTask>& tasks);
// A recent run's duration column: its duration, "en cours", or "–".
QString runDuration(const Run& run);

}  // namespace Automations

class AutomationsView final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AutomationsView)
 public:
  struct Editor {
    std::optional<ScheduledTask> task;
    QString id() const { return task ? task->id : QStringLiteral("new"); }
  };

  struct State {
    QList<ScheduledTask> tasks;
    std::optional<QString> error;
    bool loaded = false;
    QSet<QString> busy;
    std::optional<Editor> editor;
    std::optional<ScheduledTask> toDelete;
    QHash<QString, QList<Run>> runs;
  };

  explicit AutomationsView(OrvoServices services = {}, QWidget* parent = nullptr);
  ~AutomationsView() override;

  const State& state() const { return state_; }

  QCoro::Task<void> load();
  QCoro::Task<void> runNow(ScheduledTask task);
  QCoro::Task<void> setActive(ScheduledTask task, bool active);
  QCoro::Task<void> remove(ScheduledTask task);
  QCoro::Task<void> fetchRuns(QString taskID);

  // The toolbar's actions, also bound to the screen's shortcuts.
  void newAutomation();
  void edit(const ScheduledTask& task);
  void confirmDelete(const ScheduledTask& task);

  AutomationEditor* editorSheet() const { return editorSheet_; }
  QMessageBox* deleteDialog() const { return deleteDialog_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void render();
  QWidget* listPage();
  // What a row is drawn from: an unchanged row is left alone by a render.
  struct RowInputs {
    ScheduledTask task;
    bool busy = false;
    bool open = false;
    std::optional<QList<Run>> runs;
    friend bool operator==(const RowInputs&, const RowInputs&) = default;
  };
  struct RowSlot {
    QWidget* widget = nullptr;
    QWidget* rule = nullptr;
    std::optional<RowInputs> shown;
  };
  void fillRow(QWidget* w, const ScheduledTask& task);
  void fillMenu(QMenu* menu, const ScheduledTask& task, bool busy);
  // The runs a "5 derniers runs" section shows: this load's, else those of an earlier one.
  const QList<Run>* shownRuns(const QString& taskID) const;
  QWidget* recentRuns(const ScheduledTask& task, QWidget* parent);
  QWidget* pauseControl(const ScheduledTask& task, QWidget* parent);
  void openEditor(Editor editor);

  OrvoServices services_;
  State state_;
  int loads_ = 0;  // the latest load started; older answers are dropped
  std::shared_ptr<CancelScope> screenScope_;
  QSet<QString> expanded_;  // the open "5 derniers runs" sections
  QSet<QString> fetching_;
  QHash<QString, QList<Run>> earlierRuns_;  // shown until this load's come

  QStackedWidget* content_ = nullptr;
  // The list page lives as long as there are tasks to show: its rows are updated in place, so
  // the scroll position and the open sections survive the reloads that every action ends with.
  QPointer<QScrollArea> list_;
  QVBoxLayout* rows_ = nullptr;
  QHash<QString, RowSlot> slots_;
  QLabel* errorBar_ = nullptr;
  QPointer<AutomationEditor> editorSheet_;
  QPointer<QMessageBox> deleteDialog_;
};

}  // namespace veldin
