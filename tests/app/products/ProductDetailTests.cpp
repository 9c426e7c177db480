/*
 * Tests the product page from its texts and cost sums, through loading and editing, to its place
 * inside the products screen. The fixture loads one model from a fake Orvo server before each
 * test, and pages opened on it then fetch their own detail and runs. Tests spin the event loop
 * until a page's state settles, then read its widgets by section title or object name. Family
 * changes, documentation requests and sandbox links go through the shared model, so a reload or a
 * request made there also changes pages that are already open. Pages keep pointers to the model
 * and the time keeper and must be destroyed before them.
 */
#include "ProductsTestSupport.h"
#include "../hub/HubTestSupport.h"

#include "app/Framed.h"

#include "app/products/ProductDetailView.h"
#include "app/products/ProductsView.h"
#include "app/products/TessaretSection.h"
#include "app/widgets/Look.h"
#include "kit/Appearance.h"
#include "app/services/TimeKeeper.h"
#include "core/base/Fr.h"
#include "kit/Snapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QShowEvent>
#include <QSignalSpy>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

// An id the model does not list gives a default Project, not a failure, so a mistyped id shows up
// only in later checks. The result is a copy and stays usable after the model reloads.
Project projectOf(const ProductsModel& model, const QString& id) {
  for (const Project& p : model.projects())
    if (p.id == id) return p;
  return {};
}

// The texts of the labels inside the named section, in order.
QStringList textsIn(QWidget* root, const QString& section) {
  QStringList out;
  for (auto* box : root->findChildren<QGroupBox*>()) {
    if (box->title() != section) continue;
    // isHidden() looks at the label's own state, not at its parents', so a section can be read
    // even while the page around it is not on screen. Labels the page has hidden are left out.
    for (auto* label : box->findChildren<QLabel*>())
      if (!label->isHidden()) out << label->text();
  }
  return out;
}

// Hidden sections are found too, which lets tests check isHidden() on them; null means that the
// page has no section of that title at all.
QGroupBox* sectionOf(QWidget* root, const QString& title) {
  for (auto* box : root->findChildren<QGroupBox*>())
    if (box->title() == title) return box;
  return nullptr;
}

struct DetailFixture : ::testing::Test {
  // Member order matters: the model is built from the harness, so the harness comes first and is
  // destroyed last.
  ProductsHarness h;
  std::unique_ptr<ProductsModel> model = h.model();
  TimeKeeper keeper{TimeKeeper::Services{}};

  // Projects and costs are in place before any page opens, so what a page takes from the model
  // needs no waiting.
  void SetUp() override { await(model->load()); }

  std::unique_ptr<ProductDetailView> open(const QString& id) {
    ProductDetailView::Services s;
    s.keeper = &keeper;
    // A label stands in for the documentation screen; its text carries the project id, which shows
    // for which product the page asked.
    s.docs = [](const Project& p, QWidget* parent) -> QWidget* {
      auto* label = new QLabel(QStringLiteral("docs of ") + p.id, parent);
      label->setObjectName(QStringLiteral("docs"));
      return label;
    };
    // The caller owns the page and decides when it closes; the time keeper test relies on that.
    auto page = std::make_unique<ProductDetailView>(projectOf(*model, id), model.get(), s);
    page->resize(640, 900);
    page->show();
    return page;
  }
  void waitLoaded(ProductDetailView& page) {
    // Not loading is not enough by itself: the load must also have left either the automation runs
    // or an error.
    ASSERT_TRUE(spinUntil([&] { return !page.loading() && (page.automationRuns() || page.error()); }));
  }
  int patchesTo(const QString& id) const {
    int n = 0;
    // The page's own GET uses the same path, so only the PATCH requests are counted.
    for (const auto& r : h.orvo.requestsTo("/api/v1/projects/" + id))
      if (r.method == "PATCH") ++n;
    return n;
  }
};

}  // namespace

TEST(ProductDetail, Texts) {
  EXPECT_EQ(ProductDetail::monthName("2026-03"), "mars 2026");
  // Anything that is not a real month is shown as it came: month 13 and the bare word "mars" both
  // pass through unchanged.
  EXPECT_EQ(ProductDetail::monthName("2026-13"), "2026-13");
  EXPECT_EQ(ProductDetail::monthName("mars"), "mars");
  EXPECT_EQ(ProductDetail::costTitle(std::nullopt), QString::fromUtf8("Coût du mois"));
  CostReport odd;
  odd.month = "T1-2026";
  EXPECT_EQ(ProductDetail::costTitle(odd), QString::fromUtf8("Coût de T1-2026"));
  // No report at all means the cost is unavailable; a report without this product means nothing
  // was spent. The two must not share a sentence.
  EXPECT_EQ(ProductDetail::noCost(std::nullopt), QString::fromUtf8("Coût indisponible pour l’instant."));
  EXPECT_EQ(ProductDetail::noCost(odd), QString::fromUtf8("Rien de dépensé ce mois-ci."));
  // 2.25 is an exact tie in binary and comes out as 2,2, not 2,3. Whole hours lose their decimal.
  EXPECT_EQ(ProductDetail::hours(2.25), "2,2 h");
  EXPECT_EQ(ProductDetail::hours(3), "3 h");
  EXPECT_EQ(ProductDetail::hours(0.5), "0,5 h");

  Mission empty;
  empty.status = "in_progress";
  EXPECT_EQ(ProductDetail::missionValue(empty), statusLabel("in_progress") + QString::fromUtf8(" · 0/0"));
  Mission two = empty;
  // Only the exact spelling "completed" counts as done, so "Completed" is left out and the result
  // is 1/3, not 2/3.
  two.subtasks = {Subtask{.status = "completed"}, Subtask{.status = "Completed"}, Subtask{.status = "pending"}};
  EXPECT_EQ(ProductDetail::missionValue(two), statusLabel("in_progress") + QString::fromUtf8(" · 1/3"));

  Project automatic;
  automatic.family = "jeux";
  automatic.familyName = "Jeux";
  automatic.familySource = "auto";
  EXPECT_EQ(ProductDetail::automaticChoice(automatic), "Automatique (Jeux)");
  // The project does have the family "jeux", but it came from the automatic rule, so no family
  // counts as chosen.
  EXPECT_EQ(ProductDetail::familySelection(automatic), std::nullopt);
  automatic.familyName.reset();
  EXPECT_EQ(ProductDetail::automaticChoice(automatic), "Automatique (?)");
  // Copied after the name was cleared, yet no "?" is expected: with an override the automatic
  // entry carries no name.
  Project forced = automatic;
  forced.familySource = "override";
  EXPECT_EQ(ProductDetail::automaticChoice(forced), "Automatique");
  EXPECT_EQ(ProductDetail::familySelection(forced), std::optional<QString>("jeux"));
}

TEST_F(DetailFixture, AMasterRollsUpItsSubProjectsCostsAndASubProjectShowsItsOwn) {
  const std::optional<ProjectCost> atelier = ProductDetail::cost(model->costs(), "p-atelier", model->projects());
  ASSERT_TRUE(atelier);
  // The three terms are Atelier's own tokens and those of its sub-projects, 1'118'000 in all; the
  // 910'000 is Tobrin's share, checked alone further down.
  EXPECT_EQ(atelier->tokens.total, 120'000 + 910'000 + 88'000);
  // The sums of decimal fractions are not exact in binary, hence a tolerance instead of equality.
  EXPECT_NEAR(atelier->estEUR, 3.2 + 24.6 + 2.4, 1e-9);
  EXPECT_NEAR(atelier->hours, 1.5 + 6.0 + 0.5, 1e-9);
  auto page = open("p-atelier");
  waitLoaded(*page);
  const QStringList rows = textsIn(page.get(), QString::fromUtf8("Coût de mars 2026"));
  // The section shows the same rolled-up totals: 3.2 + 24.6 + 2.4 = 30.2 euros and 1.5 + 6.0 + 0.5
  // = 8 hours.
  EXPECT_EQ(rows, (QStringList{"Estimation", ProductDetail::euros(30.2), "Jetons", Fr::compact(1'118'000),
                               "Temps humain", "8 h"}));

  const std::optional<ProjectCost> tobrin = ProductDetail::cost(model->costs(), "p-tobrin", model->projects());
  ASSERT_TRUE(tobrin);
  EXPECT_EQ(tobrin->tokens.total, 910'000);
  // A product the report does not mention has no cost, which is not a cost of zero; its page turns
  // that into a sentence.
  EXPECT_EQ(ProductDetail::cost(model->costs(), "p-zarni", model->projects()), std::nullopt);
  auto zarni = open("p-zarni");
  // Read without waiting for the page's load, since costs come from the model that SetUp already
  // loaded.
  EXPECT_EQ(textsIn(zarni.get(), QString::fromUtf8("Coût de mars 2026")),
            QStringList{QString::fromUtf8("Rien de dépensé ce mois-ci.")});
}

TEST_F(DetailFixture, MissionsAndRunsLoadInOrderAndARunRowOpensTheRun) {
  auto page = open("p-tobrin");
  waitLoaded(*page);
  ASSERT_TRUE(page->detail());
  EXPECT_FALSE(page->error());
  // The header: health, progress, description.
  EXPECT_EQ(page->findChild<QLabel*>("progress")->text(), QString::fromUtf8("5/8 tâches faites"));
  EXPECT_EQ(page->findChild<QLabel*>("description")->text(), "Les notifications du studio");

  QStringList mission = textsIn(page.get(), "Missions");
  ASSERT_FALSE(mission.isEmpty());
  EXPECT_TRUE(mission[0].contains(QString::fromUtf8(" · ")));

  // A mission's status sits level with its title; opened, the line looks as it did closed.
  page->resize(720, 900);
  // Lets the layout place the widgets at the new size before their geometry is read.
  QCoreApplication::processEvents();
  auto* head = page->findChild<QToolButton*>("mission");
  auto* value = page->findChild<QLabel*>("mission.value");
  ASSERT_TRUE(head && value);
  // geometry() is relative to the parent, so this holds as a measure only while button and label
  // share one. The pixel of tolerance absorbs the rounding of center().
  EXPECT_LE(std::abs(head->geometry().center().y() - value->geometry().center().y()), 1);
  // The arrow alone tells open from closed. A checkable button would stay pressed after the click
  // and change the look of the line.
  EXPECT_FALSE(head->isCheckable());
  head->click();
  EXPECT_EQ(head->arrowType(), Qt::DownArrow);
  EXPECT_FALSE(head->isDown() || head->isChecked());

  QGroupBox* latest = sectionOf(page.get(), QString::fromUtf8("Dernières exécutions"));
  QStringList ids;
  for (auto* row : latest->findChildren<RunRow*>()) ids << row->run().runID;
  EXPECT_EQ(ids, (QStringList{"run-101", "run-104", "run-108"}));
  // Only the automation rows name their task.
  EXPECT_EQ(latest->findChildren<QLabel*>("run.task").size(), 0);
  QGroupBox* automation = sectionOf(page.get(), QString::fromUtf8("Runs des automatismes"));
  EXPECT_FALSE(automation->isHidden());
  EXPECT_EQ(automation->findChildren<QLabel*>("run.task").size(), 3);

  RunRow* first = latest->findChildren<RunRow*>()[0];
  EXPECT_EQ(first->toolTip(), "Voir le run");
  // Clicks 3 pixels from the right edge, away from the start of the row's texts: the whole line
  // has to react.
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 3, first->height() / 2));
  // The harness records each run that is opened; exactly one entry also rules out a double
  // opening.
  EXPECT_EQ(*h.opened, QStringList{"run-101"});
  // Switching tabs does not load again.
  const int asked = int(h.orvo.requestsTo("/api/v1/projects/p-tobrin").size());
  page->setTab(ProductDetail::Tab::docs);
  page->setTab(ProductDetail::Tab::follow);
  // Gives a load wrongly started by the tab switch a chance to be sent before the requests are
  // counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(int(h.orvo.requestsTo("/api/v1/projects/p-tobrin").size()), asked);
}

TEST_F(DetailFixture, AReloadKeepsTheKeyboardFocusOnTheSameControlAndTheOpenMissions) {
  auto page = open("p-tobrin");
  QApplication::setActiveWindow(page.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  waitLoaded(*page);
  // Widgets replaced by the load may still wait for deleteLater, and findChildren would return
  // them beside the new ones; they are removed first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // All the run rows share one object name, so the accessible name, which holds the run id, tells
  // them apart: "run run-101".
  auto focused = [] {
    QWidget* w = QApplication::focusWidget();
    return w ? (w->objectName() + " " + w->accessibleName()).toStdString() : std::string();
  };
  // Tab from one run's line to the next one frames it, and it alone.
  QList<RunRow*> rows = sectionOf(page.get(), QString::fromUtf8("Dernières exécutions"))->findChildren<RunRow*>();
  ASSERT_GE(rows.size(), 2);
  // Lines the last load made show on a later turn: only then do they take the focus.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows[0]->isVisible() && rows[1]->isVisible(); }, 15000));
  rows[0]->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(focused(), "run " + rows[0]->run().runID.toStdString());
  QTest::keyClick(rows[0], Qt::Key_Tab);
  ASSERT_EQ(focused(), "run " + rows[1]->run().runID.toStdString());
  EXPECT_GT(framed(rows[1]), 0);
  EXPECT_EQ(framed(rows[0]), 0);
  auto* head = page->findChild<QToolButton*>("mission");
  ASSERT_TRUE(head);
  const QString mission = head->accessibleName();
  // Opens the mission before the reload, so that the rebuilt line has a state to restore.
  head->click();

  // The page comes back into view and loads again: the missions and the runs are rebuilt.
  const QPointer<RunRow> old = rows[1];
  // The id is copied out now because the reload may delete the row; the QPointer then turns null
  // instead of dangling.
  const std::string id = old->run().runID.toStdString();
  // Created before the show event, so that the end of the load cannot be missed.
  QSignalSpy ended(page.get(), &ProductDetailView::loadEnded);
  QShowEvent shown;
  // A show event is sent without hiding the page, so the focus is not lost on the way and only the
  // reload can move it.
  QApplication::sendEvent(page.get(), &shown);
  ASSERT_TRUE(spinUntil([&] { return ended.count() == 1; }));
  // Waits instead of checking once, since new rows take the focus only when they have become
  // visible.
  WAIT_EQ(focused(), "run " + id, 15000);
  // The focus must sit on another object than before: it was carried over to the rebuilt row.
  EXPECT_NE(QApplication::focusWidget(), old.data());
  QToolButton* again = nullptr;
  // The old button may still be among the children, so it is excluded by address. The match goes
  // by accessible name because the buttons share one object name.
  for (auto* b : page->findChildren<QToolButton*>("mission"))
    if (b->accessibleName() == mission && b != head) again = b;
  ASSERT_TRUE(again);
  EXPECT_EQ(again->arrowType(), Qt::DownArrow);  // still open

  // The family picker, rebuilt when the projects load again.
  auto atelier = open("p-atelier");
  QApplication::setActiveWindow(atelier.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(atelier.get()));
  waitLoaded(*atelier);
  auto* picker = atelier->findChild<QComboBox*>("products.detail.family");
  ASSERT_TRUE(picker);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isVisible(); }, 15000));
  picker->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(focused(), "products.detail.family Famille");
  // The model alone is reloaded here, not the page; the open page follows it, and the picker must
  // hold the focus again.
  await(model->load());
  WAIT_EQ(focused(), "products.detail.family Famille", 15000);
}

TEST_F(DetailFixture, RunRowsMarkFailuresAndCutLongErrors) {
  // An empty error gives no error label at all, not an empty line.
  veldin::Run timeout{.runID = "r1", .taskID = "t", .status = "timeout", .startedAt = h.now, .error = ""};
  RunRow row(timeout, true);
  EXPECT_EQ(row.findChildren<QLabel*>("run.error").size(), 0);
  EXPECT_EQ(row.findChild<QLabel*>("run.status")->text(), statusLabel("timeout"));
  EXPECT_EQ(row.findChild<QLabel*>("run.task")->text(), "t");
  veldin::Run failed = timeout;
  // 200 times 6 characters makes 1200, far more than two lines of a row 420 wide can hold.
  failed.error = QString("ligne ").repeated(200);
  RunRow cut(failed, false);
  EXPECT_EQ(cut.findChildren<QLabel*>("run.task").size(), 0);
  // Two lines of the error at most, the second ending with "…"; the whole error in the tooltip.
  cut.resize(420, cut.heightForWidth(420));
  // The cut depends on the real width, so the row is sized and shown and the events are handled
  // before the text is read.
  cut.show();
  QCoreApplication::processEvents();
  QLabel* error = cut.findChild<QLabel*>("run.error");
  ASSERT_TRUE(error);
  // The row breaks the text itself with a newline, which is why the label's text can be split and
  // counted.
  const QStringList lines = error->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
  // Each line is measured with the label's own font: one that was too wide would be clipped or
  // wrapped into a third.
  for (const QString& line : lines) EXPECT_LE(error->fontMetrics().horizontalAdvance(line), error->contentsRect().width());
  // One line spacing plus one font height is the room two lines need; a smaller label would cut
  // the second one.
  EXPECT_GE(error->height(), error->fontMetrics().lineSpacing() + error->fontMetrics().height());
  EXPECT_EQ(error->toolTip(), failed.error);
  // A short error stays whole, on its line.
  failed.error = "Échec du build";
  RunRow whole(failed, false);
  whole.resize(420, whole.heightForWidth(420));
  whole.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(whole.findChild<QLabel*>("run.error")->text(), "Échec du build");
  // The tooltip is there only when something was cut.
  EXPECT_TRUE(whole.findChild<QLabel*>("run.error")->toolTip().isEmpty());
}

TEST_F(DetailFixture, LoadFailuresTable) {
  struct Case {
    const char* name;
    std::function<void(ProductsHarness&)> script;
    bool detail;
    bool error;
    bool automation;
    QString latest;  // null: the error's sentence
  };
  const QString runsPath = "/api/v1/projects/p-pellory/runs";
  // The three flags say, in order, whether the detail, an error and the automation runs are
  // present once the load has ended.
  const QList<Case> cases = {
      {"no key", [](ProductsHarness& h) { h.noKey = true; }, false, true, false, QString::fromUtf8("…")},
      {"detail fails",
       [](ProductsHarness& h) {
         h.orvo.on("GET", "/api/v1/projects/p-pellory", FakeResponse::json(500, R"({"error":"panne"})"));
       },
       false, true, false, QString::fromUtf8("…")},
      {"runs fail",
       [](ProductsHarness& h) { h.orvo.on("GET", "/api/v1/runs", FakeResponse::json(500, R"({"error":"panne"})")); },
       // The failure's sentence where the runs would be, not a false "none".
       true, true, false, QString()},
      {"automation runs unknown",
       [runsPath](ProductsHarness& h) {
         // The recent runs succeed with an empty list and only the product's own runs route fails.
         // The page then reports no error, and the automation runs stay unknown.
         h.orvo.on("GET", "/api/v1/runs", FakeResponse::json(200, R"({"runs":[]})"));
         h.orvo.on("GET", runsPath, FakeResponse::json(500, R"({"error":"panne"})"));
       },
       true, false, false, QString::fromUtf8("Aucune exécution récente.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides the fixture's harness and model on purpose of scope: each case scripts a fresh server,
    // so one case's failures do not reach the next.
    ProductsHarness h;
    auto model = h.model();
    await(model->load());
    const Project pellory = projectOf(*model, "p-pellory");
    // Scripted only after the model has loaded, so the failure meets the page's requests while
    // projects and costs are already known.
    c.script(h);
    ProductDetailView page(pellory, model.get());
    page.show();
    ASSERT_TRUE(spinUntil([&] { return !page.loading() && (page.error() || page.detail()); }));
    if (!c.error) {
      ASSERT_TRUE(spinUntil([&] { return !page.loading(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(page.detail().has_value(), c.detail);
    EXPECT_EQ(page.error().has_value(), c.error);
    EXPECT_EQ(page.automationRuns().has_value(), c.automation);
    // Hidden in every case of the table, also when only the automation runs failed: unknown runs
    // are not announced as none.
    EXPECT_TRUE(sectionOf(&page, QString::fromUtf8("Runs des automatismes"))->isHidden());
    // A null latest stands for the page's own error; the "?" keeps a missing error a failed
    // comparison instead of an access to an empty optional.
    EXPECT_EQ(textsIn(&page, QString::fromUtf8("Dernières exécutions")),
              QStringList{c.latest.isNull() ? page.error().value_or("?") : c.latest});
    if (!c.detail) {
      // Without the detail, the sentence appears under the missions while the runs section shows
      // only "…", so the error is not repeated there.
      EXPECT_EQ(textsIn(&page, "Missions"), QStringList{*page.error()});
    }
    // The model's own facts still show.
    EXPECT_FALSE(textsIn(&page, QString::fromUtf8("Coût de mars 2026")).isEmpty());
  }
}

TEST_F(DetailFixture, FamilyPickerFollowsTheMasterRule) {
  auto atelier = open("p-atelier");  // forced to "outils"
  QComboBox* picker = atelier->familyPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->itemText(0), "Automatique");
  EXPECT_EQ(picker->currentData().toString(), "outils");
  QStringList slugs;
  // The automatic entry carries no data, so isValid() skips it and only real family slugs are
  // collected.
  for (int i = 0; i < picker->count(); ++i)
    if (picker->itemData(i).isValid()) slugs << picker->itemData(i).toString();
  EXPECT_EQ(slugs, (QStringList{"outils", "jeux"}));  // never the creative family

  auto pellory = open("p-pellory");  // automatic rule
  ASSERT_TRUE(pellory->familyPicker());
  // Index 0 is the automatic entry. It names the family the rule gives, unlike for Atelier, whose
  // family is forced.
  EXPECT_EQ(pellory->familyPicker()->currentIndex(), 0);
  EXPECT_EQ(pellory->familyPicker()->itemText(0), "Automatique (Jeux)");

  auto tobrin = open("p-tobrin");  // its master is loaded
  EXPECT_EQ(tobrin->familyPicker(), nullptr);
  EXPECT_EQ(textsIn(tobrin.get(), "Famille"),
            (QStringList{"Famille", "Outils", QString::fromUtf8("Un sous-projet suit son projet maître.")}));

  // A sub-project whose master is not listed counts as a master.
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, h.projects([](QJsonObject o) {
    return o["id"] == "p-atelier" ? QJsonObject{} : o;
  })));
  // The page stays open across this reload and gains its picker without being opened again.
  await(model->load());
  EXPECT_NE(tobrin->familyPicker(), nullptr);
}

TEST_F(DetailFixture, OneChoiceSendsOnePatchThenReloadsTheProducts) {
  auto page = open("p-pellory");
  waitLoaded(*page);
  QComboBox* picker = page->familyPicker();
  const int outils = picker->findData("outils");
  // A change made by the program is not a choice.
  picker->setCurrentIndex(outils);
  // setCurrentIndex() does not emit activated(), which Qt keeps for the user's own choices.
  // Reacting to currentIndexChanged() instead would send a PATCH whenever the page refills the
  // picker.
  picker->setCurrentIndex(0);
  EXPECT_EQ(patchesTo("p-pellory"), 0);

  const int loads = model->loads();
  // Emitting the signal plays the user's choice without moving the index, which is 0 from the line
  // above.
  emit picker->activated(outils);
  // Until the reload the picker shows the loaded family.
  EXPECT_EQ(picker->currentIndex(), 0);
  // The count is compared as well as loading(), which may still be false before the reload begins.
  ASSERT_TRUE(spinUntil([&] { return model->loads() > loads && !model->loading(); }));
  ASSERT_EQ(patchesTo("p-pellory"), 1);
  for (const auto& r : h.orvo.requestsTo("/api/v1/projects/p-pellory"))
    if (r.method == "PATCH") {
      EXPECT_EQ(r.body, R"({"family":"outils"})");
    }
  EXPECT_FALSE(page->familyError());

  // Back to the automatic family: "family": null.
  emit page->familyPicker()->activated(0);
  // The count adds up over the test: the first PATCH chose "outils", the second clears the choice.
  // The picker was fetched again for it because a reload may have rebuilt it.
  ASSERT_TRUE(spinUntil([&] { return patchesTo("p-pellory") == 2 && !model->loading(); }));
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects/p-pellory").last().body.contains("null"), true);
}

TEST_F(DetailFixture, AFailedFamilyChangeShowsTheSentenceAndDoesNotReload) {
  // Only the PATCH fails, so the page's own requests still succeed and the sentence can come only
  // from the family change.
  h.orvo.on("PATCH", "/api/v1/projects/p-pellory", FakeResponse::json(500, R"({"error":"refusé"})"));
  auto page = open("p-pellory");
  const int loads = model->loads();
  emit page->familyPicker()->activated(page->familyPicker()->findData("jeux"));
  ASSERT_TRUE(spinUntil([&] { return page->familyError().has_value(); }));
  EXPECT_TRUE(page->familyError()->startsWith(QString::fromUtf8("Ça n’a pas marché : ")));
  QLabel* line = page->findChild<QLabel*>("familyError");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text(), *page->familyError());
  // A reload started by mistake gets a turn of the event loop to show before the counts are
  // compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(model->loads(), loads);
}

TEST_F(DetailFixture, TheTimeKeeperCreditsTheLatestPage) {
  auto a = open("p-atelier");
  EXPECT_EQ(keeper.openProject(), std::optional<QString>("p-atelier"));
  // The page opened last takes over the credit although the first one is still open.
  auto b = open("p-pellory");
  EXPECT_EQ(keeper.openProject(), std::optional<QString>("p-pellory"));
  // Closing the older page must not clear the newer one's claim; only closing the credited page,
  // below, leaves no project.
  a.reset();
  EXPECT_EQ(keeper.openProject(), std::optional<QString>("p-pellory"));
  b.reset();
  EXPECT_EQ(keeper.openProject(), std::nullopt);
}

TEST_F(DetailFixture, ADocumentationRequestForThisProductOpensTheTab) {
  auto page = open("p-pellory");
  // A request for another product is neither acted on nor used up: it stays in the model for the
  // page it concerns.
  model->setDocs(QString("p-atelier"));
  EXPECT_EQ(page->tab(), ProductDetail::Tab::follow);
  EXPECT_EQ(model->docs(), std::optional<QString>("p-atelier"));
  model->setDocs(QString("p-pellory"));
  EXPECT_EQ(page->tab(), ProductDetail::Tab::docs);
  // The page that takes a request clears it, so the request is served once.
  EXPECT_EQ(model->docs(), std::nullopt);
  auto* docs = page->findChild<QLabel*>("docs");
  ASSERT_TRUE(docs);
  EXPECT_EQ(docs->text(), "docs of p-pellory");
  // A request already waiting when the page appears is taken too.
  model->setDocs(QString("p-atelier"));
  // This time the request is set before its page exists, so the page has to look for it on opening
  // and not only listen for changes.
  auto atelier = open("p-atelier");
  EXPECT_EQ(atelier->tab(), ProductDetail::Tab::docs);
}

TEST_F(DetailFixture, SandboxProjectOffersTheLinkSheet) {
  auto page = open("p-essais");
  QGroupBox* sandbox = sectionOf(page.get(), QString::fromUtf8("Bac à sable"));
  ASSERT_TRUE(sandbox);
  EXPECT_FALSE(sandbox->isHidden());
  page->findChild<QPushButton*>("products.detail.link")->click();
  // The button only records in the model which project is being linked; that record is what is
  // checked.
  ASSERT_TRUE(model->linking());
  EXPECT_EQ(model->linking()->id, "p-essais");
  auto atelier = open("p-atelier");
  // The section exists on Atelier's page as well, merely hidden, so sectionOf() does not return
  // null here.
  EXPECT_TRUE(sectionOf(atelier.get(), QString::fromUtf8("Bac à sable"))->isHidden());
}

TEST_F(DetailFixture, PushedFromTheProductsScreen) {
  ProductsView view(model.get());
  view.resize(700, 600);
  view.show();
  model->setPath({projectOf(*model, "p-atelier")});
  // No event loop turn is needed: setting the path on the model creates the detail page at once.
  ASSERT_TRUE(view.detail());
  EXPECT_EQ(view.detail()->project().id, "p-atelier");
}

TEST_F(DetailFixture, Snapshots) {
  ProductsView view(model.get());
  view.setMinimumHeight(1050);
  view.show();
  model->setPath({projectOf(*model, "p-tobrin")});
  ASSERT_TRUE(spinUntil([&] { return view.detail() && view.detail()->automationRuns(); }));
  // The first mission is opened so that the pictures show an unfolded one; without any mission
  // they are still taken.
  if (auto* first = view.detail()->findChild<QToolButton*>("mission")) first->click();
  QCoreApplication::processEvents();
  qim::writeSnapshot(&view, 720, false, snapshotPath("ProductDetail.png"));
  qim::writeSnapshot(&view, 720, true, snapshotPath("ProductDetail-dark.png"));
}

// With the hub signed in: the section's version, topics and links, and its pictures.
TEST_F(DetailFixture, SnapshotsWithTheHubSignedIn) {
  // The hub and then the session are declared before the view that uses them, so they are
  // destroyed after it.
  FakeHub hub;
  serveSampleHub(hub);
  auto session = signedInSession(hub, h);
  ProductDetailView::Services pages;
  pages.keeper = &keeper;
  pages.hub = reportServices(hub, h, session.get());
  ProductsView view(model.get(), pages);
  view.setMinimumHeight(1000);
  view.show();
  model->setPath({projectOf(*model, "p-pellory")});
  // The hub's topics arrive by a load of their own, so they are awaited beside the automation runs
  // before the section is read.
  ASSERT_TRUE(spinUntil([&] {
    return view.detail() && view.detail()->automationRuns() && view.detail()->hubSection() &&
           view.detail()->hubSection()->topics().size() == 5;
  }));
  TessaretSection* section = view.detail()->hubSection();
  EXPECT_EQ(section->findChild<QLabel*>("hub.version")->text(), "0.8.0 du 2026-02-27");
  QStringList statuses;
  for (auto* l : section->findChildren<QLabel*>("hub.topic.status")) statuses << l->text();
  EXPECT_EQ(statuses, (QStringList{"Nouveau", QString::fromUtf8("Confirmé"), "En cours", QString::fromUtf8("Infos demandées"), "Nouveau"}));
  // The download and documentation pages read as links, in the look's link colour, light and dark.
  for (bool dark : {false, true}) {
    qim::applyAppearance(&view, qim::Appearance::forDark(dark));
    QCoreApplication::processEvents();
    QStringList links;
    for (auto* b : section->findChildren<QPushButton*>()) {
      // Other buttons of the section are skipped, since only these two have to read as links.
      if (b->text() != "Documentation" && b->text() != "Page de téléchargement") continue;
      links << b->text();
      EXPECT_EQ(b->palette().color(QPalette::ButtonText), Look::forDark(dark).link) << b->text().toStdString();
    }
    // Without this count, a renamed button would leave the loop with nothing to check and the test
    // would still pass.
    EXPECT_EQ(links.size(), 2) << links.join(", ").toStdString();
    // If both colours were equal, the check above could not tell a link from a button in the
    // primary colour.
    EXPECT_NE(Look::forDark(dark).link, Look::forDark(dark).primary);
  }
  // The loop ends in the dark look, so the light one is put back before the pictures are taken.
  qim::applyAppearance(&view, qim::Appearance::light());
  QCoreApplication::processEvents();
  qim::writeSnapshot(&view, 720, false, snapshotPath("ProductDetail-hub.png"));
  qim::writeSnapshot(&view, 720, true, snapshotPath("ProductDetail-hub-dark.png"));
}

}  // namespace veldin::test
