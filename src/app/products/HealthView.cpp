/*
 * Draws two grids from one model: the state of the apps and, under it, their dependencies. The
 * free functions turn a row of the model into cell texts without touching a widget, and sync()
 * lays those texts out as labels. Control runs in a loop: the button or a showing without apps
 * calls refresh(), which starts the model's load, and the model's changed signal leads back to
 * sync(). The view keeps no copy of the rows, so it shows what the model held at the last sync().
 */
#include "app/products/HealthView.h"

#include "app/products/HealthModel.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Tint.h"
#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Look.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace veldin {

namespace HealthCells {

QString version(const AppHealth& app) { return app.version.value_or(QStringLiteral("—")); }

QString age(const AppHealth& app, const QDateTime& now, const Calendar& calendar) {
  return app.ageLabel(now, calendar).value_or(QStringLiteral("—"));
}

// Three answers stay apart: a dash when the count is unknown, "aucun" for a known zero, else the
// number. With 5 open and 2 severe the text is "5 dont 2 graves"; with 1 severe it is "5 dont 1
// grave"; with none, or an unknown severe count, just "5".
QString bugs(const AppHealth& app) {
  if (!app.openBugs) return QStringLiteral("—");
  if (*app.openBugs == 0) return QStringLiteral("aucun");
  QString text = QString::number(*app.openBugs);
  if (app.severeBugs && *app.severeBugs >= 1)
    text += QStringLiteral(" dont ") + QString::number(*app.severeBugs) + QStringLiteral(" grave") +
            (*app.severeBugs >= 2 ? QStringLiteral("s") : QString());
  return text;
}

// The text goes in the grid and the help becomes its tooltip, so a failed run can give its whole
// output without widening the column. When that output is empty, a fixed sentence stands in, so
// the tooltip is never blank.
Cell tests(const AppHealth& app) {
  switch (app.tests.kind) {
    case TestsState::Kind::unknown:
      return {QStringLiteral("Tests pas encore lancés"), QStringLiteral("Lance « Vérifier » dans Sorties.")};
    case TestsState::Kind::failed:
      return {QStringLiteral("Tests en échec"), app.tests.output.isEmpty()
                                                    ? QStringLiteral("La dernière vérification Orvo a échoué.")
                                                    : app.tests.output};
    // Leaves the switch for the return below it, which is the green answer.
    case TestsState::Kind::passed: break;
  }
  return {QStringLiteral("Tests verts"), QStringLiteral("Dernière vérification Orvo (Sorties › Vérifier) : verte.")};
}

// Here the help is a flag, not a text to read: sync() tests whether it is empty to pick the tint
// and does not show it. An app without alerts must therefore keep it empty.
Cell alerts(const AppHealth& app) {
  const QStringList alerts = app.alerts();
  if (alerts.isEmpty()) return {QStringLiteral("Tout va bien"), {}};
  return {alerts.join(QStringLiteral(", ")), QStringLiteral("alert")};
}

QString updater(const AppDependencies& dep) { return dep.updaterVersion().value_or(QStringLiteral("—")); }

// An app that doesn't use the kit is told apart from one that uses it but whose kit commit could
// not be found.
QString kit(const AppDependencies& dep) {
  if (!dep.usesQimKit) return QStringLiteral("pas utilisé");
  return dep.qimKit.value_or(QStringLiteral("introuvable"));
}

// The order matters: a warning wins over everything else. "À jour" needs a kit in use and a known
// distance of exactly 0; an unknown distance, or one of 3 without a warning, gives an empty cell
// rather than a false "up to date". As in alerts(), a filled help only marks the warning case.
Cell status(const AppDependencies& dep) {
  if (const auto warning = dep.warning()) return {*warning, QStringLiteral("warning")};
  if (dep.usesQimKit && dep.qimKitBehind && *dep.qimKitBehind == 0) return {QStringLiteral("À jour"), {}};
  return {};
}

QString updaterName() { return Dependencies::updaterName; }

}  // namespace HealthCells

namespace {

// Empties a grid before sync() refills it. takeAt() hands the item over, so it is deleted here,
// and taking index 0 until nothing is left avoids skipping items as the indexes shift. The widgets
// go through deleteLater(), which leaves them alive until control is back in the event loop. Only
// widgets are handled, so a layout nested in a cell would leave its own widgets behind.
void clear(QGridLayout* grid) {
  while (QLayoutItem* item = grid->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
}

// Takes rows 0 (titles) and 1 (the line across all columns), which is why sync() starts its data
// at row 2. An empty title still counts as a column, so the line also runs over the last, untitled
// one.
void header(QGridLayout* grid, const QStringList& titles, QWidget* parent) {
  for (int c = 0; c < titles.size(); ++c) {
    grid->addWidget(Label::make(titles[c], parent, {.text = TextStyle::caption, .tint = Tint::secondary}), 0, c);
  }
  grid->addWidget(divider(parent), 1, 0, 1, int(titles.size()));
}

}  // namespace

// Builds the fixed frame once: title bar, message labels and two empty grids. Texts that depend on
// the model are left blank here and filled by the sync() at the end. The clock is passed in as a
// function, so the ages are computed from whatever time the caller supplies.
HealthView::HealthView(HealthModel* model, std::function<QDateTime()> clock, Calendar calendar, QWidget* parent)
    : QWidget(parent), model_(model), clock_(std::move(clock)), calendar_(std::move(calendar)) {
  setObjectName(QStringLiteral("health"));
  setAccessibleName(QStringLiteral("Santé des apps"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  // Lets the page follow the width of the view; the wrapping labels need this to break their lines
  // instead of forcing a sideways scroll.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the controls inside
  auto* page = new QWidget(scroll);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);

  auto* top = new QHBoxLayout;
  top->addWidget(Label::make(QStringLiteral("Santé des apps"), page, {.text = TextStyle::largeTitle, .weight = QFont::Bold}));
  top->addStretch(1);
  // The busy bar every screen shows while it loads, small beside the button.
  busy_ = busyBar(page, 60);
  busy_->setObjectName(QStringLiteral("health.busy"));
  top->addWidget(busy_);
  refresh_ = refreshButton(page, QStringLiteral("health.refresh"));
  top->addWidget(refresh_);
  layout->addLayout(top);

  error_ = Label::make({}, page, {.tint = Tint::red, .name = QStringLiteral("health.error"), .wrap = true});
  layout->addWidget(error_);
  noBugs_ = Label::make(QStringLiteral("Tessaret n’est pas joint : les bugs ne sont pas comptés. Connecte Veldin à Tessaret (Réglages)."),
                        page, {.tint = Tint::secondary, .wrap = true});
  noBugs_->setObjectName(QStringLiteral("health.noBugs"));
  layout->addWidget(noBugs_);
  empty_ = Label::make({}, page, {.tint = Tint::secondary, .name = QStringLiteral("health.empty"), .wrap = true});
  layout->addWidget(empty_);

  health_ = new QGridLayout;
  health_->setHorizontalSpacing(16);
  health_->setVerticalSpacing(8);
  layout->addLayout(health_);
  auto* deps = Label::make(QStringLiteral("Dépendances"), page, {.text = TextStyle::title2, .weight = QFont::Bold});
  // Added to the label's own margins, which keep the room for accents.
  deps->setContentsMargins(0, 8, 0, 0);
  layout->addWidget(deps);
  layout->addWidget(Label::make(HealthCells::updaterName() +
                                    QStringLiteral(" tel que Package.resolved le fixe ; QimKit est lié par dossier : Veldin "
                                                   "prend le commit de QimKit main au dernier changement de l’app."),
                                page, {.tint = Tint::secondary, .wrap = true}));
  audit_ = Label::make({}, page, {.tint = Tint::orange, .name = QStringLiteral("health.audit")});
  layout->addWidget(audit_);
  deps_ = new QGridLayout;
  deps_->setHorizontalSpacing(16);
  deps_->setVerticalSpacing(8);
  layout->addLayout(deps_);
  // Takes the spare height, so short grids stay at the top instead of spreading over the page.
  layout->addStretch(1);
  scroll->setWidget(page);
  outer->addWidget(scroll);

  connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
  connect(model_, &HealthModel::changed, this, [this] { sync(); });
  // The signal only tells of later changes; this first call shows what the model already holds.
  sync();
}

HealthView::~HealthView() = default;

// Does nothing while a load is running, so repeated clicks do not start a second one. The result
// isn't used here, hence the empty callback: the new data arrives through the model's changed
// signal.
void HealthView::refresh() {
  if (model_->loading()) return;
  QCoro::connect(model_->load(), model_, [] {});
}

// Loads by itself only when there is nothing to show. Coming back to a filled screen keeps the
// rows until the user presses the button, while a model that loaded zero apps is asked again at
// each showing.
void HealthView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (model_->apps().isEmpty() && !model_->loading()) refresh();
}

// Redraws everything from the model, whatever changed: it sets the message lines, then throws both
// grids away and builds them again. It can run at any moment, including during a load, when the
// rows the model still has stay on screen.
void HealthView::sync() {
  // The page is not kept as a member; it is found again as the parent of a label made in the
  // constructor. New cells must be its children, not the view's, to scroll with it.
  QWidget* page = error_->parentWidget();
  busy_->setVisible(model_->loading());
  // Pressed from the keyboard, it keeps the focus while it waits.
  Focus::setEnabledInPlace(refresh_, !model_->loading());
  error_->setText(model_->error().value_or(QString()));
  error_->setVisible(model_->error().has_value());
  noBugs_->setVisible(model_->noBugs());
  // The hint about a missing app is held back while a load runs and when one failed, since an
  // empty list then proves nothing; the busy bar or the red line speaks instead.
  const bool empty = model_->apps().isEmpty() && !model_->loading() && !model_->error();
  empty_->setText(QStringLiteral("Aucune app de la famille : il faut un projet Orvo avec un produit et son dossier Swift dans ") +
                  model_->services().sites() + QStringLiteral("."));
  empty_->setVisible(empty);
  audit_->setText(model_->auditProblem().value_or(QString()));
  audit_->setVisible(model_->auditProblem().has_value());

  clear(health_);
  header(health_, {QStringLiteral("App"), QStringLiteral("Version"), QStringLiteral("Publiée"),
                   QStringLiteral("Bugs ouverts"), QStringLiteral("Tests"), QString()},
         page);
  // Read once before the loop, so that the ages in all rows are measured from the same instant.
  const QDateTime now = clock_();
  int row = 2;
  for (const AppHealth& app : model_->apps()) {
    health_->addWidget(Label::make(app.name, page, {.weight = QFont::Medium}), row, 0);
    health_->addWidget(new Label(HealthCells::version(app), page), row, 1);
    health_->addWidget(new Label(HealthCells::age(app, now, calendar_), page), row, 2);
    health_->addWidget(new Label(HealthCells::bugs(app), page), row, 3);
    const HealthCells::Cell tests = HealthCells::tests(app);
    QLabel* testsLabel = new Label(tests.text, page);
    testsLabel->setToolTip(tests.help);
    health_->addWidget(testsLabel, row, 4);
    const HealthCells::Cell alerts = HealthCells::alerts(app);
    QLabel* alertsLabel = Label::make(
        alerts.text, page,
        {.text = TextStyle::caption, .tint = alerts.help.isEmpty() ? Tint::Pick(Tint::green) : Tint::fixed(Look::alert())});
    // The product makes the name differ from row to row, so one app's alerts can be found among
    // the others.
    alertsLabel->setObjectName(QStringLiteral("health.alerts.") + app.product);
    health_->addWidget(alertsLabel, row, 5);
    ++row;
  }
  // The last column takes the width left over, which keeps the short columns packed to the left
  // and gives the joined alerts room.
  health_->setColumnStretch(5, 1);

  clear(deps_);
  header(deps_, {QStringLiteral("App"), HealthCells::updaterName(), QStringLiteral("QimKit"), QString()}, page);
  // Starts again below the title and the line that header() put in rows 0 and 1 of this second
  // grid.
  row = 2;
  for (const AppDependencies& dep : model_->deps()) {
    deps_->addWidget(Label::make(dep.name, page, {.weight = QFont::Medium}), row, 0);
    deps_->addWidget(new Label(HealthCells::updater(dep), page), row, 1);
    deps_->addWidget(Label::make(HealthCells::kit(dep), page, {.mono = true}), row, 2);
    const HealthCells::Cell status = HealthCells::status(dep);
    QLabel* statusLabel = Label::make(
        status.text, page,
        {.text = TextStyle::caption, .tint = status.help.isEmpty() ? Tint::Pick(Tint::green) : Tint::Pick(Tint::orange)});
    // An empty help covers both "À jour" and the blank cell; the green chosen above has no visible
    // effect on the latter, which has no text.
    if (status.help.isEmpty()) {
      deps_->addWidget(statusLabel, row, 3);
    } else {
      // A warning: the warning sign in the same orange before its text.
      auto* warning = new QWidget(page);
      auto* line = new QHBoxLayout(warning);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(4);
      auto* sign = new QLabel(warning);
      Icons::set(sign, QStringLiteral("exclamationmark.triangle"), 12, Tint::orange);
      line->addWidget(sign, 0, Qt::AlignTop);
      // Sign and text live in one widget, so the grid cell holds a single widget and clear()
      // removes both when it deletes that one.
      statusLabel->setParent(warning);
      line->addWidget(statusLabel, 1);
      deps_->addWidget(warning, row, 3);
    }
    ++row;
  }
  deps_->setColumnStretch(3, 1);
}

}  // namespace veldin
