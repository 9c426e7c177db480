/*
 * Edits one scheduled task, new or existing, in a dialog and sends it to Orvo. All input lives in
 * form_: the widgets' handlers write to it, showForm() pushes it back into the widgets, and
 * refresh() recomputes the notes, the error line and the save button from it. built() turns the
 * form into the draft that is checked and sent, and filled() does the reverse for a task being
 * edited. The constructor builds the widgets, the first showing runs start() to fill in the task
 * and fetch the projects, and save() sends the draft and closes on success.
 */
#include "app/orvo/AutomationEditor.h"

#include "app/widgets/Layouts.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "core/base/Fr.h"
#include "core/base/Text.h"
#include "core/orvo/PeskEndpoints.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace veldin {

namespace {

// Counts the editors on screen, for isOpen(). Each editor's shown_ flag makes it count once,
// however many show events it gets.
int openEditors = 0;

// The timeout stepper: steps of 1 below 10 minutes, then 5.
class TimeoutBox final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  // Applies the steps one by one because the stride depends on the current value: three steps up
  // from 8 give 9, 10, 15. The value is set once at the end, so valueChanged fires at most once
  // for the whole move.
  void stepBy(int steps) override {
    int v = value();
    for (int i = 0; i < std::abs(steps); ++i) v = AutomationEditor::timeoutStep(v, steps > 0);
    setValue(v);
  }
};

// Returns the widget with its own type, so that it can be created, named and stored in one
// expression.
template <typename W>
W* named(W* w, const QString& name, const QString& accessible) {
  w->setObjectName(name);
  w->setAccessibleName(accessible);
  return w;
}

// A stack as tall as its shown page, not as its tallest one.
void fitToCurrent(QStackedWidget* stack) {
  // A stack's height hint is the tallest of its pages, but a page whose vertical policy is Ignored
  // counts as 0. The horizontal policy stays Preferred, so the widest page still sets the width.
  // This must run again after each change of the current page, as showForm() does.
  for (int i = 0; i < stack->count(); ++i)
    stack->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                    i == stack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  // The form lays the stack out again; resizing it here would leave it at its hint's width.
  stack->updateGeometry();
}

}  // namespace

QString AutomationEditor::label(Kind kind) {
  return kind == Kind::command ? QStringLiteral("Commande") : QString::fromUtf8("Tâche d’agent");
}

QString AutomationEditor::label(When when) {
  switch (when) {
    case When::daily: return QString::fromUtf8("Tous les jours à…");
    case When::weekly: return QString::fromUtf8("Chaque semaine le…");
    case When::hours: return QStringLiteral("Toutes les N heures");
    case When::cron: return QString::fromUtf8("Cron avancé");
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // point out a new choice that lacks a label.
  return {};
}

// Starts a form with a fresh identifier, "veldin-" and the first 8 hex digits of a UUID, and the
// defaults: an empty command, daily at 07:00, 10 minutes at most, no retry. A task to edit is
// merely stored here; its values reach the draft and the fields when start() calls filled().
AutomationEditor::Form AutomationEditor::initial(std::optional<ScheduledTask> editing, bool orvoKeepsTasks) {
  Form f;
  f.orvoKeepsTasks = orvoKeepsTasks;
  const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
  f.draft = AutomationDraft(QStringLiteral("veldin-") + uuid.left(8), QString(), std::nullopt,
                            AutomationDraft::Action::command(QString()),
                            AutomationSchedule::daily(7, 0), 10, 0);
  f.editing = std::move(editing);
  return f;
}

// Takes the form by value and returns it changed, so what it does not touch (the task being
// edited, the projects, the flag) carries over. The draft is replaced whole, then its action and
// schedule are split into the fields the widgets show. Fields of the choices not used by the task
// keep their earlier values.
AutomationEditor::Form AutomationEditor::filled(Form f, const ScheduledTask& task) {
  f.draft = AutomationDraft::editing(task);
  const auto& action = f.draft.action;
  if (action.kind == AutomationDraft::Action::Kind::agent) {
    f.kind = Kind::agent;
    f.prompt = action.text;
    f.role = action.role;
  } else {
    f.kind = Kind::command;
    f.command = action.text;
  }
  const auto& s = f.draft.schedule;
  // Each kind of schedule sets its own fields and no others: every 6 hours gives When::hours with
  // hours at 6, and leaves the time, the weekday and the cron text as they were.
  switch (s.kind) {
    case AutomationSchedule::Kind::everyHours:
      f.when = When::hours;
      f.hours = s.hours;
      break;
    case AutomationSchedule::Kind::cron:
      f.when = When::cron;
      f.cron = s.text;
      break;
    case AutomationSchedule::Kind::weekly:
      f.when = When::weekly;
      f.weekday = s.weekday;
      f.time = QTime(s.hour, s.minute);
      break;
    case AutomationSchedule::Kind::daily:
      f.when = When::daily;
      f.time = QTime(s.hour, s.minute);
      break;
  }
  return f;
}

// Starts from the stored draft, so the identifier, name, project, timeout and retries pass through
// unchanged. The action and the schedule are rebuilt from the fields of the chosen kind alone: a
// prompt typed before switching to a command stays in the form, in case the user switches back,
// but is not in the result.
AutomationDraft AutomationEditor::built(const Form& f) {
  AutomationDraft d = f.draft;
  d.action = f.kind == Kind::agent ? AutomationDraft::Action::agent(f.prompt, f.role)
                                   : AutomationDraft::Action::command(f.command);
  // An invalid time, such as one made from an hour out of range, falls back to 07:00, the same
  // time a new form starts with.
  const int h = f.time.isValid() ? f.time.hour() : 7;
  const int m = f.time.isValid() ? f.time.minute() : 0;
  switch (f.when) {
    case When::daily: d.schedule = AutomationSchedule::daily(h, m); break;
    case When::weekly: d.schedule = AutomationSchedule::weekly(f.weekday, h, m); break;
    case When::hours: d.schedule = AutomationSchedule::everyHours(f.hours); break;
    case When::cron: d.schedule = AutomationSchedule::cron(f.cron); break;
  }
  return d;
}

// The order of the tests decides the text. A task from tasks.yaml comes first, whatever Orvo can
// keep. Next, when Orvo does not keep tasks, a new task or one without an origin is said to last
// until the restart. What remains is kept: a new one gets the short text, an edited one also
// learns that its active or paused state does not change.
QString AutomationEditor::restartNote(const Form& f) {
  if (f.editing && f.editing->fromTasksFile())
    return QString::fromUtf8(
        "Vient de tasks.yaml : au redémarrage d’Orvo, la version écrite dans tasks.yaml revient.");
  if (!f.orvoKeepsTasks && (!f.editing || !f.editing->origin))
    return QString::fromUtf8(
        "Orvo garde cet automatisme jusqu’à son prochain redémarrage, pas après (il ne sait pas "
        "encore l’écrire dans tasks.yaml).");
  if (!f.editing) return QString::fromUtf8("Orvo le garde, même après un redémarrage.");
  return QString::fromUtf8(
      "Orvo le garde, même après un redémarrage, et il reste actif ou en pause comme avant.");
}

// True for an edited task without an origin while the field of the chosen kind is empty. It is
// worked out again at each refresh, so the first character typed removes the request, and
// switching to the other, empty kind brings it back.
bool AutomationEditor::asksRetype(const Form& f) {
  if (!f.editing || f.editing->origin) return false;
  return (f.kind == Kind::command ? f.command : f.prompt).isEmpty();
}

// The stride is chosen from the starting value, so up and down are not mirror images at the
// boundary: 9 goes up to 10, but 10 goes down to 5. The result is held between 1 minute and a day:
// 1438 goes up to 1440, and 1 stays at 1.
int AutomationEditor::timeoutStep(int minutes, bool up) {
  const int step = minutes < 10 ? 1 : 5;
  return std::clamp(minutes + (up ? step : -step), 1, 1440);
}

// Cron's numbering, where 0 is Sunday, in the order of a week that starts on Monday.
QList<int> AutomationEditor::weekdays() { return {1, 2, 3, 4, 5, 6, 0}; }

// Qt numbers the days from 1 for Monday to 7 for Sunday, so the 0 used here for Sunday becomes 7;
// the others are the same in both.
QString AutomationEditor::weekdayName(int weekday) {
  const QString name = Fr::locale().dayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat);
  return Text::capitalized(name);
}

// Keeps the projects without a parent, sorted by name. A task attached to a sub-project therefore
// finds no entry in the picker, a case showForm() deals with.
QList<Project> AutomationEditor::offered(const QList<Project>& projects) {
  QList<Project> top;
  for (const Project& p : projects)
    if (!p.parentID) top.append(p);
  Text::sortLikeFileBrowser(top, [](const Project& p) { return p.name; });
  return top;
}

bool AutomationEditor::isOpen() { return openEditors > 0; }

// form_ must be ready before buildForm(), which reads it to choose the save button's title, and
// the widgets must exist before showForm() writes to them. Nothing is requested from Orvo here;
// that waits for the first showing.
AutomationEditor::AutomationEditor(std::optional<ScheduledTask> editing, bool orvoKeepsTasks,
                                   std::function<void()> onSaved, OrvoServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), onSaved_(std::move(onSaved)),
      form_(initial(std::move(editing), orvoKeepsTasks)) {
  setObjectName(QStringLiteral("automationEditor"));
  setWindowTitle(form_.editing ? QString::fromUtf8("Modifier l’automatisme") : QStringLiteral("Nouvel automatisme"));
  setAccessibleName(windowTitle());
  setWindowModality(Qt::WindowModal);
  setFixedSize(520, 640);
  buildForm();
  showForm();
}

// Covers an editor deleted while still on screen. Once this destructor has run, a hide event no
// longer reaches this class's hideEvent(), so the count has to be settled here.
AutomationEditor::~AutomationEditor() {
  if (shown_) --openEditors;
}

void AutomationEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each opening starts with the name: typing goes there at once.
  if (!event->spontaneous()) name_->setFocus(Qt::OtherFocusReason);
  if (!shown_) {
    shown_ = true;
    ++openEditors;
  }
  // Done once per editor, not once per showing: a second run would fill the form from the task
  // again and overwrite what the user had typed.
  if (!started_) {
    started_ = true;
    start();
  }
}

void AutomationEditor::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (shown_) {
    shown_ = false;
    --openEditors;
  }
}

// An edited task is shown at once, before the wait for the projects. The dialog may be deleted
// during that wait, so the guarded pointer is tested before any member is used again.
QCoro::Task<void> AutomationEditor::start() {
  QPointer<AutomationEditor> self(this);
  if (form_.editing) {
    form_ = filled(form_, *form_.editing);
    showForm();
  }
  QList<Project> projects;
  try {
    const PeskClient client = services_.client();
    projects = offered(co_await Pesk::projects(client));
  } catch (...) {
    // Without projects the picker offers only "Aucun"; the form still works.
  }
  if (!self) co_return;
  // The handlers went on writing to form_ during the wait, so showing the form again adds the
  // projects without losing what was typed meanwhile.
  form_.projects = projects;
  showForm();
}

// The draft is taken by value because the coroutine outlives the click handler whose local it
// comes from. It is also a snapshot: edits made while the request runs do not change what is sent.
QCoro::Task<void> AutomationEditor::save(AutomationDraft draft) {
  QPointer<AutomationEditor> self(this);
  // This and the callback are copied out of the members before the wait, since the callback is
  // still needed when the dialog is gone.
  const bool editing = form_.editing.has_value();
  const auto onSaved = onSaved_;
  // Set before the request starts, so the refresh that follows disables the button and a second
  // click cannot send the task twice.
  form_.saving = true;
  refresh();
  std::exception_ptr failure;
  try {
    const PeskClient client = services_.client();
    if (editing) co_await Pesk::updateTask(client, draft);
    else co_await Pesk::createTask(client, draft);
  } catch (...) {
    // Kept rather than handled here, so that success and failure go through the same steps below:
    // report a success, check that the dialog still exists, and release the saving flag.
    failure = std::current_exception();
  }
  // The save is not tied to the sheet: its success is reported even when the sheet is gone.
  if (!failure && onSaved) onSaved();
  if (!self) co_return;
  form_.saving = false;
  if (!failure) {
    accept();
    co_return;
  }
  // The dialog stays open with its input intact, and the button is enabled again for another try.
  form_.error = QString::fromUtf8("Orvo n’a pas pris l’automatisme : ") + PeskError::description(failure);
  refresh();
}

// Runs once, from the constructor. It creates and connects the widgets but gives them none of the
// form's values, which is showForm()'s part.
void AutomationEditor::buildForm() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the fields inside
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(16, 16, 16, 8);

  auto* top = new QFormLayout;
  name_ = named(new QLineEdit(content), QStringLiteral("editor.name"), QStringLiteral("Nom"));
  top->addRow(QStringLiteral("Nom"), name_);
  project_ = named(new QComboBox(content), QStringLiteral("editor.project"), QStringLiteral("Projet"));
  top->addRow(QStringLiteral("Projet"), project_);
  v->addLayout(top);

  // What Orvo does
  auto* what = new QGroupBox(QString::fromUtf8("Ce qu’Orvo fait"), content);
  auto* whatLayout = new QVBoxLayout(what);
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(new Label(QStringLiteral("Sorte"), what));
  kinds_ = new QButtonGroup(this);
  for (Kind k : {Kind::command, Kind::agent}) {
    auto* b = named(new QToolButton(what), QStringLiteral("editor.kind.") + QString::number(int(k)), label(k));
    b->setText(label(k));
    b->setCheckable(true);
    // The button's id is the number of its kind. The click handler casts it back to Kind, and
    // showForm() uses the same number to find the button and the page.
    kinds_->addButton(b, int(k));
    kindRow->addWidget(b);
  }
  kindRow->addStretch(1);
  whatLayout->addLayout(kindRow);
  kindPages_ = new QStackedWidget(what);
  auto* commandPage = new QWidget(kindPages_);
  auto* commandLayout = new QFormLayout(commandPage);
  commandLayout->setContentsMargins(0, 0, 0, 0);
  command_ = named(new QLineEdit(commandPage), QStringLiteral("editor.command"), QStringLiteral("Commande"));
  command_->setPlaceholderText(QStringLiteral("make test"));
  command_->setFont(monoFont(TextStyle::body));
  commandLayout->addRow(QStringLiteral("Commande"), command_);
  // The note under the command, with the warning sign when the command is one to think twice about.
  auto* warningRow = new QWidget(commandPage);
  auto* warningLine = new QHBoxLayout(warningRow);
  warningLine->setContentsMargins(0, 0, 0, 0);
  warningLine->setSpacing(4);
  commandWarning_ = new QLabel(warningRow);
  commandWarning_->setObjectName(QStringLiteral("editor.commandWarning"));
  Icons::set(commandWarning_, QStringLiteral("exclamationmark.triangle"), 12, Tint::orange);
  commandNote_ = Label::make({}, warningRow,
                             {.text = TextStyle::caption,
                              .tint = Tint::secondary,
                              .name = QStringLiteral("editor.commandNote"),
                              .wrap = true});
  warningLine->addWidget(commandWarning_, 0, Qt::AlignTop);
  warningLine->addWidget(commandNote_, 1);
  commandLayout->addRow(warningRow);
  // Pages are chosen by the number of the kind, so they must be added in the order of the
  // enumeration.
  kindPages_->addWidget(commandPage);
  auto* agentPage = new QWidget(kindPages_);
  auto* agentLayout = new QFormLayout(agentPage);
  agentLayout->setContentsMargins(0, 0, 0, 0);
  role_ = named(new QComboBox(agentPage), QStringLiteral("editor.role"), QString::fromUtf8("Rôle"));
  // The label is what the user sees; the id travels as the item's data and is what the form
  // stores.
  for (const AgentRole& r : agentRoles) role_->addItem(r.label, r.id);
  agentLayout->addRow(QString::fromUtf8("Rôle"), role_);
  prompt_ = named(new QPlainTextEdit(agentPage), QStringLiteral("editor.prompt"), QStringLiteral("Consigne"));
  prompt_->setPlaceholderText(QString::fromUtf8("Relis les changements de la veille et signale ce qui cloche."));
  const int line = prompt_->fontMetrics().lineSpacing();
  // Between 3 and 8 lines of text plus 12 for the edges: a line spacing of 16 gives a height from
  // 60 to 140.
  prompt_->setMinimumHeight(line * 3 + 12);
  prompt_->setMaximumHeight(line * 8 + 12);
  // Tab goes on to the next control rather than writing a tab in the instruction.
  prompt_->setTabChangesFocus(true);
  agentLayout->addRow(QStringLiteral("Consigne"), prompt_);
  kindPages_->addWidget(agentPage);
  whatLayout->addWidget(kindPages_);
  retype_ = Label::make(
      QString::fromUtf8("Orvo ne renvoie pas encore la commande ni la consigne : retape-la."), what,
      {.text = TextStyle::caption, .tint = Tint::orange, .name = QStringLiteral("editor.retype"), .wrap = true});
  whatLayout->addWidget(retype_);
  v->addWidget(what);

  // When
  auto* when = new QGroupBox(QStringLiteral("Quand"), content);
  auto* whenLayout = new QVBoxLayout(when);
  when_ = named(new QComboBox(when), QStringLiteral("editor.when"), QStringLiteral("Quand"));
  // The entries follow the numbers of When: the handler casts the index back to it, and showForm()
  // uses that number for both this list and the pages below. A new choice needs its entry and its
  // page at the same position.
  for (When w : {When::daily, When::weekly, When::hours, When::cron}) when_->addItem(label(w));
  whenLayout->addWidget(when_);
  whenPages_ = new QStackedWidget(when);
  // The daily and weekly pages each have a time field but share form_.time. A change in one runs
  // the whole showForm(), which copies it to the other, so the time survives a switch between the
  // two. The flag stops that copy from coming back in as another change.
  auto timeEdit = [this](QWidget* parent, const QString& name) {
    auto* t = named(new QTimeEdit(parent), name, QString::fromUtf8("À"));
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    connect(t, &QTimeEdit::timeChanged, this, [this](QTime time) {
      if (syncing_) return;
      form_.time = time;
      showForm();
    });
    return t;
  };
  auto* dailyPage = new QWidget(whenPages_);
  auto* dailyLayout = new QFormLayout(dailyPage);
  dailyLayout->setContentsMargins(0, 0, 0, 0);
  dailyTime_ = timeEdit(dailyPage, QStringLiteral("editor.dailyTime"));
  dailyLayout->addRow(QString::fromUtf8("À"), dailyTime_);
  whenPages_->addWidget(dailyPage);
  auto* weeklyPage = new QWidget(whenPages_);
  auto* weeklyLayout = new QFormLayout(weeklyPage);
  weeklyLayout->setContentsMargins(0, 0, 0, 0);
  weekday_ = named(new QComboBox(weeklyPage), QStringLiteral("editor.weekday"), QStringLiteral("Jour"));
  // The day's number is stored as data because the position differs from it: Sunday is 0 but
  // stands last, at index 6.
  for (int d : weekdays()) weekday_->addItem(weekdayName(d), d);
  weeklyLayout->addRow(QStringLiteral("Jour"), weekday_);
  weeklyTime_ = timeEdit(weeklyPage, QStringLiteral("editor.weeklyTime"));
  weeklyLayout->addRow(QString::fromUtf8("À"), weeklyTime_);
  whenPages_->addWidget(weeklyPage);
  auto* hoursPage = new QWidget(whenPages_);
  auto* hoursLayout = new QVBoxLayout(hoursPage);
  hoursLayout->setContentsMargins(0, 0, 0, 0);
  hours_ = named(new QSpinBox(hoursPage), QStringLiteral("editor.hours"), QStringLiteral("Toutes les N heures"));
  hours_->setRange(1, 23);
  hours_->setPrefix(QStringLiteral("Toutes les "));
  hours_->setSuffix(QStringLiteral(" h"));
  hoursLayout->addWidget(hours_, 0, Qt::AlignLeft);
  whenPages_->addWidget(hoursPage);
  auto* cronPage = new QWidget(whenPages_);
  auto* cronLayout = new QFormLayout(cronPage);
  cronLayout->setContentsMargins(0, 0, 0, 0);
  cron_ = named(new QLineEdit(cronPage), QStringLiteral("editor.cron"), QStringLiteral("Cron"));
  cron_->setFont(monoFont(TextStyle::body));
  cronLayout->addRow(QStringLiteral("Cron"), cron_);
  cronLayout->addRow(
      Label::make(QString::fromUtf8("5 champs : minute heure jour mois jour-de-la-semaine (0 = dimanche)."), cronPage,
                  {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  whenPages_->addWidget(cronPage);
  whenLayout->addWidget(whenPages_);
  sentence_ = Label::make(
      {}, when,
      {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("editor.sentence"), .wrap = true});
  whenLayout->addWidget(sentence_);
  v->addWidget(when);

  // If it goes wrong
  auto* stuck = new QGroupBox(QString::fromUtf8("Si ça coince"), content);
  auto* stuckLayout = new QVBoxLayout(stuck);
  timeout_ = named(new TimeoutBox(stuck), QStringLiteral("editor.timeout"), QStringLiteral("Durée max"));
  // The same limits as timeoutStep(), which clamps the arrows' steps; the range also applies to a
  // number typed in.
  timeout_->setRange(1, 1440);
  timeout_->setPrefix(QStringLiteral("Durée max : "));
  timeout_->setSuffix(QStringLiteral(" min"));
  stuckLayout->addWidget(timeout_, 0, Qt::AlignLeft);
  retries_ = named(new QSpinBox(stuck), QStringLiteral("editor.retries"), QStringLiteral("Nouvelles tentatives"));
  retries_->setRange(0, 5);
  retries_->setPrefix(QStringLiteral("Nouvelles tentatives : "));
  stuckLayout->addWidget(retries_, 0, Qt::AlignLeft);
  v->addWidget(stuck);

  auto* noteRow = new QHBoxLayout;
  auto* noteIcon = new QLabel(content);
  Icons::set(noteIcon, QStringLiteral("arrow.clockwise.circle"), 14, Tint::secondary);
  noteRow->addWidget(noteIcon, 0, Qt::AlignTop);
  note_ = Label::make({}, content,
                      {.text = TextStyle::caption,
                       .tint = Tint::secondary,
                       .name = QStringLiteral("editor.restartNote"),
                       .wrap = true});
  noteRow->addWidget(note_, 1);
  v->addLayout(noteRow);
  v->addStretch(1);
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);

  // The bar sits outside the scroll area, so the message and the two buttons stay in view wherever
  // the form is scrolled.
  auto* bar = Layouts::bar({16, 10, 16, 12});
  line_ = Label::make({}, this, {.text = TextStyle::callout, .name = QStringLiteral("editor.line"), .wrap = true});
  bar->addWidget(line_, 1);
  auto* cancel = named(new QPushButton(QStringLiteral("Annuler"), this), QStringLiteral("editor.cancel"),
                       QStringLiteral("Annuler"));
  // Buttons in a dialog are auto-default, which lets a focused one take over the Enter key.
  // Turning that off leaves Enter to the save button.
  cancel->setAutoDefault(false);
  bar->addWidget(cancel);
  const QString saveTitle = form_.editing ? QStringLiteral("Enregistrer") : QString::fromUtf8("Créer");
  save_ = named(new QPushButton(saveTitle, this), QStringLiteral("editor.save"), saveTitle);
  save_->setDefault(true);
  bar->addWidget(save_);
  layout->addLayout(bar);

  // The spin boxes are connected after their ranges are set. A new spin box holds 0, so
  // setRange(1, 1440) moves it to 1 and emits valueChanged; connected earlier, that would replace
  // the draft's 10 minutes with 1.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] {
    // The draft is built and checked again at the click, so sending does not depend on the
    // button's enabled state alone.
    const AutomationDraft d = built();
    if (!d.problem() && !form_.saving) save(d);
  });
  // textEdited fires for the user's typing and not for setText, so this handler needs no syncing_
  // test. The same goes for the other line edits and for the activated signal of the lists.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
    form_.draft.name = t;
    refresh();
  });
  connect(project_, &QComboBox::activated, this, [this](int index) {
    // "Aucun" is added without data, so its variant is invalid and clears the project.
    const QVariant id = project_->itemData(index);
    form_.draft.projectID = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
    refresh();
  });
  // Calls showForm() rather than refresh(), since the page under the buttons has to change too.
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int id) {
    form_.kind = Kind(id);
    showForm();
  });
  connect(command_, &QLineEdit::textEdited, this, [this](const QString& t) {
    form_.command = t;
    refresh();
  });
  connect(role_, &QComboBox::activated, this, [this](int index) {
    form_.role = role_->itemData(index).toString();
    refresh();
  });
  // textChanged also fires when showForm() sets the text, as valueChanged does for the spin boxes
  // below; these handlers test the flag to ignore changes that come from the form itself.
  connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
    if (syncing_) return;
    form_.prompt = prompt_->toPlainText();
    refresh();
  });
  connect(when_, &QComboBox::activated, this, [this](int index) {
    form_.when = When(index);
    showForm();
  });
  connect(weekday_, &QComboBox::activated, this, [this](int index) {
    form_.weekday = weekday_->itemData(index).toInt();
    refresh();
  });
  connect(hours_, &QSpinBox::valueChanged, this, [this](int n) {
    if (syncing_) return;
    form_.hours = n;
    refresh();
  });
  connect(cron_, &QLineEdit::textEdited, this, [this](const QString& t) {
    form_.cron = t;
    refresh();
  });
  connect(timeout_, &QSpinBox::valueChanged, this, [this](int n) {
    if (syncing_) return;
    form_.draft.timeoutMinutes = n;
    refresh();
  });
  connect(retries_, &QSpinBox::valueChanged, this, [this](int n) {
    if (syncing_) return;
    form_.draft.retries = n;
    refresh();
  });
}

// Copies the whole form into the widgets. The flag is up meanwhile, because the time fields'
// handler would otherwise call this method again from inside itself. refresh() comes last, when
// the widgets and the form agree.
void AutomationEditor::showForm() {
  syncing_ = true;
  // Written only when different, here and for the other texts: setting a text again would move the
  // cursor while the user is typing.
  if (name_->text() != form_.draft.name) name_->setText(form_.draft.name);
  // The list is rebuilt because the projects arrive after the first display. "Aucun" takes index
  // 0, so the second project is added as the third item and count() - 1 gives its index, 2.
  project_->clear();
  project_->addItem(QStringLiteral("Aucun"));
  int selected = 0;
  for (const Project& p : form_.projects) {
    project_->addItem(p.name, p.id);
    if (form_.draft.projectID == p.id) selected = project_->count() - 1;
  }
  // A project that is not offered stays in the draft until the user picks an entry.
  project_->setCurrentIndex(selected);
  kinds_->button(int(form_.kind))->setChecked(true);
  kindPages_->setCurrentIndex(int(form_.kind));
  fitToCurrent(kindPages_);
  if (command_->text() != form_.command) command_->setText(form_.command);
  // An unknown role is not found and gives -1, which becomes the first entry. That changes the
  // display alone: activated does not fire, so form_ keeps its value. The weekday below works the
  // same way.
  role_->setCurrentIndex(std::max(0, role_->findData(form_.role)));
  if (prompt_->toPlainText() != form_.prompt) prompt_->setPlainText(form_.prompt);
  when_->setCurrentIndex(int(form_.when));
  whenPages_->setCurrentIndex(int(form_.when));
  fitToCurrent(whenPages_);
  dailyTime_->setTime(form_.time);
  weeklyTime_->setTime(form_.time);
  weekday_->setCurrentIndex(std::max(0, weekday_->findData(form_.weekday)));
  hours_->setValue(form_.hours);
  if (cron_->text() != form_.cron) cron_->setText(form_.cron);
  timeout_->setValue(form_.draft.timeoutMinutes);
  retries_->setValue(form_.draft.retries);
  syncing_ = false;
  refresh();
}

// Updates what follows from the form and writes to no input widget, so handlers can call it at
// each keystroke without disturbing the cursor.
void AutomationEditor::refresh() {
  const AutomationDraft d = built();
  const auto problem = d.problem();
  // A warning changes the note's text and colour and shows the sign, but does not prevent saving,
  // which depends on the draft's problem and the saving flag.
  if (const auto warning = CommandPolicy::warning(form_.command)) {
    commandNote_->setText(*warning);
    Tint::set(commandNote_, Tint::orange);
    commandWarning_->show();
  } else {
    commandNote_->setText(
        QString::fromUtf8("Lancée sans shell, dans le dossier du projet. Orvo vérifie la commande à chaque fois."));
    Tint::set(commandNote_, Tint::secondary);
    commandWarning_->hide();
  }
  retype_->setVisible(asksRetype(form_));
  // Every kind of schedule is turned into cron first, so one description serves all four and
  // reflects the schedule that would be sent.
  sentence_->setText(ScheduledTask::describe(d.schedule.cron()));
  note_->setText(restartNote(form_));
  // A failed save takes the line, in red, ahead of any problem with the draft. A problem is shown
  // in the secondary colour, as a form not yet complete is no failure.
  if (form_.error) {
    line_->setText(*form_.error);
    Tint::set(line_, Tint::red);
  } else {
    line_->setText(problem.value_or(QString()));
    Tint::set(line_, Tint::secondary);
  }
  save_->setEnabled(!problem && !form_.saving);
}

}  // namespace veldin
