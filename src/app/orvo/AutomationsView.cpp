/*
 * Shows Orvo's scheduled tasks as a list and lets the user run, pause, edit or delete them. The
 * functions in the Automations namespace turn a task into texts and menu entries without touching
 * a widget; the view keeps what it knows in state_ and draws it through render(). load() fetches
 * the tasks, merges them into state_ and renders; listPage() then redraws just the rows whose
 * inputs differ. An action marks its task busy, renders, waits for Orvo, reloads on success or
 * stores an error, and renders again. The coroutines resume after a wait with the view possibly
 * gone, so they test a QPointer before using a member.
 */
#include "app/orvo/AutomationsView.h"

#include "app/orvo/AutomationEditor.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Clickable.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Placeholder.h"
#include "core/base/Async.h"
#include "core/base/Fr.h"
#include "core/orvo/PeskEndpoints.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace Automations {

// active is an optional with three states. An empty one compares unequal to false, so a task whose
// state Orvo does not tell is not taken for a paused one.
bool isPaused(const ScheduledTask& task) { return task.active == false; }

// The schedule has to stay first: fillRow() draws the first line in a larger font than the rest. A
// line given no tone keeps the default one of Line.
QList<Line> rowLines(const ScheduledTask& task, const QTimeZone& zone) {
  QList<Line> lines;
  lines.append({task.when()});
  if (isPaused(task)) {
    // Tested before nextRun, so a paused task announces no next launch even if Orvo still sends a
    // time for it.
    lines.append({QString::fromUtf8("En pause : ne se lance plus tout seul."), Tone::orange});
  } else if (task.nextRun) {
    lines.append({QStringLiteral("Prochaine fois : ") +
                  Fr::locale().toString(task.nextRun->toTimeZone(zone), QStringLiteral("dddd d MMM HH:mm"))});
  }
  if (const auto origin = task.originLabel()) {
    QString text = QStringLiteral("origine : ") + *origin;
    if (task.fromTasksFile()) text += QStringLiteral(" (à modifier dans le fichier)");
    lines.append({text});
  }
  // An empty answer adds no line at all, since nothing is known. False gives the orange warning;
  // true gives one of two texts: with origin "api" Orvo keeps the task itself, with another
  // origin, or none, the text names tasks.yaml.
  if (const auto survives = task.survivesRestart()) {
    if (!*survives) lines.append({QString::fromUtf8("Disparaît au redémarrage d’Orvo."), Tone::orange});
    else if (task.origin == QLatin1String("api")) lines.append({QStringLiteral("Orvo le garde au redémarrage.")});
    else lines.append({QString::fromUtf8("Revient au redémarrage d’Orvo (tasks.yaml).")});
  }
  return lines;
}

// An unknown survivesRestart() gives false here, so deleteMessage() then promises no return. A
// missing origin differs from "api" and so does not prevent a true result.
bool comesBack(const ScheduledTask& task) {
  return task.survivesRestart() == true && task.origin != QLatin1String("api");
}

QString deleteTitle(const ScheduledTask& task) {
  return QString::fromUtf8("Supprimer « ") + task.name + QString::fromUtf8(" » ?");
}

QString deleteMessage(const ScheduledTask& task) {
  if (comesBack(task))
    return QString::fromUtf8(
        "Orvo l’arrête maintenant, mais il vient de tasks.yaml : il reviendra au prochain "
        "redémarrage d’Orvo. Ses runs passés restent.");
  return QString::fromUtf8("Orvo ne le lancera plus. Ses runs passés restent.");
}

// Both the "Plus" button and the context menu are filled from this list. A task that is not a cron
// one gets no edit entry; one from tasks.yaml gets a disabled entry whose title says where to
// change it.
QList<Action> actions(const ScheduledTask& task, bool busy) {
  QList<Action> out;
  if (task.isCron()) {
    if (task.fromTasksFile())
      out.append({Action::Kind::edit, QString::fromUtf8("Modifier… (dans tasks.yaml)"), false});
    else out.append({Action::Kind::edit, QString::fromUtf8("Modifier…"), !busy});
  }
  // A second deletion while the first is in flight would only report a false failure.
  out.append({Action::Kind::remove, QString::fromUtf8("Supprimer…"), !busy});
  return out;
}

// Fills in the active state an answer leaves out, from the task with the same id already held; a
// state the answer does give wins. With A unknown and B true received, and A false and B false
// held, the result is A false and B true. A task not held before stays unknown.
QList<ScheduledTask> merged(QList<ScheduledTask> received, const QList<ScheduledTask>& current) {
  for (ScheduledTask& t : received) {
    if (t.active) continue;
    for (const ScheduledTask& c : current)
      if (c.id == t.id) {
        t.active = c.active;
        break;
      }
  }
  return received;
}

// One task with an origin is enough, whatever its value. An empty list gives false. The editor
// receives the result when it opens.
bool orvoKeepsTasks(const QList<ScheduledTask>& tasks) {
  return std::any_of(tasks.begin(), tasks.end(), [](const ScheduledTask& t) { return t.origin.has_value(); });
}

// A measured duration wins over the run's status; a run that has neither a duration nor is in
// progress shows an en dash.
QString runDuration(const Run& run) {
  if (run.durationMs) return durationLabel(*run.durationMs);
  if (run.inProgress()) return QStringLiteral("en cours");
  return QString(QChar(0x2013));
}

}  // namespace Automations

namespace {

// plain sets nothing, so it does not undo an earlier tint. That suits fillRow(), which passes
// labels it has just made.
void tone(QLabel* label, Automations::Tone t) {
  switch (t) {
    case Automations::Tone::secondary: Tint::set(label, Tint::secondary); break;
    case Automations::Tone::orange: Tint::set(label, Tint::orange); break;
    case Automations::Tone::red:
      Tint::set(label, Tint::red);
      break;
    case Automations::Tone::plain: break;
  }
}

QPushButton* toolButton(const QString& title, const QString& icon, QWidget* parent, const QString& name) {
  auto* b = new QPushButton(title, parent);
  Icons::set(b, icon);
  b->setObjectName(name);
  b->setAccessibleName(title);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

AutomationsView::AutomationsView(OrvoServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("automations"));
  setAccessibleName(QStringLiteral("Automatismes"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = Layouts::bar({16, 10, 16, 10});
  header->addWidget(screenTitle(QStringLiteral("Automatismes"), this, QStringLiteral("automations.title")));
  header->addStretch(1);
  auto* add = toolButton(QStringLiteral("Nouvel automatisme"), QStringLiteral("plus"), this,
                         QStringLiteral("automations.new"));
  QToolButton* refresh = refreshButton(this, QStringLiteral("automations.refresh"), Shortcuts::refreshAutomations);
  header->addWidget(add);
  header->addWidget(refresh);
  layout->addLayout(header);
  connect(add, &QPushButton::clicked, this, [this] { newAutomation(); });
  // The task load() returns is dropped on purpose: a QCoro task starts at once and runs on without
  // its handle.
  connect(refresh, &QToolButton::clicked, this, [this] { load(); });

  content_ = new QStackedWidget(this);
  layout->addWidget(content_, 1);
  errorBar_ = Label::make(
      {}, this,
      {.text = TextStyle::callout, .tint = Tint::red, .name = QStringLiteral("automations.errorBar"), .wrap = true});
  errorBar_->setAlignment(Qt::AlignCenter);
  errorBar_->setContentsMargins(8, 8, 8, 8);
  errorBar_->setAutoFillBackground(true);
  errorBar_->hide();
  layout->addWidget(errorBar_);
  // Comes last because render() uses both content_ and errorBar_. It puts a page on screen before
  // the first showEvent() starts a load.
  render();
}

AutomationsView::~AutomationsView() {
  // Ends the fetches still bound to the screen. Their coroutines may resume later, which is why
  // they check self before touching the view.
  if (screenScope_) screenScope_->cancel();
}

void AutomationsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // hideEvent() has cancelled the former scope, so a new appearance needs a new one, and it must
  // be in place before load() binds its client to it.
  screenScope_ = CancelScope::make();
  load();
}

void AutomationsView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The load of the screen's appearance and the recent-runs fetches go with it; actions do not.
  if (screenScope_) screenScope_->cancel();
}

// Several loads can overlap: the refresh button, the editor's callback and the actions all start
// one. Each takes the next number from loads_ and compares it after the wait. If load 4 is still
// waiting when a deletion starts load 5, the answer to 4 finds 4 != 5 and changes nothing.
QCoro::Task<void> AutomationsView::load() {
  QPointer<AutomationsView> self(this);
  const int load = ++loads_;
  // Fetched again for this load; meanwhile an open section goes on showing those it has, so it
  // keeps its height and the list its scroll position.
  earlierRuns_.insert(state_.runs);
  // Must come after the copy into earlierRuns_, or open sections would fall back to the progress
  // bar. Emptying runs and fetching_ together is what makes listPage() ask again for the runs of
  // open sections.
  state_.runs.clear();
  fetching_.clear();
  std::optional<QList<ScheduledTask>> tasks;
  std::exception_ptr failure;
  try {
    PeskClient client = services_.client();
    if (screenScope_) client = client.within(screenScope_);
    tasks = co_await Pesk::scheduledTasks(client);
  } catch (...) {
    // Kept rather than handled here, so that success and failure both pass the check below before
    // state_ changes.
    failure = std::current_exception();
  }
  // The latest load started wins: an older answer (one begun before a deletion, say) is dropped.
  if (!self || load != loads_) co_return;
  if (tasks) {
    state_.tasks = Automations::merged(std::move(*tasks), state_.tasks);
    state_.error.reset();
  } else {
    // state_.tasks stays as it was: after a failed reload the rows remain, with the error in the
    // bar under them.
    state_.error = PeskError::unreachable(failure);
  }
  state_.loaded = true;
  render();
}

// The task is taken by value because the coroutine outlives its caller: the render() below already
// replaces the row whose button holds the caller's copy. The request is not bound to screenScope_,
// so leaving the screen does not cancel it.
QCoro::Task<void> AutomationsView::runNow(ScheduledTask task) {
  QPointer<AutomationsView> self(this);
  state_.busy.insert(task.id);
  render();
  // Copied before the wait, so the run's sheet can still open when the view has been destroyed
  // meanwhile.
  const auto openRun = services_.openRun;
  std::optional<QString> runID;
  std::exception_ptr failure;
  try {
    runID = co_await Pesk::runTask(services_.client(), task.id, false);
  } catch (...) {
    failure = std::current_exception();
  }
  if (runID && openRun) openRun(*runID);  // the run's sheet opens before the list reloads
  if (!self) co_return;
  // The task stays busy until the reload is over, which keeps its buttons disabled meanwhile. The
  // failure path does not reload: a load that succeeds resets state_.error and would wipe out the
  // message.
  if (runID) co_await load();
  else state_.error = QString::fromUtf8("« ") + task.name + QString::fromUtf8(" » n’a pas pu partir : ") +
                      PeskError::description(failure);
  if (!self) co_return;
  state_.busy.remove(task.id);
  render();
}

// Changes the task on Orvo first and in state_ only after success, so a refused change leaves the
// row as it was, with the error shown.
QCoro::Task<void> AutomationsView::setActive(ScheduledTask task, bool active) {
  QPointer<AutomationsView> self(this);
  state_.busy.insert(task.id);
  render();
  std::exception_ptr failure;
  try {
    co_await Pesk::setTaskActive(services_.client(), task.id, active);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    // Patched before the reload because merged() falls back on this value. If Orvo never tells the
    // state and the user chooses "Mettre en pause", active becomes false here, the reload brings
    // it back empty, and merged() keeps false.
    for (ScheduledTask& t : state_.tasks)
      if (t.id == task.id) {
        t.active = active;
        // An old time left here could reappear when the task is made active again, before the
        // reload has brought a new one.
        if (!active) t.nextRun.reset();
        break;
      }
    render();
    co_await load();
    if (!self) co_return;
  } else {
    state_.error = QString::fromUtf8("Ça n’a pas marché : ") + PeskError::description(failure) +
                   QString::fromUtf8(" Réessaie.");
  }
  state_.busy.remove(task.id);
  render();
}

QCoro::Task<void> AutomationsView::remove(ScheduledTask task) {
  QPointer<AutomationsView> self(this);
  state_.busy.insert(task.id);
  render();
  std::exception_ptr failure;
  try {
    co_await Pesk::deleteTask(services_.client(), task.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    // The row leaves at once, without waiting for the reload. The load() that follows also raises
    // loads_, so a list requested before the deletion cannot bring the task back.
    state_.tasks.removeIf([&](const ScheduledTask& t) { return t.id == task.id; });
    render();
    co_await load();
    if (!self) co_return;
  } else {
    state_.error = QString::fromUtf8("« ") + task.name + QString::fromUtf8(" » n’a pas pu être supprimé : ") +
                   PeskError::description(failure);
  }
  state_.busy.remove(task.id);
  render();
}

// Reads loads_ without raising it: the runs belong to the load in progress or just done, and a
// newer load makes them void. In that case fetching_ is left alone, because the newer load has
// emptied it and may have put the same id there again.
QCoro::Task<void> AutomationsView::fetchRuns(QString taskID) {
  QPointer<AutomationsView> self(this);
  const int load = loads_;
  // Done before the first wait, so a render() in the meantime does not request the same runs a
  // second time.
  fetching_.insert(taskID);
  QList<Run> runs;
  try {
    PeskClient client = services_.client();
    if (screenScope_) client = client.within(screenScope_);
    runs = co_await Pesk::taskRuns(client, taskID, 5);
  } catch (...) {
    // No runs to show: "Aucun run récent." until the next load.
  }
  if (!self || load != loads_) co_return;
  fetching_.remove(taskID);
  // After a failure this stores an empty list, not nothing. The entry's presence stops listPage()
  // from asking again, where a missing one would start a new request at each render.
  state_.runs.insert(taskID, runs);
  earlierRuns_.remove(taskID);
  render();
}

void AutomationsView::newAutomation() { openEditor(Editor{}); }

void AutomationsView::edit(const ScheduledTask& task) { openEditor(Editor{task}); }

// Does nothing while a sheet is still there, so a second click on the button does not open another
// one.
void AutomationsView::openEditor(Editor editor) {
  if (editorSheet_) return;
  state_.editor = editor;
  // The callback is given self and not this, as the sheet may call it from a coroutine that
  // resumes after the view has gone.
  QPointer<AutomationsView> self(this);
  auto* sheet = new AutomationEditor(editor.task, Automations::orvoKeepsTasks(state_.tasks),
                                     [self] {
                                       if (self) self->load();
                                     },
                                     services_, this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  editorSheet_ = sheet;
  connect(sheet, &QDialog::finished, this, [this] { state_.editor.reset(); });
  // open() returns at once, without an event loop of its own; the end of the sheet is learnt from
  // finished.
  sheet->open();
}

// Asks first; the deletion starts from the box's finished signal. A request made while a box is
// still there is ignored.
void AutomationsView::confirmDelete(const ScheduledTask& task) {
  if (deleteDialog_) return;
  state_.toDelete = task;
  auto* box = new QMessageBox(QMessageBox::Warning, Automations::deleteTitle(task),
                              Automations::deleteTitle(task), QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("automations.confirmDelete"));
  // The task's name is part of the text. With Qt's automatic format, a name like <b>x</b> would be
  // drawn as markup.
  box->setTextFormat(Qt::PlainText);
  box->setInformativeText(Automations::deleteMessage(task));
  auto* yes = box->addButton(QStringLiteral("Supprimer"), QMessageBox::DestructiveRole);
  yes->setObjectName(QStringLiteral("automations.confirmDelete.yes"));
  yes->setAccessibleName(QStringLiteral("Supprimer"));
  auto* no = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
  no->setAccessibleName(QStringLiteral("Annuler"));
  // Return on the freshly opened box therefore cancels rather than deletes.
  box->setDefaultButton(no);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  deleteDialog_ = box;
  // Compares the button itself, as the result code of a box with custom buttons has no defined
  // meaning. Escape or closing the box leaves another button, or none, and deletes nothing. The
  // task is captured by value because the box outlasts this call.
  connect(box, &QMessageBox::finished, this, [this, box, yes, task] {
    state_.toDelete.reset();
    if (box->clickedButton() == yes) remove(task);
  });
  box->open();
}

// Draws state_ as it stands and may be called after any change to it. The order of the tests
// matters: with no tasks, an error comes before the progress page, so a first load that fails
// shows its message and not an endless progress bar.
void AutomationsView::render() {
  // Each change rebuilds the page: the control with the keyboard focus keeps it.
  const Focus::Keeper keep(this);
  // The content: a placeholder with the error, the progress, the empty state or the list.
  const bool showList = state_.loaded && !state_.tasks.isEmpty();
  QWidget* page = nullptr;
  if (showList) {
    page = listPage();
  } else if (state_.error && state_.tasks.isEmpty()) {
    page = new Placeholder(*state_.error, QStringLiteral("bolt.horizontal.circle"), content_);
    page->setObjectName(QStringLiteral("automations.placeholder"));
  } else if (!state_.loaded) {
    page = busyPage(content_, QStringLiteral("automations.busy"));
  } else {
    page = new Placeholder(QStringLiteral("Rien ne tourne tout seul"), QStringLiteral("clock.arrow.2.circlepath"),
                           QString::fromUtf8("Les tâches planifiées dans Orvo apparaîtront ici."), content_);
    page->setObjectName(QStringLiteral("automations.empty"));
  }
  // Every other page goes; the list stays when it is still the one shown.
  for (int i = content_->count() - 1; i >= 0; --i) {
    // The index runs downwards so that taking a page out does not shift those still to be visited.
    QWidget* w = content_->widget(i);
    if (w != page) Layouts::retire(w);
  }
  // The list was retired above along with its rows, so the pointers to them must go too. A null
  // list_ makes the next listPage() build everything anew.
  if (!showList) {
    list_ = nullptr;
    rows_ = nullptr;
    slots_.clear();
  }
  // On later renders the list is already in the stack; it is the same widget, which is how it
  // keeps its scroll position.
  if (content_->indexOf(page) < 0) content_->addWidget(page);
  content_->setCurrentWidget(page);

  // An error appears in one place: in this bar when there are rows to keep on screen, otherwise in
  // the placeholder chosen above.
  const bool bar = state_.error && !state_.tasks.isEmpty();
  errorBar_->setText(bar ? *state_.error : QString());
  errorBar_->setVisible(bar);
}

// Creates the scroll area once, then brings its rows into line with state_.tasks. A slot, found by
// task id, holds the row's lasting widget, its rule and the inputs it was last drawn from. Ids are
// taken to be unique: two tasks with the same id would share one slot.
QWidget* AutomationsView::listPage() {
  if (!list_) {
    auto* scroll = new QScrollArea(content_);
    scroll->setObjectName(QStringLiteral("automations.list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the rows' controls
    auto* list = new QWidget;
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(8, 4, 8, 4);
    rows_->setSpacing(0);
    // Rows are inserted before this stretch, so it stays last and pushes them to the top.
    rows_->addStretch(1);
    scroll->setWidget(list);
    list_ = scroll;
    slots_.clear();
  }
  QWidget* list = list_->widget();
  // Rows of tasks that are gone leave; the others are redrawn only when what they show changed.
  QSet<QString> ids;
  for (const ScheduledTask& task : state_.tasks) ids.insert(task.id);
  // erase() returns the next entry, so the iterator is advanced by hand only for rows that stay.
  for (auto it = slots_.begin(); it != slots_.end();) {
    if (ids.contains(it.key())) {
      ++it;
      continue;
    }
    for (QWidget* w : {it->widget, it->rule}) Layouts::retire(w);
    it = slots_.erase(it);
  }
  // Position in the layout, two per task. If A, B becomes B, A, the layout A, rule A, B, rule B
  // turns into B, A, rule A, rule B and then B, rule B, A, rule A; A is found at position 2 and is
  // not moved.
  int at = 0;
  QStringList toFetch;
  for (const ScheduledTask& task : state_.tasks) {
    RowSlot& slot = slots_[task.id];
    if (!slot.widget) {
      slot.widget = new QWidget(list);
      slot.widget->setObjectName(QStringLiteral("automations.row.") + task.id);
      slot.widget->setContextMenuPolicy(Qt::CustomContextMenu);
      (new QVBoxLayout(slot.widget))->setContentsMargins(0, 0, 0, 0);
      // Captures the id alone: the slot's widget survives redraws, so the menu takes the task and
      // the busy flag last drawn and not those of the day the row was created.
      connect(slot.widget, &QWidget::customContextMenuRequested, this, [this, id = task.id](const QPoint& pos) {
        const auto it = slots_.constFind(id);
        if (it == slots_.constEnd() || !it->shown) return;
        QMenu context(it->widget);
        fillMenu(&context, it->shown->task, it->shown->busy);
        context.exec(it->widget->mapToGlobal(pos));
      });
      slot.rule = divider(list);
    }
    // In the tasks' order, each row followed by its rule.
    if (rows_->indexOf(slot.widget) != at) {
      rows_->removeWidget(slot.widget);
      rows_->insertWidget(at, slot.widget);
    }
    if (rows_->indexOf(slot.rule) != at + 1) {
      rows_->removeWidget(slot.rule);
      rows_->insertWidget(at + 1, slot.rule);
    }
    at += 2;
    // What decides whether a row is redrawn. Anything new that fillRow() takes from state_ has to
    // be part of these inputs, or a change to it would leave the old row on screen.
    RowInputs inputs{task, state_.busy.contains(task.id), expanded_.contains(task.id), std::nullopt};
    // No runs known and an empty list are different inputs: the first shows the progress bar, the
    // second "Aucun run récent.", so an empty answer still causes a redraw.
    if (const QList<Run>* runs = shownRuns(task.id)) inputs.runs = *runs;
    // An open section's runs are fetched once per load.
    if (inputs.open && !state_.runs.contains(task.id) && !fetching_.contains(task.id)) toFetch << task.id;
    if (slot.shown == inputs) continue;
    slot.shown = inputs;
    fillRow(slot.widget, task);
  }
  // A new or redrawn row joins the window's Tab chain at its end: Tab goes through the rows as
  // they stand, from the list's top.
  Focus::followLayout(list);
  // Started after the rows are in place, since fetchRuns() ends in render(), which comes back here
  // while slots_ must not be in use.
  for (const QString& id : toFetch) fetchRuns(id);
  return list_;
}

// Any kind other than edit leads to the delete confirmation, so a new Action::Kind needs a branch
// of its own here. The entries hold copies of the task and stay valid when state_.tasks is
// replaced.
void AutomationsView::fillMenu(QMenu* menu, const ScheduledTask& task, bool busy) {
  for (const Automations::Action& a : Automations::actions(task, busy)) {
    QAction* act = menu->addAction(a.title);
    act->setEnabled(a.enabled);
    if (a.kind == Automations::Action::Kind::edit)
      connect(act, &QAction::triggered, this, [this, task] { edit(task); });
    else connect(act, &QAction::triggered, this, [this, task] { confirmDelete(task); });
  }
}

// Rebuilds the content of one row. The slot widget itself stays, and with it the context menu
// connection made in listPage().
void AutomationsView::fillRow(QWidget* slot, const ScheduledTask& task) {
  const bool busy = state_.busy.contains(task.id);
  slot->setAccessibleName(task.name);
  slot->setToolTip(plainTip(task.description));
  // The row's content is made apart and then takes the place of the old one in one step.
  Layouts::clear(slot->layout());
  auto* w = new QWidget;
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* h = Layouts::row(12);
  // Where the pane is too narrow for the texts and the buttons side by side (the window's
  // smallest sizes), the buttons go on a line of their own under the texts; a text longer than
  // the whole row still ends with "…". The row never gets wider than the pane.
  auto* reflow = new Layouts::ReflowRow(w, column, h, 12, 6);
  reflow->setContentsMargins(4, 2, 4, 2);
  auto* name = new ElidedLabel(task.name, w);
  name->setObjectName(QStringLiteral("automations.name.") + task.id);
  name->setFont(styleFont(TextStyle::headline, QFont::Bold));
  if (Automations::isPaused(task)) Tint::set(name, Tint::secondary);
  column->addWidget(name);
  bool first = true;
  for (const Automations::Line& line : Automations::rowLines(task, QTimeZone::systemTimeZone())) {
    auto* l = new ElidedLabel(line.text, w);
    l->setFont(styleFont(first ? TextStyle::callout : TextStyle::caption));
    tone(l, line.tone);
    column->addWidget(l);
    first = false;
  }
  // "5 derniers runs", closed at first.
  const bool open = expanded_.contains(task.id);
  auto* toggle = new QToolButton(w);
  toggle->setObjectName(QStringLiteral("automations.recent.") + task.id);
  toggle->setAccessibleName(QStringLiteral("5 derniers runs"));
  toggle->setText(QStringLiteral("5 derniers runs"));
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  toggle->setAutoRaise(true);
  toggle->setFont(styleFont(TextStyle::caption));
  // render() finds that open has changed for this row, redraws it and, when this load has not
  // brought its runs yet, requests them.
  connect(toggle, &QToolButton::clicked, this, [this, id = task.id] {
    if (expanded_.contains(id)) expanded_.remove(id);
    else expanded_.insert(id);
    render();
  });
  column->addWidget(toggle, 0, Qt::AlignLeft);
  if (open) column->addWidget(recentRuns(task, w));

  // The last run.
  if (!task.lastRun) {
    h->addWidget(Label::make(
        QString::fromUtf8("Jamais lancée"), w,
        {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("automations.never.") + task.id}));
  } else {
    const auto& last = *task.lastRun;
    auto* button = new QPushButton(w);
    button->setObjectName(QStringLiteral("automations.lastRun.") + task.id);
    button->setAccessibleName(QStringLiteral("Voir le dernier run"));
    button->setToolTip(QStringLiteral("Voir le dernier run"));
    button->setFlat(true);
    // Without a run id there is no sheet to open; the status and time remain readable.
    button->setEnabled(last.runID.has_value());
    auto* v = new QVBoxLayout(button);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    auto* status = Label::make(statusLabel(last.status), button,
                               {.text = TextStyle::caption,
                                .weight = QFont::Bold,
                                .tint = last.failed() ? Tint::Pick(Tint::red) : Tint::Pick(Tint::secondary)});
    status->setAlignment(Qt::AlignRight);
    auto* when = Label::make(Fr::relative(last.startedAt, services_.clock(), QTimeZone::systemTimeZone()), button,
                             {.text = TextStyle::caption, .tint = Tint::secondary});
    when->setAlignment(Qt::AlignRight);
    // The labels lie on top of the button and would otherwise take the clicks meant for it.
    for (QLabel* l : {status, when}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->addWidget(status);
    v->addWidget(when);
    // A push button computes its size from its own text and icon, not from a layout inside it.
    // Without this minimum the two labels could be cut off.
    button->setMinimumSize(v->sizeHint());
    const auto openRun = services_.openRun;
    const auto runID = last.runID;
    connect(button, &QPushButton::clicked, this, [openRun, runID] {
      if (openRun && runID) openRun(*runID);
    });
    clickOnReturn(button);  // Return and Enter open it too, as on the other rows that lead somewhere
    h->addWidget(button);
  }

  auto* now = new QPushButton(QStringLiteral("Lancer maintenant"), w);
  now->setObjectName(QStringLiteral("automations.runNow.") + task.id);
  now->setAccessibleName(QStringLiteral("Lancer maintenant"));
  now->setEnabled(!busy);
  connect(now, &QPushButton::clicked, this, [this, task] { runNow(task); });
  h->addWidget(now);

  if (task.isCron()) h->addWidget(pauseControl(task, w));

  // The menus: "Plus" and the row's context menu hold the same entries.
  QToolButton* more = moreButton(w, QStringLiteral("automations.more.") + task.id, QStringLiteral("Plus"), nullptr);
  auto* menu = new QMenu(more);
  fillMenu(menu, task, busy);
  more->setMenu(menu);
  // While the task is busy this button is disabled as a whole; the context menu still opens, with
  // its entries disabled.
  more->setEnabled(!busy);
  h->addWidget(more);
  slot->layout()->addWidget(w);
  // Shown now, not on a later turn: a layout pass in between would see an empty row and pull
  // the scroll position up.
  w->show();
}

// Offers a checkbox when the active state is known. When it is not, a box would have to claim one
// of the two, so a menu offers both choices instead.
QWidget* AutomationsView::pauseControl(const ScheduledTask& task, QWidget* parent) {
  const bool busy = state_.busy.contains(task.id);
  if (task.active) {
    const bool active = *task.active;
    auto* box = new QCheckBox(active ? QStringLiteral("Actif") : QStringLiteral("En pause"), parent);
    box->setObjectName(QStringLiteral("automations.active.") + task.id);
    box->setAccessibleName(box->text());
    box->setChecked(active);
    // The same width for "Actif" and "En pause" keeps the neighbouring buttons in place when the
    // state changes.
    box->setFixedWidth(110);
    box->setLayoutDirection(Qt::RightToLeft);
    box->setEnabled(!busy);
    // Qt has already flipped the box when clicked arrives. For an active task the box is unticked,
    // the handler ticks it again and asks for false; the redraw after success shows "En pause".
    // The signal is clicked, which setChecked() does not emit.
    connect(box, &QCheckBox::clicked, this, [this, box, task, active] {
      // The switch shows what Orvo holds: it changes only once the change has succeeded.
      const QSignalBlocker block(box);
      box->setChecked(active);
      setActive(task, !active);
    });
    return box;
  }
  auto* ask = new QToolButton(parent);
  ask->setObjectName(QStringLiteral("automations.activeUnknown.") + task.id);
  ask->setText(QStringLiteral("Actif ?"));
  ask->setAccessibleName(QStringLiteral("Actif ?"));
  ask->setToolTip(QStringLiteral("Cet Orvo ne dit pas encore si la tâche est active."));
  ask->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(ask);
  connect(menu->addAction(QStringLiteral("Activer")), &QAction::triggered, this, [this, task] { setActive(task, true); });
  connect(menu->addAction(QStringLiteral("Mettre en pause")), &QAction::triggered, this,
          [this, task] { setActive(task, false); });
  ask->setMenu(menu);
  ask->setEnabled(!busy);
  return ask;
}

// Runs of the current load come first, then those kept from an earlier one; null means none are
// known yet. The pointer leads into the container, so use or copy it before state_.runs or
// earlierRuns_ changes.
const QList<Run>* AutomationsView::shownRuns(const QString& taskID) const {
  if (const auto it = state_.runs.constFind(taskID); it != state_.runs.constEnd()) return &*it;
  if (const auto it = earlierRuns_.constFind(taskID); it != earlierRuns_.constEnd()) return &*it;
  return nullptr;
}

QWidget* AutomationsView::recentRuns(const ScheduledTask& task, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("automations.runs.") + task.id);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(16, 0, 0, 0);
  v->setSpacing(2);
  const QList<Run>* runs = shownRuns(task.id);
  if (!runs) {
    QProgressBar* busy = busyBar(box, 80);
    busy->setMaximumHeight(8);
    v->addWidget(busy);
    return box;
  }
  if (runs->isEmpty()) {
    v->addWidget(Label::make(QString::fromUtf8("Aucun run récent."), box,
                             {.text = TextStyle::caption, .tint = Tint::secondary}));
  }
  for (const Run& run : *runs) {
    auto* button = new QPushButton(box);
    button->setObjectName(QStringLiteral("automations.run.") + run.runID);
    button->setAccessibleName(QStringLiteral("Voir le run"));
    button->setToolTip(QStringLiteral("Voir le run"));
    button->setFlat(true);
    auto* h = new QHBoxLayout(button);
    // Room for the focus frame the window's style draws around the button (2 px), off the texts.
    h->setContentsMargins(5, 0, 5, 0);
    auto* status = Label::make(statusLabel(run.status), button,
                               {.text = TextStyle::caption,
                                .weight = QFont::Bold,
                                .tint = run.failed() ? Tint::Pick(Tint::red) : Tint::Pick(Tint::secondary)});
    // A fixed width lines up the times of successive runs in a column.
    status->setFixedWidth(90);
    auto* when = Label::make(
        Fr::locale().toString(run.startedAt.toTimeZone(QTimeZone::systemTimeZone()), QStringLiteral("d MMM HH:mm")),
        button, {.text = TextStyle::caption});
    auto* duration =
        Label::make(Automations::runDuration(run), button, {.text = TextStyle::caption, .tint = Tint::secondary});
    for (QLabel* l : {status, when, duration}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(status);
    h->addWidget(when);
    h->addStretch(1);
    h->addWidget(duration);
    // As with the last run's button, the inner layout does not count in the button's own size, so
    // its height is set from the layout.
    button->setMinimumHeight(h->sizeHint().height());
    const auto openRun = services_.openRun;
    connect(button, &QPushButton::clicked, this, [openRun, id = run.runID] {
      if (openRun) openRun(id);
    });
    clickOnReturn(button);
    v->addWidget(button);
  }
  return box;
}

}  // namespace veldin
