// The costs model and screen: formats, budget reading and labels, the month chart's geometry;
// loads, selections and failures against the fake Orvo; the screen driven off-screen.
#include "app/orvo/CostsModel.h"
#include "app/orvo/CostsView.h"

#include "OrvoTestSupport.h"
#include "core/dashboard/Budgets.h"
#include "kit/Snapshot.h"
#include "support/Await.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace veldin::CostsScreen;

namespace {

// The list's row of that name.
QListWidgetItem* rowNamed(QListWidget* list, const QString& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::AccessibleTextRole) == name) return list->item(i);
  return nullptr;
}

const QString nbsp = QString(QChar(0x00A0));

TEST(CostsFormats, EurosMonthsAndDollars) {
  EXPECT_EQ(euro(1234.6), QString::fromUtf8("1\u202F235\u00A0€"));
  EXPECT_EQ(monthName("2026-03"), "mars");
  EXPECT_EQ(monthName("2026-06"), "juin");
  EXPECT_EQ(monthName("bad"), "bad");
  EXPECT_EQ(monthName("2026-13"), "2026-13");
  EXPECT_EQ(dollars(1.5), "1,50" + nbsp + "$US");
}

TEST(CostsFormats, BudgetLabels) {
  const struct {
    double spent, budget;
    bool warn;
    const char* text;
  } cases[] = {
      {80, 100, false, "80 % utilisés : 80\u00A0€ sur 100\u00A0€."},
      {99.9, 100, true, "99 % utilisés : 100\u00A0€ sur 100\u00A0€."},
      {100, 100, true, "Budget dépassé : 100\u00A0€ sur 100\u00A0€."},
      {81, 100, true, "81 % utilisés : 81\u00A0€ sur 100\u00A0€."},
  };
  for (const auto& c : cases) {
    const BudgetState s = budget(c.spent, c.budget);
    EXPECT_EQ(s.warn, c.warn) << c.spent;
    EXPECT_EQ(s.text, QString::fromUtf8(c.text));
  }
}

TEST(CostsFormats, TheBudgetFieldTakesFiniteNumbersOnly) {
  using K = BudgetInput::Kind;
  const struct {
    const char* text;
    BudgetInput input;
  } cases[] = {{"150", {K::amount, 150}}, {"150,5", {K::amount, 150.5}}, {"150.5", {K::amount, 150.5}},
               {"", {K::none, 0}},        {"  ", {K::none, 0}},          {"0", {K::none, 0}},
               {"-3", {K::none, 0}},      {"inf", {K::invalid, 0}},      {"nan", {K::invalid, 0}},
               {"abc", {K::invalid, 0}},  {"1e999", {K::invalid, 0}}};
  for (const auto& c : cases) EXPECT_EQ(readBudget(c.text), c.input) << c.text;
}

TEST(CostsChart, BarsFillSixtyPercentOfTheirSlot) {
  const auto b = bars({{"2026-01", 0}, {"2026-02", 50}, {"2026-03", 100}}, QRectF(0, 0, 300, 180), 12);
  ASSERT_EQ(b.size(), 3);
  EXPECT_DOUBLE_EQ(b[1].bar.width(), 60);
  EXPECT_DOUBLE_EQ(b[1].bar.left(), 120);
  EXPECT_DOUBLE_EQ(b[0].bar.height(), 0);
  EXPECT_DOUBLE_EQ(b[1].bar.height() * 2, b[2].bar.height());
  EXPECT_DOUBLE_EQ(b[2].value.bottom(), b[2].bar.top() - 2);
  EXPECT_GE(b[2].value.top(), 0);
  EXPECT_EQ(b[2].labelText, "mars");
  EXPECT_EQ(b[2].valueText, QString::fromUtf8("100\u00A0€"));
  EXPECT_TRUE(bars({}, QRectF(0, 0, 300, 180), 12).isEmpty());
}

struct CostsFixture : ::testing::Test {
  OrvoHarness h;
  QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(0, 30), QTimeZone("Europe/Paris")).toUTC();
  void SetUp() override { h.orvo.serveSample(SampleStudio::make(now)); }
  // Half-way through the month, where the sample has runs and a split by model.
  void midMonth() {
    now = now.addDays(14);
    h.orvo.serveSample(SampleStudio::make(now));
  }
  OrvoServices services() {
    OrvoServices s = h.services();
    s.clock = [this] { return now; };
    return s;
  }
};

TEST_F(CostsFixture, TheWindowMovesOnTheFirstOfTheMonth) {
  CostsModel model(services(), Calendar::paris());
  await(model.load());
  EXPECT_EQ(model.months(), (QStringList{"2025-10", "2025-11", "2025-12", "2026-01", "2026-02", "2026-03"}));
  EXPECT_EQ(model.reports().size(), 6);
  EXPECT_FALSE(model.error());
  EXPECT_TRUE(model.loaded());
  QStringList slugs;
  for (const auto& f : model.families()) slugs << f.slug;
  EXPECT_FALSE(slugs.contains("creation"));
  // Dearest first, without the 0 € and identifier-less rows.
  EXPECT_EQ(model.projects().first().projectID, "p-tobrin");
  EXPECT_EQ(model.name(CostTarget::project("p-pellory")), "Pellory");
  EXPECT_EQ(model.name(CostTarget::family("nulle-part")), "nulle-part");
}

TEST_F(CostsFixture, FailuresAreNotShownAsData) {
  CostsModel model(services(), Calendar::paris());
  h.orvo.on("GET", "/api/v1/costs/by-project", FakeResponse::json(500, R"({"error":"base"})"));
  await(model.load());
  EXPECT_EQ(model.error(), QString::fromUtf8("Orvo a répondu 500 : base"));
  h.orvo.on("GET", "/api/v1/costs/by-project", FakeResponse::empty(404));
  await(model.load());
  EXPECT_EQ(model.error(), QString::fromUtf8("Orvo ne donne pas encore ses coûts."));
  h.noKey = true;
  await(model.load());
  EXPECT_EQ(model.error(), QString::fromUtf8("Clé Orvo introuvable (/home/x/.config/pesk/api_key)."));
  // Without a key the runs say why instead of loading for ever.
  model.setSelected(CostTarget::project("p-tobrin"));
  await(model.loadRuns());
  EXPECT_FALSE(model.runs());
  EXPECT_EQ(model.runsError(), QString::fromUtf8("Clé Orvo introuvable (/home/x/.config/pesk/api_key)."));
}

TEST_F(CostsFixture, AStaleSelectionIsDropped) {
  now = now.addDays(14);
  h.orvo.serveSample(SampleStudio::make(now));
  CostsModel model(services(), Calendar::paris());
  await(model.load());
  // The family's split by model answers late, after the project was selected.
  h.orvo.enqueue("GET", "/api/v1/costs/by-project",
                 FakeResponse::json(200, R"({"month":"2026-03","total":{"project_id":"","name":"T","tokens":{"total":0},"est_eur":0,"hours":0},)"
                                         R"("projects":[],"by_model":[{"model":"m","est_eur":3}]})").after(300));
  model.setSelected(CostTarget::family("outils"));
  auto family = model.loadRuns();
  model.setSelected(CostTarget::project("p-pellory"));
  await(model.loadRuns());
  await(std::move(family));
  ASSERT_TRUE(model.runs());
  ASSERT_FALSE(model.runs()->isEmpty());
  for (const RunCost& rc : *model.runs()) EXPECT_EQ(rc.run.projectID, "p-pellory");
  EXPECT_FALSE(model.models());  // the family's split was dropped
}

TEST_F(CostsFixture, TheLatestLoadWins) {
  // The first load reaches a slow Orvo that fails; the second one the sample.
  FakeOrvo slow;
  slow.on("GET", "/api/v1/costs/by-project", FakeResponse::json(500, R"({"error":"vieux"})").after(300));
  slow.on("GET", "/api/v1/families", FakeResponse::json(200, R"({"families":[]})").after(300));
  OrvoServices s = services();
  auto calls = std::make_shared<int>(0);
  FakeOrvo* fast = &h.orvo;
  s.client = [calls, &slow, fast] { return (*calls)++ == 0 ? slow.client() : fast->client(); };
  CostsModel model(s, Calendar::paris());
  auto stale = model.load();
  await(model.load());
  await(std::move(stale));
  EXPECT_FALSE(model.error());
  EXPECT_EQ(model.reports().size(), 6);
  EXPECT_FALSE(model.families().isEmpty());
}

TEST_F(CostsFixture, TheScreenAsksForTheFamilyAndKeepsTheBudget) {
  midMonth();
  CostsModel model(services(), Calendar::paris());
  CostsView view(&model);
  view.resize(1000, 760);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model.loaded(); }));
  auto* list = view.findChild<QListWidget*>("costs.list");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->width(), 260);
  QListWidgetItem* outils = rowNamed(list, "Outils");
  ASSERT_TRUE(outils);
  list->setCurrentItem(outils);
  ASSERT_TRUE(spinUntil([&] { return model.runs().has_value(); }));
  bool askedFamily = false;
  for (const auto& r : h.orvo.requestsTo("/api/v1/costs/by-project"))
    askedFamily |= r.queryItems().contains({"family", "outils"});
  EXPECT_TRUE(askedFamily);
  bool sorted = false;
  for (const auto& r : h.orvo.requestsTo("/api/v1/runs")) sorted |= r.queryItems().contains({"sort", "cost"});
  EXPECT_TRUE(sorted);
  ASSERT_TRUE(model.models());
  EXPECT_EQ(model.models()->first().name, "gpt-5-codex");
  // The split by model is the family's month, as its row in the list says.
  const auto family = model.current()->familyCost("outils");
  ASSERT_TRUE(family);
  double split = 0;
  for (const Ranked& r : *model.models()) split += r.value;
  EXPECT_NEAR(split, family->estEUR, 1e-9);
  QGroupBox* byModel = nullptr;
  for (QGroupBox* box : view.findChildren<QGroupBox*>())
    if (box->title() == QString::fromUtf8("Par modèle, ce mois-ci")) byModel = box;
  ASSERT_TRUE(byModel);
  auto* form = byModel->findChild<QFormLayout*>();
  ASSERT_TRUE(form);
  QStringList shown;
  for (int i = 0; i < form->rowCount(); ++i)
    for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole})
      shown << static_cast<QLabel*>(form->itemAt(i, role)->widget())->text();
  QStringList expected;
  for (const Ranked& r : *model.models()) expected << r.name << euro(r.value);
  EXPECT_EQ(shown, expected);

  auto* field = byName<QLineEdit>(&view, QString::fromUtf8("Budget (€)"));
  ASSERT_TRUE(field);
  QTest::keyClicks(field, "150");
  EXPECT_EQ(Budgets(h.services().defaults).budget(CostTarget::family("outils")), 150.0);
  EXPECT_TRUE(h.services().defaults.contains(QStringLiteral("costs.budgets")));
  QTest::keyClicks(field, "x");  // not a number: the stored budget stays
  EXPECT_EQ(Budgets(h.services().defaults).budget(CostTarget::family("outils")), 150.0);
  QTest::keyClick(field, Qt::Key_Backspace);
  view.resize(1000, 1240);
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.grab().save(snapshotPath("Costs.png")));
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(Budgets(h.services().defaults).budget(CostTarget::family("outils")), std::nullopt);
}

// A first budget the settings file cannot take: the line says so, though no budget is kept.
TEST_F(CostsFixture, AFirstBudgetThatCannotBeStoredIsTold) {
  QFile blocker(h.dir.filePath("a-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  OrvoServices s = services();
  s.defaults = Defaults::iniFile(h.dir.filePath("a-file/veldin.conf"));
  CostsModel model(s, Calendar::paris());
  CostsView view(&model);
  view.resize(1000, 760);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model.loaded(); }));
  auto* list = view.findChild<QListWidget*>("costs.list");
  ASSERT_TRUE(list);
  list->setCurrentItem(rowNamed(list, "Outils"));
  auto* field = byName<QLineEdit>(&view, QString::fromUtf8("Budget (€)"));
  ASSERT_TRUE(field);
  QTest::keyClicks(field, "150");
  auto* line = view.findChild<QLabel*>("costs.budgetLabel");
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->isVisibleTo(&view));
  EXPECT_EQ(line->text(), QString::fromUtf8("Les réglages n’ont pas pu être enregistrés (disque plein ou fichier protégé)."));
  EXPECT_FALSE(view.findChild<QWidget*>("costs.budgetBar")->isVisibleTo(&view));
}

TEST_F(CostsFixture, ABudgetTypedShowsItsIconAndTheListWarningAtOnce) {
  h.orvo.serveSample(SampleStudio::make(now));
  CostsModel model(services(), Calendar::paris());
  CostsView view(&model);
  view.resize(1000, 760);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model.loaded(); }));
  auto* list = view.findChild<QListWidget*>("costs.list");
  QListWidgetItem* outils = rowNamed(list, "Outils");
  ASSERT_TRUE(outils);
  list->setCurrentItem(outils);
  auto* field = byName<QLineEdit>(&view, QString::fromUtf8("Budget (€)"));
  ASSERT_TRUE(field);
  const auto warned = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows before the change
    auto* row = view.findChild<QWidget*>("costs.row.family:outils");
    return row && row->findChild<QLabel*>("costs.warning");
  };
  ASSERT_FALSE(warned());
  // A budget far below what was spent: past 80 %, the triangle in the detail and on the row.
  QTest::keyClicks(field, "0,01");
  auto* icon = view.findChild<QLabel*>("costs.budgetIcon");
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->isVisibleTo(&view));
  EXPECT_EQ(icon->property("icon").toString(), "exclamationmark.triangle.fill");
  EXPECT_FALSE(icon->pixmap().isNull());
  EXPECT_TRUE(warned());
  // A budget far above: the check mark, and the row's warning goes.
  field->selectAll();
  QTest::keyClicks(field, "1000000");
  EXPECT_EQ(icon->property("icon").toString(), "checkmark.circle");
  EXPECT_FALSE(warned());
  EXPECT_EQ(field->text(), "1000000");
  EXPECT_EQ(byName<QLineEdit>(&view, QString::fromUtf8("Budget (€)")), field);  // the detail stays as typed in
}

// By keyboard the list goes from family to family and on to the projects over the section
// headers, which are never chosen: the focus arriving chooses nothing, Down takes the first
// family, Up there stays.
TEST_F(CostsFixture, TheArrowKeysGoOverTheSectionHeaders) {
  midMonth();
  CostsModel model(services(), Calendar::paris());
  CostsView view(&model);
  view.resize(1000, 760);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model.loaded(); }));
  auto* list = view.findChild<QListWidget*>("costs.list");
  ASSERT_TRUE(list);
  QStringList rows;  // the rows that can be chosen, in order
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->flags() & Qt::ItemIsSelectable) rows << list->item(i)->data(Qt::AccessibleTextRole).toString();
  ASSERT_GE(rows.size(), 3);
  ASSERT_LT(list->count(), rows.size() + 3);  // and two headers
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  list->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list->hasFocus());
  EXPECT_FALSE(model.selected());  // the focus arriving chooses nothing
  const auto current = [&] {
    return list->currentItem() ? list->currentItem()->data(Qt::AccessibleTextRole).toString() : QString();
  };
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(current(), rows.first());
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(current(), rows.first());
  for (int i = 1; i < rows.size(); ++i) {
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(current(), rows.at(i));
  }
  for (int i = rows.size() - 2; i >= 0; --i) {
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(current(), rows.at(i));
  }
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(current(), rows.last());
  QTest::keyClick(list, Qt::Key_Home);
  EXPECT_EQ(current(), rows.first());
  ASSERT_TRUE(model.selected());
  EXPECT_EQ(model.selected()->key(), CostTarget::family(model.families().first().slug).key());
}

// Choosing a row and a reload both rebuild the list, which stays where the user scrolled it
// (and on the row chosen) in a window too short to show it whole.
TEST_F(CostsFixture, TheListKeepsItsScrollPositionWhenARowIsChosenAndOnAReload) {
  midMonth();
  CostsModel model(services(), Calendar::paris());
  CostsView view(&model);
  view.resize(1000, 260);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ASSERT_TRUE(spinUntil([&] { return model.loaded(); }));
  auto* list = view.findChild<QListWidget*>("costs.list");
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 1);
  list->setFocus(Qt::TabFocusReason);
  QTest::keyClick(list, Qt::Key_End);
  ASSERT_TRUE(list->currentItem());
  const QString last = list->currentItem()->data(Qt::AccessibleTextRole).toString();
  const int top = bar->value();
  ASSERT_EQ(top, bar->maximum());
  // Up over the rows in view scrolls nothing.
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_TRUE(list->currentItem());
    ASSERT_GT(list->currentRow(), top);
    EXPECT_EQ(bar->value(), top);
  }
  EXPECT_NE(list->currentItem()->data(Qt::AccessibleTextRole).toString(), last);

  // On the last row, a wheel notch up (which leaves it out of view), then a reload.
  QTest::keyClick(list, Qt::Key_End);
  ASSERT_EQ(bar->value(), bar->maximum());
  const QPoint at = list->viewport()->rect().center();
  QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(list->viewport(), &wheel);
  const int scrolled = bar->value();
  ASSERT_LT(scrolled, bar->maximum());
  const QString chosen = list->currentItem()->data(Qt::AccessibleTextRole).toString();
  await(model.load());
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), scrolled);
  ASSERT_TRUE(list->currentItem());
  EXPECT_EQ(list->currentItem()->data(Qt::AccessibleTextRole).toString(), chosen);
}

TEST_F(CostsFixture, AReloadKeepsTheKeyboardFocusOnTheSameControlEvenThroughAnError) {
  midMonth();
  CostsModel model(services(), Calendar::paris());
  CostsView view(&model);
  view.resize(1000, 760);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  WAIT_TRUE(model.loaded(), 15000);
  auto* list = view.findChild<QListWidget*>("costs.list");
  list->setCurrentItem(rowNamed(list, "Outils"));
  WAIT_TRUE(model.runs().has_value(), 15000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto focusedName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };

  // A run's line, rebuilt by each load.
  QPointer<QPushButton> run;
  for (QPushButton* b : view.findChildren<QPushButton*>())
    if (b->objectName().startsWith("costs.run.") && !run) run = b;
  ASSERT_TRUE(run);
  const QString name = run->objectName();
  // A line made by the last load shows on a later turn: only then can it take the focus.
  WAIT_TRUE(run && run->isVisible(), 15000);
  run->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(focusedName().toStdString(), name.toStdString());
  await(model.load());
  await(model.loadRuns());
  WAIT_EQ(focusedName().toStdString(), name.toStdString(), 15000);
  EXPECT_NE(QApplication::focusWidget(), run.data());

  // The budget field, through a load that fails (the page gives way to the error) and the next
  // one that brings the detail back.
  auto* field = view.findChild<QLineEdit*>("costs.budget");
  field->setFocus(Qt::TabFocusReason);
  h.noKey = true;
  await(model.load());
  ASSERT_TRUE(model.error());
  EXPECT_TRUE(view.findChild<QWidget*>("costs.placeholder"));
  h.noKey = false;
  await(model.load());
  ASSERT_FALSE(model.error());
  WAIT_EQ(focusedName().toStdString(), "costs.budget", 15000);
}

}  // namespace
