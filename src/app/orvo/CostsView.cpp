/*
 * Draws the AI-costs screen: a list of families and projects on the left, and on the right the
 * selected one's chart, splits, budget and dearest runs. Choosing a row only sets the model's
 * selection; the model's signals then rebuild the list, refresh or replace the right-hand page and
 * start the read of the runs. A budget typed in the detail is stored through Budgets and makes the
 * list recompute its warnings. The functions in CostsScreen do the formatting, budget reading and
 * bar geometry without touching a widget.
 */
#include "app/orvo/CostsView.h"

#include "app/widgets/Controls.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Formats.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Label.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/ListPane.h"
#include "app/widgets/Look.h"
#include "app/widgets/Placeholder.h"
#include "app/widgets/Selection.h"
#include "core/base/Fr.h"
#include "core/dashboard/Budgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QToolButton>

#include <cmath>

namespace veldin {

namespace {

const QColor accent = Look::accent();
const QColor coral = Look::coral();

// The item role under which a row keeps its target, apart from the text roles that Qt reads
// itself.
constexpr int kTargetRole = Qt::UserRole + 1;

// The target as two strings, kind then ID, so that a list item can carry it as plain data;
// decode() reads it back.
QVariant encode(const CostTarget& t) {
  return QStringList{t.kind == CostTarget::Kind::family ? QStringLiteral("family") : QStringLiteral("project"), t.id};
}

// Section headers carry no such data, so they decode to nothing and choosing one leaves the
// selection alone. A first word other than "family" is taken as a project.
std::optional<CostTarget> decode(const QVariant& v) {
  const QStringList parts = v.toStringList();
  if (parts.size() != 2) return std::nullopt;
  return parts[0] == QLatin1String("family") ? CostTarget::family(parts[1]) : CostTarget::project(parts[1]);
}

QLabel* amount(const QString& text, QWidget* parent) {
  auto* l = Label::make(text, parent, {.text = TextStyle::callout, .mono = true});
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

namespace CostsScreen {

QString euro(double value) { return Formats::eur(value); }

// "2025-03" is read as noon UTC on 15 March and formatted in UTC, so no time zone can push it into
// a neighbouring month. Text that is not four digits, a dash and two digits, or that names no real
// month such as "2025-13", comes back unchanged.
QString monthName(const QString& month) {
  const QDateTime date = QDateTime::fromString(month + QStringLiteral("-15T12:00:00Z"), Qt::ISODate);
  if (!date.isValid() || !QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}$")).match(month).hasMatch())
    return month;
  return Fr::locale().toString(date.toUTC(), QStringLiteral("MMM"));
}

QString dollars(double usd) { return Fr::dollars(usd, 2); }

// The budget must be above zero, since it divides; showBudget() checks that first. The percentage
// is cut, not rounded: 49.90 spent of 50 gives 99.8 and reads 99 %, so 100 % is not announced
// before it is reached. The warning has its own threshold, Costs::warnAt, and must be strictly
// above it.
BudgetState budget(double spent, double budget) {
  BudgetState s;
  s.ratio = spent / budget;
  s.warn = s.ratio > Costs::warnAt;
  const QString amounts = euro(spent) + QStringLiteral(" sur ") + euro(budget) + QLatin1Char('.');
  if (s.ratio >= 1) s.text = QString::fromUtf8("Budget dépassé : ") + amounts;
  else s.text = QString::number(qint64(std::trunc(s.ratio * 100))) + QString::fromUtf8(" % utilisés : ") + amounts;
  return s;
}

// Three outcomes, which the caller treats differently: empty text, zero or a negative number means
// no budget, unreadable text is invalid, and the rest is an amount.
BudgetInput readBudget(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {BudgetInput::Kind::none, 0};
  QLocale fr = Fr::locale();
  bool ok = false;
  double v = fr.toDouble(t, &ok);
  // A second try for a dot typed as the decimal sign: "12.5" is read again as "12,5" where the
  // locale's decimal sign is a comma.
  if (!ok) v = fr.toDouble(QString(t).replace(QLatin1Char('.'), fr.decimalPoint()), &ok);
  // QLocale reads "inf" and "nan" as numbers: only a finite amount is a budget.
  if (!ok || !std::isfinite(v)) return {BudgetInput::Kind::invalid, 0};
  if (v <= 0) return {BudgetInput::Kind::none, 0};
  return {BudgetInput::Kind::amount, v};
}

// Each month gets an equal slot with its bar in the middle 60 %: over 600 points, six months have
// slots of 100 and bars 60 wide, starting 20 into the slot. Bars are scaled to the dearest month.
// An empty list or an area without width gives no bars.
QList<Bar> bars(const QList<MonthCost>& months, const QRectF& area, double textHeight) {
  QList<Bar> out;
  if (months.isEmpty() || area.width() <= 0) return out;
  double top = 0;
  for (const MonthCost& m : months) top = std::max(top, m.eur);
  const double slot = area.width() / double(months.size());
  const double base = area.bottom() - textHeight - 4;
  // Room is kept above the tallest bar for its amount and below the base for the month. With an
  // area from 4 to 176 and text 14 high, the base is at 158 and the room 138, so the highest
  // amount starts exactly at 4. The floor of zero keeps a very low area from giving negative
  // heights.
  const double room = std::max(0.0, base - area.top() - textHeight - 2);
  for (int i = 0; i < months.size(); ++i) {
    const double x = area.left() + slot * i;
    // When no month cost anything, top is 0 and the division is skipped; the amounts and month
    // names are still placed, over flat bars. A negative month is drawn flat too, though its text
    // keeps the sign.
    const double height = top > 0 ? room * std::max(0.0, months[i].eur) / top : 0;
    Bar b;
    b.bar = QRectF(x + slot * 0.2, base - height, slot * 0.6, height);
    b.value = QRectF(x, base - height - textHeight - 2, slot, textHeight);
    b.label = QRectF(x, base + 4, slot, textHeight);
    b.valueText = euro(months[i].eur);
    b.labelText = monthName(months[i].month);
    out.append(b);
  }
  return out;
}

}  // namespace CostsScreen

MonthChart::MonthChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("costs.chart"));
  setAccessibleName(QString::fromUtf8("Coût par mois"));
  setFixedHeight(180);
}

// Only stores the months and asks for a repaint; the geometry is worked out at each paint, so a
// resize needs nothing more.
void MonthChart::setMonths(QList<MonthCost> months) {
  months_ = std::move(months);
  update();
}

void MonthChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont small = styleFont(TextStyle::caption);
  p.setFont(small);
  // The height of the font really used goes to bars(), so that the room it reserves fits the text
  // drawn below.
  const double text = QFontMetricsF(small).height();
  const QColor secondary = Look::of(this).secondary;
  for (const CostsScreen::Bar& b : CostsScreen::bars(months_, QRectF(rect()).adjusted(4, 4, -4, -4), text)) {
    QPainterPath path;
    path.addRoundedRect(b.bar, 2, 2);
    p.fillPath(path, accent);
    p.setPen(secondary);
    p.drawText(b.value, Qt::AlignHCenter | Qt::AlignBottom, b.valueText);
    p.drawText(b.label, Qt::AlignHCenter | Qt::AlignTop, b.labelText);
  }
}

// Builds the sections once, for one target that does not change; refresh() then fills them, here
// and after each model change. The tools, model and runs boxes get an empty vertical layout now
// because the later fills clear that layout and cast it to QVBoxLayout.
CostDetail::CostDetail(CostsModel* model, CostTarget target, QWidget* parent)
    : QWidget(parent), model_(model), target_(std::move(target)) {
  setObjectName(QStringLiteral("costs.detail"));
  // Read from the stored budgets once; from here on budget_ follows the field, and a refresh does
  // not rewrite what the user is typing.
  budget_ = Budgets(model_->services().defaults).budget(target_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // it only scrolls: Tab goes to the budget and the runs
  auto* content = new QWidget;
  layout_ = new QVBoxLayout(content);
  layout_->setContentsMargins(16, 12, 16, 16);

  title_ =
      Label::make(model_->name(target_), content,
                  {.text = TextStyle::title2, .weight = QFont::Bold, .name = QStringLiteral("costs.detail.title")});
  layout_->addWidget(title_);

  auto* chartBox = sectionBox(QString::fromUtf8("Coût par mois"), content);
  auto* chartLayout = new QVBoxLayout(chartBox);
  chart_ = new MonthChart(chartBox);
  chartLayout->addWidget(chart_);
  layout_->addWidget(chartBox);

  auto* toolsBox = sectionBox(QString::fromUtf8("Par outil, ce mois-ci"), content);
  new QVBoxLayout(toolsBox);
  tools_ = toolsBox;
  layout_->addWidget(toolsBox);

  auto* modelBox = sectionBox(QString::fromUtf8("Par modèle, ce mois-ci"), content);
  new QVBoxLayout(modelBox);
  byModel_ = modelBox;
  layout_->addWidget(modelBox);

  auto* budgetBox = sectionBox(QString::fromUtf8("Budget du mois"), content);
  auto* budgetLayout = new QVBoxLayout(budgetBox);
  auto* row = new QFormLayout;
  budgetField_ = new QLineEdit(budgetBox);
  budgetField_->setObjectName(QStringLiteral("costs.budget"));
  budgetField_->setAccessibleName(QString::fromUtf8("Budget (€)"));
  budgetField_->setPlaceholderText(QStringLiteral("aucun"));
  if (budget_) {
    QLocale fr = Fr::locale();
    // Without group separators 1500 is shown as "1500", which is easier to edit than a grouped
    // number. The 'g' format adds no trailing zeros, so 12.5 shows one decimal.
    fr.setNumberOptions(QLocale::OmitGroupSeparator);
    budgetField_->setText(fr.toString(*budget_, 'g', 15));
  }
  row->addRow(QString::fromUtf8("Budget (€)"), budgetField_);
  budgetLayout->addLayout(row);
  budgetBar_ = new QProgressBar(budgetBox);
  budgetBar_->setObjectName(QStringLiteral("costs.budgetBar"));
  // Thousandths of the budget, so the bar moves more finely than by whole percents.
  budgetBar_->setRange(0, 1000);
  budgetBar_->setTextVisible(false);
  budgetBar_->setMaximumHeight(8);
  budgetLayout->addWidget(budgetBar_);
  auto* labelRow = new QHBoxLayout;
  labelRow->setSpacing(6);
  budgetIcon_ = new QLabel(budgetBox);
  budgetIcon_->setObjectName(QStringLiteral("costs.budgetIcon"));
  budgetLabel_ = Label::make({}, budgetBox, {.name = QStringLiteral("costs.budgetLabel")});
  labelRow->addWidget(budgetIcon_);
  labelRow->addWidget(budgetLabel_, 1);
  budgetLayout->addLayout(labelRow);
  budgetLayout->addWidget(
      Label::make(QString::fromUtf8("Gardé sur ce Mac. Le tableau de bord te prévient au-delà de 80 %."), budgetBox,
                  {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  layout_->addWidget(budgetBox);
  // textEdited comes from the user's typing and not from setText(), so filling the field above
  // stores nothing. Each keystroke is saved: typing "120" stores 1, then 12, then 120, and
  // emptying the field removes the budget.
  connect(budgetField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const auto input = CostsScreen::readBudget(text);
    if (input.kind == CostsScreen::BudgetInput::Kind::invalid) return;  // the stored budget stays
    budget_ = input.kind == CostsScreen::BudgetInput::Kind::amount ? std::optional<double>(input.euros) : std::nullopt;
    Budgets budgets(model_->services().defaults);
    const auto failure = budgets.set(target_, budget_);
    if (failure) budget_ = budgets.budget(target_);  // the stored budget stays
    // Must come before the failure text: it rewrites the same label, or hides it when there is no
    // budget.
    showBudget();
    if (failure) {
      // Shown also where no budget was stored, whose line is otherwise hidden.
      budgetLabel_->setText(*failure);
      budgetLabel_->show();
    }
    emit budgetChanged();
  });

  auto* runsBox = sectionBox(QString::fromUtf8("Runs les plus chers ce mois-ci"), content);
  new QVBoxLayout(runsBox);
  runs_ = runsBox;
  layout_->addWidget(runsBox);
  layout_->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  refresh();
}

// Redraws all that depends on the model but keeps the widgets of the budget section, so the field
// keeps its text and cursor across reloads.
void CostDetail::refresh() {
  title_->setText(model_->name(target_));  // the names may come with a later load
  const auto report = model_->current();
  // Empty when there is no report for the month or the target has no costs in it; the tools
  // section then says that Orvo gives no split.
  const auto line = report ? target_.line(*report, model_->tree()) : std::nullopt;
  chart_->setMonths(Costs::trend(model_->reports(), model_->months(), target_, model_->tree()));

  Layouts::clear(tools_->layout());
  const auto split = Costs::split(line, report ? report->usdEUR : std::nullopt);
  if (split.isEmpty()) {
    tools_->layout()->addWidget(
        Label::make(QString::fromUtf8("Orvo ne donne pas la répartition."), tools_, {.tint = Tint::secondary}));
  } else {
    auto* form = new QFormLayout;
    for (const Ranked& r : split) form->addRow(new Label(r.name, tools_), amount(CostsScreen::euro(r.value), tools_));
    static_cast<QVBoxLayout*>(tools_->layout())->addLayout(form);
    if (!model_->hasModelSplit())
      tools_->layout()->addWidget(Label::make(QString::fromUtf8("Orvo répartit par outil, pas encore par modèle."),
                                              tools_,
                                              {.text = TextStyle::caption, .tint = Tint::secondary, .wrap = true}));
  }

  Layouts::clear(byModel_->layout());
  const auto& models = model_->models();
  // The whole box is hidden while the split is unset or empty, unlike the tools box, which stays
  // and explains itself.
  byModel_->setVisible(models && !models->isEmpty());
  if (models && !models->isEmpty()) {
    auto* form = new QFormLayout;
    for (const Ranked& r : *models)
      form->addRow(new Label(r.name, byModel_), amount(CostsScreen::euro(r.value), byModel_));
    static_cast<QVBoxLayout*>(byModel_->layout())->addLayout(form);
  }
  showBudget();
  showRuns();
}

// Shows or hides the bar, icon and sentence together. A target without a cost line this month
// counts as zero spent, so its budget still shows, at 0 %.
void CostDetail::showBudget() {
  const bool shown = budget_ && *budget_ > 0;
  budgetBar_->setVisible(shown);
  budgetLabel_->setVisible(shown);
  budgetIcon_->setVisible(shown);
  if (!shown) return;
  const auto report = model_->current();
  const auto line = report ? target_.line(*report, model_->tree()) : std::nullopt;
  const auto state = CostsScreen::budget(line ? line->estEUR : 0, *budget_);
  // Capped at the full bar: a ratio of 0.456 gives 456, and 1.3 gives 1000, leaving the sentence
  // to tell by how much the budget is passed.
  budgetBar_->setValue(int(std::lround(std::min(state.ratio, 1.0) * 1000)));
  QPalette p = budgetBar_->palette();
  p.setColor(QPalette::Highlight, state.warn ? coral : accent);
  budgetBar_->setPalette(p);
  budgetLabel_->setText(state.text);
  const QString symbol = state.warn ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle");
  const Tint::Pick colour = state.warn ? Tint::fixed(coral) : Tint::Pick(Tint::secondary);
  Icons::set(budgetIcon_, symbol, 14, colour);
  // A label does not expose which symbol its picture came from, so the name is kept as a property.
  budgetIcon_->setProperty("icon", symbol);
  Tint::set(budgetLabel_, colour);
}

// Draws one of three states from the model: runs unset with an error shows the sentence, unset
// without one shows the busy bar, and a list shows its rows and the note. An empty list still gets
// the note, which says where the runs were looked for.
void CostDetail::showRuns() {
  // Each load rebuilds the runs: the one with the keyboard focus keeps it.
  const Focus::Keeper keep(runs_);
  Layouts::clear(runs_->layout());
  auto* v = static_cast<QVBoxLayout*>(runs_->layout());
  const auto& runs = model_->runs();
  if (!runs) {
    if (const auto& error = model_->runsError()) {
      v->addWidget(Label::make(*error, runs_,
                               {.tint = Tint::secondary, .name = QStringLiteral("costs.runsError"), .wrap = true}));
    } else {
      QProgressBar* busy = busyBar(runs_, 80);
      busy->setObjectName(QStringLiteral("costs.runsBusy"));
      busy->setMaximumHeight(8);
      v->addWidget(busy);
    }
    return;
  }
  // The same test as the one loadRuns() passes to the read, so the wording here matches how the
  // runs were searched.
  const bool byModel = model_->hasModelSplit();
  if (runs->isEmpty()) {
    v->addWidget(Label::make(byModel ? QString::fromUtf8("Aucun run payant ce mois-ci.")
                                     : QString::fromUtf8("Aucun run payant parmi les derniers."),
                             runs_, {.tint = Tint::secondary, .name = QStringLiteral("costs.noRuns")}));
  }
  // Copied into each button's handler, so a click does not go back to the model. It may be empty,
  // hence the test before the call.
  const auto openRun = model_->services().openRun;
  for (const RunCost& rc : *runs) {
    auto* button = new QPushButton(runs_);
    button->setObjectName(QStringLiteral("costs.run.") + rc.run.runID);
    button->setAccessibleName(rc.run.taskID);
    button->setFlat(true);
    auto* h = new QHBoxLayout(button);
    h->setContentsMargins(2, 0, 2, 0);
    auto* task = new Label({}, button);
    // Cut in the middle to 220 pixels so that both ends of the ID stay readable; the button's
    // accessible name has it whole.
    task->setText(task->fontMetrics().elidedText(rc.run.taskID, Qt::ElideMiddle, 220));
    h->addWidget(task);
    h->addStretch(1);
    if (rc.run.model && !rc.run.model->isEmpty()) {
      h->addWidget(Label::make(*rc.run.model, button, {.text = TextStyle::caption, .tint = Tint::secondary}));
    }
    h->addWidget(Label::make(
        Fr::locale().toString(rc.run.startedAt.toTimeZone(QTimeZone::systemTimeZone()), QStringLiteral("d MMM HH:mm")),
        button, {.tint = Tint::secondary}));
    h->addWidget(amount(CostsScreen::dollars(rc.usd), button));
    // The labels cover the button, so they let mouse events through; otherwise hover and clicks on
    // the text could stop at a label.
    for (QLabel* l : button->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself from its own text and icon, not from a layout placed inside it,
    // so the height the row needs is set by hand.
    button->setMinimumHeight(h->sizeHint().height());
    connect(button, &QPushButton::clicked, this, [openRun, id = rc.run.runID] {
      if (openRun) openRun(id);
    });
    v->addWidget(button);
  }
  v->addWidget(Label::make(
      byModel ? QString::fromUtf8("Les runs lancés par Orvo, en crédits Orvo. Claude Code et Codex à la main comptent dans le total, pas ici.")
              : QString::fromUtf8("Parmi les 20 derniers runs de chaque projet (3 projets au plus), en crédits Orvo."),
      runs_,
      {.text = TextStyle::caption, .tint = Tint::secondary, .name = QStringLiteral("costs.runsNote"), .wrap = true}));
}

// Wires the model to the screen. The two connections to the model do the updating, and the calls
// at the end draw the state the model already has, since no signal announces it.
CostsView::CostsView(CostsModel* model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("costs"));
  setAccessibleName(QString::fromUtf8("Coûts IA"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* header = Layouts::bar({16, 10, 16, 10});
  header->addWidget(screenTitle(QString::fromUtf8("Coûts IA"), this, QStringLiteral("costs.title")));
  header->addStretch(1);
  QToolButton* refresh = refreshButton(this, QStringLiteral("costs.refresh"), Shortcuts::refreshCosts);
  header->addWidget(refresh);
  outer->addLayout(header);
  connect(refresh, &QToolButton::clicked, this, [this] { this->refresh(); });

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  list_ = new ListPane::SectionedList(this);
  list_->setObjectName(QStringLiteral("costs.list"));
  list_->setAccessibleName(QStringLiteral("Familles et projets"));
  Selection::follow(list_);
  list_->setFixedWidth(260);
  auto* listBox = new QVBoxLayout;
  listBox->setContentsMargins(ListPane::offEdges());
  listBox->addWidget(list_);
  body->addLayout(listBox);
  body->addWidget(divider(this, Qt::Vertical));
  pane_ = new QStackedWidget(this);
  body->addWidget(pane_, 1);
  outer->addLayout(body, 1);

  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    // fillList() clears the list and sets its current row, which emits this signal too; filling_
    // keeps those changes from being taken as the user's choice.
    if (filling_ || !item) return;
    if (const auto target = decode(item->data(kTargetRole))) model_->setSelected(*target);
  });
  // The page for the new target is shown before its runs are asked for, and the start of
  // loadRuns() then clears those of the previous one.
  connect(model_, &CostsModel::selectedChanged, this, [this] {
    showDetail();
    model_->loadRuns();
  });
  connect(model_, &CostsModel::changed, this, [this] {
    fillList();
    showDetail();
  });
  fillList();
  showDetail();
}

// The reports are loaded on showing only until a first load has ended, while the runs are read
// again each time the screen appears. Newer reports come with the refresh button.
void CostsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!model_->loaded()) model_->load();
  model_->loadRuns();
}

// One after the other, because loadRuns() takes its project IDs from the reports and tree that
// load() brings. After the wait only the local pointer is used: the view or the model may have
// been destroyed meanwhile.
QCoro::Task<void> CostsView::refresh() {
  QPointer<CostsModel> model(model_);
  co_await model_->load();
  if (model) co_await model->loadRuns();
}

// Rebuilds all rows from the model, with filling_ raised from the first change to the last so that
// no step alters the selection.
void CostsView::fillList() {
  filling_ = true;
  // Choosing a row and a reload both rebuild the list: it stays where the user scrolled it.
  const int scrolled = list_->verticalScrollBar()->value();
  list_->clear();
  const auto report = model_->current();
  // Worked out once for the whole list from the stored budgets; each row then looks for its own
  // key among the alerts.
  const auto alerts = Costs::alerts(report, Budgets(model_->services().defaults).all(), model_->tree());
  auto header = [this](const QString& title) {
    auto* item = new QListWidgetItem(title, list_);
    // Enabled but not selectable: the title is drawn normally and cannot be picked as a row.
    item->setFlags(Qt::ItemIsEnabled);
    QFont f = list_->font();
    f.setBold(true);
    item->setFont(f);
  };
  auto row = [&](const CostTarget& target, const QString& name, double euros) {
    auto* item = new QListWidgetItem(list_);
    item->setData(kTargetRole, encode(target));
    // The text is drawn by a widget laid over the item, so the item itself needs the name for
    // assistive tools.
    item->setData(Qt::AccessibleTextRole, name);
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("costs.row.") + target.key());
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(8, 2, 8, 2);
    QLabel* title = new Label(name, w);
    Selection::primary(title);
    h->addWidget(title);
    h->addStretch(1);
    const bool warn = std::any_of(alerts.begin(), alerts.end(), [&](const BudgetAlert& a) { return a.key == target.key(); });
    if (warn) {
      auto* icon = new QLabel(w);
      icon->setObjectName(QStringLiteral("costs.warning"));
      icon->setPixmap(Icons::icon(QStringLiteral("exclamationmark.triangle.fill")).pixmap(14, 14));
      icon->setToolTip(QString::fromUtf8("Plus de 80 % du budget"));
      h->addWidget(icon);
    }
    auto* value = amount(CostsScreen::euro(euros), w);
    Selection::secondary(value);
    h->addWidget(value);
    // Rows with air between them, as beside the notes.
    item->setSizeHint(w->sizeHint() + QSize(0, ListPane::rowSpacing));
    list_->setItemWidget(item, w);
    // clear() lost the current row, so it is set again from the model. A selected project that no
    // longer has a row leaves the list without one, while the model keeps it selected.
    if (model_->selected() == target) list_->setCurrentItem(item);
  };
  header(QStringLiteral("Familles"));
  for (const Family& f : model_->families()) {
    // Every family is listed, at zero when the month has no line for it, whereas the projects
    // below are just those that cost something.
    const auto line = report ? report->familyCost(f.slug) : std::nullopt;
    row(CostTarget::family(f.slug), f.name, line ? line->estEUR : 0);
  }
  header(QStringLiteral("Projets ce mois-ci"));
  for (const ProjectCost& p : model_->projects()) row(CostTarget::project(p.projectID), p.name, p.estEUR);
  // Lays the rows out now, so that the scroll bar has its new range before the old position is put
  // back; otherwise the value could be cut to a range that is out of date.
  list_->doItemsLayout();
  list_->verticalScrollBar()->setValue(scrolled);
  filling_ = false;
}

// Picks the right-hand page: an error comes before everything else, then the selected target's
// detail, the invitation to choose, and the busy page until a load has ended. A detail already
// shown for the same target is refreshed in place, which keeps its scroll position and the budget
// being typed.
void CostsView::showDetail() {
  const auto& selected = model_->selected();
  // The detail shown stays (one that an error page replaced waits for its deletion).
  if (!model_->error() && model_->loaded() && selected && detail_ && detail_->target() == *selected &&
      pane_->indexOf(detail_) >= 0) {
    detail_->refresh();
    pane_->setCurrentWidget(detail_);
    return;
  }
  // Another page: the control with the keyboard focus keeps it on the new one, or once an error
  // has gone.
  const Focus::Keeper keep(pane_);
  QWidget* page = nullptr;
  if (model_->error()) {
    page = new Placeholder(*model_->error(), QStringLiteral("eurosign.circle"), pane_);
    page->setObjectName(QStringLiteral("costs.placeholder"));
  } else if (model_->loaded() && selected) {
    page = detail_ = new CostDetail(model_, *selected, pane_);
    // A new budget can raise or lift a warning in the list, so the rows are rebuilt; the detail
    // has already updated its own bar.
    connect(detail_, &CostDetail::budgetChanged, this, &CostsView::fillList);
  } else if (model_->loaded()) {
    page = new Placeholder(QStringLiteral("Choisis une famille ou un projet"), QStringLiteral("eurosign.circle"), pane_);
    page->setObjectName(QStringLiteral("costs.choose"));
  } else {
    page = busyPage(pane_, QStringLiteral("costs.busy"));
  }
  // Empties the stack so that it holds one page at a time. removeWidget() does not delete the
  // page, and deleteLater() puts that off until control is back in the event loop, since this can
  // run in answer to a signal from that very page.
  while (pane_->count() > 0) {
    QWidget* w = pane_->widget(0);
    pane_->removeWidget(w);
    if (w != page) w->deleteLater();
  }
  pane_->addWidget(page);
  pane_->setCurrentWidget(page);
}

}  // namespace veldin
