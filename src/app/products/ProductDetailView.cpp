/*
 * Shows one project on two tabs: a page of sections and a documentation page made on first use.
 * The sections have two sources: the shared products model, whose signals update sandbox, family
 * and cost, and the page's own load(), started at each showing, which brings missions and runs.
 * scope_ identifies the load in progress; stop() drops it on hiding, on destruction and before a
 * new load, and a step that resumes under another scope gives up. A change of family is tied to
 * the model instead and outlives the page.
 */
#include "app/products/ProductDetailView.h"

#include "app/widgets/Layouts.h"
#include "app/products/HealthBadge.h"
#include "app/products/TessaretSection.h"
#include "app/widgets/Tint.h"
#include "app/services/TimeKeeper.h"
#include "app/widgets/Controls.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Label.h"
#include "app/widgets/Look.h"
#include "core/base/Async.h"
#include "core/base/Fr.h"
#include "core/dashboard/Costs.h"
#include "core/orvo/PeskEndpoints.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTabBar>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace veldin {

namespace ProductDetail {

QString label(Tab tab) {
  return tab == Tab::docs ? QStringLiteral("Documentation") : QStringLiteral("Suivi");
}

// Turns a month key into words: "2024-05" is read as 1 May 2024 and written as month name and
// year. A text that is no such key comes back unchanged, so the title shows the raw value instead
// of a blank. The pattern insists on four and two digits, whatever the date parser would tolerate.
QString monthName(const QString& month) {
  static const QRegularExpression key(QStringLiteral("^\\d{4}-\\d{2}$"));
  const QDate date = Fr::locale().toDate(month, QStringLiteral("yyyy-MM"));
  if (!date.isValid() || !key.match(month).hasMatch()) return month;
  return Fr::locale().toString(date, QStringLiteral("MMMM yyyy"));
}

// Without a report there is no month to name, so the title stays general; it gets the month once
// the costs arrive.
QString costTitle(const std::optional<CostReport>& costs) {
  if (!costs) return QString::fromUtf8("Coût du mois");
  return QString::fromUtf8("Coût de ") + monthName(costs->month);
}

// The whole project list is needed, not only this project, because the report is asked with the
// tree built from it. Nothing comes back without a report; noCost() then words the two cases, no
// report and no line, differently.
std::optional<ProjectCost> cost(const std::optional<CostReport>& costs, const QString& projectID,
                                const QList<Project>& projects) {
  if (!costs) return std::nullopt;
  return costs->cost(projectID, Costs::tree(projects));
}

QString noCost(const std::optional<CostReport>& costs) {
  return costs ? QString::fromUtf8("Rien de dépensé ce mois-ci.")
               : QString::fromUtf8("Coût indisponible pour l’instant.");
}

// Drops a useless decimal: "12,0" loses its last two characters and gives "12 h", while "12,5"
// stays "12,5 h".
QString hours(double value) {
  QString text = Fr::decimal(value, 1);
  if (text.endsWith(QStringLiteral(",0"))) text.chop(2);
  return text + QStringLiteral(" h");
}

QString euros(double value) { return Fr::euros(value, 2); }

// The mission's status, then completed subtasks over all of them: two completed out of five end in
// "2/5". A mission without subtasks shows "0/0".
QString missionValue(const Mission& mission) {
  qsizetype done = 0;
  for (const Subtask& s : mission.subtasks)
    if (s.status == QStringLiteral("completed")) ++done;
  return statusLabel(mission.status) + QString::fromUtf8(" · ") + QString::number(done) +
         QLatin1Char('/') + QString::number(mission.subtasks.size());
}

// Only a family set by hand counts as a choice. One that was worked out gives nothing, and the
// picker then stands on its automatic entry.
std::optional<QString> familySelection(const Project& project) {
  if (project.familySource == QStringLiteral("override")) return project.family;
  return std::nullopt;
}

// The automatic entry names the family it leads to while it is in force, or "?" when there is
// none. Under a choice made by hand the known family name is that choice, so naming it here would
// mislead, and the bare word is used.
QString automaticChoice(const Project& project) {
  if (project.familySource == QStringLiteral("override") && project.family)
    return QStringLiteral("Automatique");
  return QStringLiteral("Automatique (") + project.familyName.value_or(QStringLiteral("?")) +
         QLatin1Char(')');
}

QString runDate(const QDateTime& startedAt) {
  return Fr::locale().toString(startedAt.toLocalTime(), QStringLiteral("d MMM HH:mm"));
}

QString familyFailure(const QString& description) {
  return QString::fromUtf8("Ça n’a pas marché : ") + description;
}

}  // namespace ProductDetail

namespace {

// The section's notes, and its failures.
const Label::Style faint{.tint = Tint::secondary, .wrap = true};
const Label::Style failure{.tint = Tint::red, .wrap = true};

// A label on the left, its value on the right.
QHBoxLayout* labelled(QWidget* label, QWidget* value, Qt::Alignment vertical = Qt::AlignTop) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label, 1);
  row->addWidget(value, 0, Qt::AlignRight | vertical);
  return row;
}

QHBoxLayout* labelled(const QString& label, const QString& value, QWidget* parent) {
  QLabel* left = new Label(label, parent);
  return labelled(left, Label::make(value, parent, {.tint = Tint::secondary}));
}

// The title doubles as the object name; callers that pass an empty title or one that changes set a
// name of their own afterwards.
QGroupBox* section(const QString& title, QVBoxLayout* into, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(title);
  into->addWidget(box);
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(6);
  return box;
}

// The cast is unchecked, so this is for boxes made by section(), which gives each of them a
// vertical layout.
QVBoxLayout* layoutOf(QWidget* box) { return static_cast<QVBoxLayout*>(box->layout()); }

}  // namespace

// One run as a clickable row. The labels are children laid over the button, which paints only its
// background and focus ring. With task set the row begins with the task's id, used where the runs
// listed belong to different tasks.
RunRow::RunRow(const Run& run, bool task, QWidget* parent) : QAbstractButton(parent), run_(run) {
  setObjectName(QStringLiteral("run"));
  setToolTip(QStringLiteral("Voir le run"));
  setAccessibleName(run.runID);
  setCursor(Qt::PointingHandCursor);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(4, 3, 4, 3);
  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  if (task) {
    QLabel* id = Label::make(run.taskID, this, {.weight = QFont::Bold, .name = QStringLiteral("run.task")});
    top->addWidget(id);
  }
  QLabel* date = new Label(ProductDetail::runDate(run.startedAt), this);
  date->setObjectName(QStringLiteral("run.date"));
  top->addWidget(date);
  top->addStretch(1);
  left->addLayout(top);
  if (!run.error.isEmpty()) {
    // At most two lines of the error, the second ending with "…" when there is more.
    auto* error = new ElidedLabel(run.error, this, 2);
    error->setObjectName(QStringLiteral("run.error"));
    Tint::set(error, Tint::secondary);
    left->addWidget(error);
  }
  outer->addLayout(left, 1);
  // A timeout is coloured like a failure; other statuses keep the quiet tint.
  const bool failed = run.status == QStringLiteral("failure") || run.status == QStringLiteral("timeout");
  QLabel* status = Label::make(statusLabel(run.status), this,
                               {.tint = failed ? Tint::Pick(Tint::red) : Tint::secondary,
                                .name = QStringLiteral("run.status")});
  outer->addWidget(status, 0, Qt::AlignRight | Qt::AlignTop);
  // Inside a button a label would take the button's text colour, not its tint.
  setBackgroundRole(QPalette::Window);
  // Must stay after the last label is made, since it goes over the children that exist at this
  // moment.
  for (QLabel* label : findChildren<QLabel*>()) label->setForegroundRole(QPalette::WindowText);
}

QSize RunRow::sizeHint() const { return layout()->totalSizeHint(); }

// QAbstractButton leaves painting to its subclasses. The focus ring comes before the early return,
// so a row reached by keyboard shows it without the mouse. The wash is stronger when pressed
// (0.25) than under the mouse (0.12).
void RunRow::paintEvent(QPaintEvent*) {
  Focus::paintRingIfFocused(this);
  if (!underMouse() && !isDown()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(palette().color(QPalette::Highlight), isDown() ? 0.25 : 0.12));
  p.drawRoundedRect(rect(), 5, 5);
}

// Builds all the sections in reading order, connects the model, then fills each section once from
// what is known. Nothing is loaded here: that waits for showEvent(), so a page that is never shown
// asks for nothing.
ProductDetailView::ProductDetailView(Project project, ProductsModel* model, Services services,
                                     QWidget* parent)
    : QWidget(parent), project_(std::move(project)), model_(model), services_(std::move(services)) {
  setObjectName(QStringLiteral("products.detail"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 8, 16, 4);
  tabs_ = new QTabBar(this);
  tabs_->setAccessibleName(QStringLiteral("Onglet"));
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  for (Tab t : ProductDetail::allTabs) tabs_->addTab(ProductDetail::label(t));
  bar->addStretch(1);
  bar->addWidget(tabs_);
  bar->addStretch(1);
  outer->addLayout(bar);

  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_, 1);
  auto* scroll = new QScrollArea(pages_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the controls inside
  auto* form = new QWidget(scroll);
  form->setObjectName(QStringLiteral("products.detail.follow"));
  auto* sections = new QVBoxLayout(form);
  sections->setContentsMargins(16, 8, 16, 16);
  sections->setSpacing(12);
  scroll->setWidget(form);
  pages_->addWidget(scroll);
  docsPage_ = new QWidget(pages_);
  // An empty layout marks documentation that has not been made yet; setTab() tests it and fills
  // it.
  new QVBoxLayout(docsPage_);
  // The pages must be added in the order of ProductDetail::allTabs, because setTab() uses one
  // index for both the tab bar and this stack.
  pages_->addWidget(docsPage_);

  // 1. Header: health and progress, then the description.
  {
    QGroupBox* box = section(QString(), sections, form);
    box->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout;
    row->addWidget(new HealthBadge(project_.health(model_->escalated().contains(project_.id)), box), 0,
                   Qt::AlignVCenter);
    if (const auto progress = project_.progress()) {
      QLabel* text = Label::make(*progress + QString::fromUtf8(" tâches faites"), box, faint);
      text->setObjectName(QStringLiteral("progress"));
      row->addWidget(text, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    layoutOf(box)->addLayout(row);
    if (project_.description && !project_.description->isEmpty()) {
      QLabel* text = Label::make(*project_.description, box, faint);
      text->setObjectName(QStringLiteral("description"));
      layoutOf(box)->addWidget(text);
    }
  }
  // 2. Sandbox, shown while the products model lists the project there.
  {
    QGroupBox* box = section(QString::fromUtf8("Bac à sable"), sections, form);
    sandbox_ = box;
    layoutOf(box)->addWidget(Label::make(
        QString::fromUtf8("Rattaché à rien dans Tessaret : il reste sur ce Mac et ne compte dans "
                          "aucune famille."),
        box, faint));
    auto* link = new QPushButton(QString::fromUtf8("Rattacher…"), box);
    link->setAccessibleName(QString::fromUtf8("Rattacher…"));
    link->setObjectName(QStringLiteral("products.detail.link"));
    // Takes the project at the time of the click, so the link starts from the model's latest
    // version and not from the one the page was built with.
    connect(link, &QPushButton::clicked, this, [this] { model_->setLinking(current()); });
    layoutOf(box)->addWidget(link, 0, Qt::AlignLeft);
  }
  // The section exists only when the services offer a hub; without one hub_ is not set, which the
  // projectsChanged handler tests.
  if (services_.hub) {
    hub_ = new TessaretSection(current(), *services_.hub, form);
    sections->addWidget(hub_);
  }
  family_ = layoutOf(section(QStringLiteral("Famille"), sections, form));
  costBox_ = section(ProductDetail::costTitle(std::nullopt), sections, form);
  costBox_->setObjectName(QStringLiteral("cost"));
  cost_ = layoutOf(costBox_);
  missions_ = layoutOf(section(QStringLiteral("Missions"), sections, form));
  automationBox_ = section(QString::fromUtf8("Runs des automatismes"), sections, form);
  automation_ = layoutOf(automationBox_);
  latest_ = layoutOf(section(QString::fromUtf8("Dernières exécutions"), sections, form));
  sections->addStretch(1);

  // Connected after the tabs were added, since adding the first one already makes it current and
  // would call setTab() on a half-built page. An index outside the list falls back to the follow
  // tab.
  connect(tabs_, &QTabBar::currentChanged, this,
          [this](int index) { setTab(ProductDetail::allTabs.value(index, Tab::follow)); });
  connect(model_, &ProductsModel::sandboxChanged, this, &ProductDetailView::showSandbox);
  // Cost is redrawn too, though the report is the same: the project tree it is computed with comes
  // from this list.
  connect(model_, &ProductsModel::projectsChanged, this, [this] {
    if (hub_) hub_->setProject(current());
    showSandbox();
    showFamily();
    showCost();
  });
  connect(model_, &ProductsModel::familiesChanged, this, &ProductDetailView::showFamily);
  connect(model_, &ProductsModel::costsChanged, this, &ProductDetailView::showCost);
  connect(model_, &ProductsModel::docsChanged, this, &ProductDetailView::checkDocs);

  showSandbox();
  showFamily();
  showCost();
  showMissions();
  showRuns();
}

// stop() has to run while the members still exist, because cancelling resumes the waiting
// coroutine at once and that coroutine looks at scope_.
ProductDetailView::~ProductDetailView() {
  stop();
  leave();
}

void ProductDetailView::stop() {
  // The cancelled calls end at once, inside this call: the load is let go first, so they
  // touch nothing of a page that may be going away.
  const std::shared_ptr<CancelScope> scope = std::move(scope_);
  scope_.reset();
  if (!scope) return;
  loading_ = false;
  // A new load starts without the error of the last one. detail_ and the runs are kept, so the old
  // content stays visible until fresh values replace it.
  error_.reset();
  scope->cancel();
}

// The model's version of the project, which a reload may have changed since the page was opened.
// If the project is no longer listed, the one given at construction serves. The id is the same in
// both cases, so code that needs only the id can use project_.
Project ProductDetailView::current() const {
  for (const Project& p : model_->projects())
    if (p.id == project_.id) return p;
  return project_;
}

std::optional<ProjectCost> ProductDetailView::cost() const {
  return ProductDetail::cost(model_->costs(), project_.id, model_->projects());
}

// Both the tab bar and code such as checkDocs() come through here. The documentation widget is
// made at the first visit, when the services can make one; if they return null the layout stays
// empty and the next visit tries again.
void ProductDetailView::setTab(Tab tab) {
  if (tab == Tab::docs && docsPage_->layout()->isEmpty() && services_.docs) {
    if (QWidget* docs = services_.docs(current(), docsPage_)) {
      docsPage_->layout()->setContentsMargins(0, 0, 0, 0);
      docsPage_->layout()->addWidget(docs);
    }
  }
  tab_ = tab;
  const int index = int(ProductDetail::allTabs.indexOf(tab));
  // Moving the bar emits currentChanged, which calls this method again. By then the index matches,
  // so the inner call does not move the bar and the recursion ends there.
  if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
  pages_->setCurrentIndex(index);
  emit changed();
}

// Each showing starts a fresh load. The open project is announced first, and a waiting request for
// the documentation is taken before the load begins.
void ProductDetailView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (services_.keeper) services_.keeper->setOpenProject(project_.id);
  checkDocs();
  QCoro::connect(load(), this, [] {});
}

// Undoes showEvent(): the load is dropped and the keeper released, so a hidden page doesn't go on
// asking for data.
void ProductDetailView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  stop();
  leave();
}

void ProductDetailView::leave() {
  // Another product's page may hold the keeper by now: leave it to that one.
  if (services_.keeper) services_.keeper->leaveProject(project_.id);
}

// The model holds the id of a project whose documentation should open. A page with another id
// leaves the request alone; the one concerned switches tab and then clears it, so it is not served
// again at the next showing.
void ProductDetailView::checkDocs() {
  if (model_->docs() != project_.id) return;
  setTab(Tab::docs);
  model_->setDocs(std::nullopt);
}

// Reads the detail, then the last runs, then the automation runs, redrawing after each, so the
// first answers show before the rest arrive. After every wait it checks that the page still exists
// and that its scope is still the current one. loadEnded is emitted on success and on failure, but
// not for a load that was dropped.
QCoro::Task<void> ProductDetailView::load() {
  QPointer<ProductDetailView> self(this);
  // Ends the load before this one, so that two never write to the same members.
  stop();
  std::optional<PeskClient> made;
  try {
    made = model_->services().client();
  } catch (...) {
    error_ = PeskError::unreachable(std::current_exception());
    showMissions();
    emit loadEnded();
    co_return;
  }
  auto scope = CancelScope::make(made->scope);
  // The scope is kept in two places on purpose: the member can be replaced by stop() or a newer
  // load, while the local copy stays with this coroutine and shows whether it is still the current
  // one.
  scope_ = scope;
  const PeskClient client = made->within(scope);
  const QString id = project_.id;
  loading_ = true;
  // Each step ends the load at its first failure; nothing is cleared before a value replaces it.
  auto failed = [self, scope](std::exception_ptr e) {
    if (!self || self->scope_ != scope) return;
    self->error_ = PeskError::unreachable(e);
    self->loading_ = false;
    self->showMissions();
    self->showRuns();
    emit self->loadEnded();
  };
  try {
    // Held in a local first: the page can only be written to after the test on the next line.
    ProjectDetail detail = co_await Pesk::project(client, id);
    if (!self || self->scope_ != scope) co_return;
    detail_ = std::move(detail);
    showMissions();
    showRuns();
  } catch (...) {
    failed(std::current_exception());
    co_return;
  }
  try {
    QList<Run> runs = co_await Pesk::lastRuns(client, id, 5);
    if (!self || self->scope_ != scope) co_return;
    runs_ = std::move(runs);
    showRuns();
  } catch (...) {
    failed(std::current_exception());
    co_return;
  }
  std::optional<std::optional<QList<Run>>> automation =
      co_await Async::orNothing(Pesk::automationRuns(client, id, 10));
  if (!self || self->scope_ != scope) co_return;
  // Two levels may be empty: the awaited call may yield nothing, or its answer may be empty.
  // value_or() folds both into one empty value, which hides the section. This last step is
  // optional, so it sets no error.
  automationRuns_ = std::move(automation).value_or(std::nullopt);
  loading_ = false;
  showRuns();
  emit loadEnded();
}

// A slug sets the family by hand; nothing gives it back to the automatic choice. The page and the
// model are watched through pointers that become null, because either can go while the write runs.
void ProductDetailView::setFamily(std::optional<QString> slug) {
  // The change is not the page's: it runs to its end when the page goes away.
  QPointer<ProductDetailView> self(this);
  QPointer<ProductsModel> model(model_);
  // As the lambda is gone before the coroutine ends, what it needs is passed as parameters, which
  // live in the coroutine's frame, and not captured.
  auto change = [](QPointer<ProductDetailView> self, QPointer<ProductsModel> model, QString id,
                   std::optional<QString> slug) -> QCoro::Task<void> {
    if (!model) co_return;
    std::optional<QString> failed;
    try {
      co_await Pesk::setFamily(model->services().client(), id, slug);
    } catch (...) {
      failed = ProductDetail::familyFailure(PeskError::description(std::current_exception()));
    }
    if (self) {
      // A success stores an empty value here, which removes the message of an earlier failure.
      self->familyError_ = failed;
      self->showFamily();
      emit self->changed();
    }
    // Reading the projects again is what moves the picker: the reload leads to projectsChanged,
    // and showFamily() then finds the new family. After a failure nothing has changed, so nothing
    // is read.
    if (!failed && model) co_await model->load();
  };
  QCoro::connect(change(self, model, project_.id, std::move(slug)), model_, [] {});
}

void ProductDetailView::showSandbox() {
  // Shown or hidden rather than rebuilt, since its content is fixed.
  sandbox_->setVisible(model_->sandbox().contains(current().id));
}

void ProductDetailView::showFamily() {
  // Each section is rebuilt when its data comes: the control with the keyboard focus keeps it.
  QWidget* box = family_->parentWidget();
  const Focus::Keeper keep(box);
  Layouts::clear(family_);
  // The widget it pointed to was in the layout just cleared. It is set again only for a master
  // project, so for a subproject it stays null.
  picker_ = nullptr;
  const Project now = current();
  if (model_->isMaster(now)) {
    picker_ = new QComboBox(box);
    picker_->setObjectName(QStringLiteral("products.detail.family"));
    picker_->setAccessibleName(QStringLiteral("Famille"));
    // Entry 0 carries an invalid value on purpose: the handler below reads that as "no family set
    // by hand". The real families carry their slug.
    picker_->addItem(ProductDetail::automaticChoice(now), QVariant());
    picker_->insertSeparator(1);
    for (const Family& f : model_->choosableFamilies()) picker_->addItem(f.name, f.slug);
    const auto selected = ProductDetail::familySelection(now);
    // findData() gives -1 for a chosen family that is no longer offered; the next line then falls
    // back to entry 0, so the picker always shows something.
    const int index = selected ? picker_->findData(*selected) : 0;
    picker_->setCurrentIndex(index < 0 ? 0 : index);
    // Only a choice of the user changes the family; the picker goes on showing the loaded
    // family until the reload after a successful change brings the new one.
    QComboBox* picker = picker_;
    connect(picker_, &QComboBox::activated, this, [this, picker, index](int chosen) {
      // The value must be read before the index is put back, and activated, unlike
      // currentIndexChanged, isn't emitted by that reset, so the handler does not call itself.
      const QVariant data = picker->itemData(chosen);
      picker->setCurrentIndex(index < 0 ? 0 : index);
      setFamily(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
    family_->addLayout(labelled(new Label(QStringLiteral("Famille"), box), picker_));
    family_->addWidget(Label::make(QStringLiteral("Ses sous-projets suivent."), box,
                                   {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  } else {
    family_->addLayout(labelled(QStringLiteral("Famille"),
                                now.familyName.value_or(QString::fromUtf8("—")), box));
    family_->addWidget(Label::make(QStringLiteral("Un sous-projet suit son projet maître."), box,
                                   {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  }
  if (familyError_) {
    QLabel* error = Label::make(*familyError_, box, failure);
    error->setObjectName(QStringLiteral("familyError"));
    family_->addWidget(error);
  }
}

// The title follows the report's month even when this project has no line in it. Without a line,
// one sentence replaces the three rows.
void ProductDetailView::showCost() {
  Layouts::clear(cost_);
  static_cast<QGroupBox*>(costBox_)->setTitle(ProductDetail::costTitle(model_->costs()));
  const std::optional<ProjectCost> line = cost();
  if (!line) {
    cost_->addWidget(Label::make(ProductDetail::noCost(model_->costs()), costBox_, faint));
    return;
  }
  cost_->addLayout(labelled(QStringLiteral("Estimation"), ProductDetail::euros(line->estEUR), costBox_));
  cost_->addLayout(labelled(QStringLiteral("Jetons"), Fr::compact(line->tokens.total), costBox_));
  cost_->addLayout(labelled(QStringLiteral("Temps humain"), ProductDetail::hours(line->hours), costBox_));
}

// Without a detail the section shows either the error or a busy bar. Once a detail has arrived it
// stays, even if a later load fails; showRuns() then carries the message.
void ProductDetailView::showMissions() {
  QWidget* box = missions_->parentWidget();
  const Focus::Keeper keep(box);
  Layouts::clear(missions_);
  if (!detail_) {
    if (error_) {
      QLabel* error = Label::make(*error_, box, failure);
      error->setObjectName(QStringLiteral("missions.error"));
      missions_->addWidget(error);
    } else {
      missions_->addWidget(busyBar(box));
    }
    return;
  }
  if (detail_->missions.isEmpty())
    missions_->addWidget(Label::make(QStringLiteral("Aucune mission."), box, faint));
  for (const Mission& m : detail_->missions) {
    auto* head = new QToolButton(box);
    head->setObjectName(QStringLiteral("mission"));
    head->setAccessibleName(m.title);
    // Opened or closed, the mission's line looks the same: only its arrow turns.
    head->setAutoRaise(true);
    // Which missions are open is kept by id in the page, not in the widgets, so a rebuild after a
    // reload finds them open again.
    const bool open = openMissions_.contains(m.id);
    head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setText(m.title);
    auto* value = Label::make(ProductDetail::missionValue(m), box,
                              {.tint = Tint::secondary, .name = QStringLiteral("mission.value")});
    missions_->addLayout(labelled(head, value, Qt::AlignVCenter));
    auto* inside = new QWidget(box);
    auto* rows = new QVBoxLayout(inside);
    rows->setContentsMargins(24, 0, 0, 4);
    for (const Subtask& s : m.subtasks) rows->addLayout(labelled(s.title, statusLabel(s.status), inside));
    inside->setVisible(open);
    missions_->addWidget(inside);
    // Tied to the inner widget, so the connection ends when a rebuild deletes it. The id is copied
    // because the mission it comes from belongs to detail_, which the next load replaces.
    connect(head, &QToolButton::clicked, inside, [this, head, inside, id = m.id] {
      const bool open = !openMissions_.contains(id);
      head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
      inside->setVisible(open);
      if (open) openMissions_.insert(id);
      else openMissions_.remove(id);
    });
  }
}

// Redraws both lists of runs. The automation box is hidden while its value is missing, but an
// empty list that did arrive shows the box with a sentence, so "none" and "not known" differ.
void ProductDetailView::showRuns() {
  const Focus::Keeper keepAutomation(automationBox_);
  const Focus::Keeper keepLatest(latest_->parentWidget());
  Layouts::clear(automation_);
  automationBox_->setVisible(automationRuns_.has_value());
  const auto open = [this](const Run& run) {
    if (model_->services().openRun) model_->services().openRun(run.runID);
  };
  if (automationRuns_) {
    if (automationRuns_->isEmpty())
      automation_->addWidget(Label::make(QString::fromUtf8("Aucun run d’automatisme."), automationBox_, faint));
    for (const Run& run : *automationRuns_) {
      auto* row = new RunRow(run, true, automationBox_);
      // The run is copied into the handler: the list it comes from may be replaced while the row
      // is still there to be clicked.
      connect(row, &QAbstractButton::clicked, this, [open, run] { open(run); });
      automation_->addWidget(row);
    }
  }
  Layouts::clear(latest_);
  QWidget* box = latest_->parentWidget();
  // A read that failed once the detail was there says so here: its runs are not "none".
  const bool failed = detail_ && error_;
  // The "none" sentence gives way to the error line below when a read failed. Without a detail the
  // dots stand for an answer still awaited, and an error at that stage is shown among the
  // missions.
  if (runs_.isEmpty() && !failed)
    latest_->addWidget(Label::make(detail_ ? QString::fromUtf8("Aucune exécution récente.")
                                              : QString::fromUtf8("…"),
                                      box, faint));
  for (const Run& run : runs_) {
    auto* row = new RunRow(run, false, box);
    connect(row, &QAbstractButton::clicked, this, [open, run] { open(run); });
    latest_->addWidget(row);
  }
  // Added after the rows, so runs kept from an earlier load stay visible above the message.
  if (failed) {
    QLabel* error = Label::make(*error_, box, failure);
    error->setObjectName(QStringLiteral("runs.error"));
    latest_->addWidget(error);
  }
}

}  // namespace veldin
