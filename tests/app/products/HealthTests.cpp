/*
 * Checks the health screen in three layers: the cell texts worked out from plain values, the model
 * that builds rows from a fake Orvo server, and the widget that shows them. HealthHarness extends
 * the shared products harness with a temporary folder of app sources and a bug list that each test
 * sets. Model tests await load() directly, while view tests let show() start it and spin the event
 * loop until rows arrive. The model reads the bug list through a pointer into the harness, so the
 * harness has to outlive the model.
 */
#include "ProductsTestSupport.h"

#include "app/products/HealthModel.h"
#include "app/products/HealthView.h"
#include "kit/Snapshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

TEST(HealthCells, Bugs) {
  struct Case {
    std::optional<int> open, severe;
    QString text;
  };
  // Unknown and zero are kept apart: no count gives a dash, a count of 0 gives "aucun". The severe
  // part disappears at 0, so {4, 0} is just "4", and "grave" takes its s from 2 on.
  const QList<Case> cases{{5, 2, "5 dont 2 graves"}, {3, 1, "3 dont 1 grave"}, {4, 0, "4"},
                          {0, 0, "aucun"}, {std::nullopt, std::nullopt, "—"}};
  for (const Case& c : cases) {
    AppHealth app;
    app.openBugs = c.open;
    app.severeBugs = c.severe;
    EXPECT_EQ(HealthCells::bugs(app), c.text);
  }
}

TEST(HealthCells, TestsAlertsAndKit) {
  AppHealth app;
  app.version = "1.2";
  EXPECT_EQ(HealthCells::tests(app), (HealthCells::Cell{"Tests pas encore lancés", "Lance « Vérifier » dans Sorties."}));
  // A failure without a message falls back to a general sentence in the help; with a message, as
  // in "3 échecs" below, that message is the help.
  app.tests = TestsState::failed("");
  EXPECT_EQ(HealthCells::tests(app).help, "La dernière vérification Orvo a échoué.");
  app.tests = TestsState::failed("3 échecs");
  EXPECT_EQ(HealthCells::tests(app), (HealthCells::Cell{"Tests en échec", "3 échecs"}));
  // The alert is derived from the tests state alone here, so moving to passed() is enough to clear
  // it.
  EXPECT_EQ(HealthCells::alerts(app).text, "tests en échec");
  app.tests = TestsState::passed();
  EXPECT_EQ(HealthCells::alerts(app), (HealthCells::Cell{"Tout va bien", {}}));
  EXPECT_EQ(HealthCells::version(AppHealth{}), "—");

  AppDependencies dep;
  dep.name = "Tobrin";
  EXPECT_EQ(HealthCells::kit(dep), "pas utilisé");
  EXPECT_EQ(HealthCells::status(dep), HealthCells::Cell{});
  // Using the kit without a known revision reads "introuvable", which differs from not using it at
  // all.
  dep.usesQimKit = true;
  EXPECT_EQ(HealthCells::kit(dep), "introuvable");
  dep.qimKit = "abc1234";
  dep.qimKitBehind = 0;
  EXPECT_EQ(HealthCells::kit(dep), "abc1234");
  EXPECT_EQ(HealthCells::status(dep).text, "À jour");
  // Being behind by 0 is up to date, by 1 already a warning; the cell repeats the sentence
  // warning() builds instead of wording its own.
  dep.qimKitBehind = 1;
  EXPECT_EQ(HealthCells::status(dep).text, *dep.warning());
  EXPECT_EQ(HealthCells::updater(dep), "—");
  // The updater's version is looked up among the packages under this key, so the dash above means
  // that the key is absent.
  dep.packages.insert(Dependencies::updaterPackage, "2.6.0");
  EXPECT_EQ(HealthCells::updater(dep), "2.6.0");
}

struct HealthHarness : ProductsHarness {
  QTemporaryDir sites;
  // Left unset, the bug source answers "unknown", which the model must not turn into zero bugs.
  std::optional<QList<Bug>> bugs;
  std::shared_ptr<int> bugReads = std::make_shared<int>(0);

  HealthHarness() {
    // Tobrin has a parent: never a row. Pellory and Atelier are apps; Wesk's folder is no app.
    for (const QString app : {"pellory", "atelier", "tobrin"}) {
      QDir(sites.path()).mkpath(app);
      QFile f(sites.filePath(app + "/Package.swift"));
      f.open(QIODevice::WriteOnly);
      // Naming the kit in a comment line is enough for the audit to report usesQimKit. The file is
      // flushed and closed when f goes out of scope at the end of each pass.
      f.write("// qim-kit\n");
    }
  }
  std::unique_ptr<HealthModel> model() {
    HealthModel::Services s;
    s.orvo = services();
    const QString path = sites.path();
    s.sites = [path] { return path; };
    // Git answers nothing, so no test depends on a repository or on an installed git.
    s.git = [](QString, QStringList) -> std::optional<QString> { return std::nullopt; };
    // The list is read through this pointer at each load, so a test may still change bugs after
    // the model is built.
    auto* given = &bugs;
    auto reads = bugReads;
    s.openBugs = [given, reads]() -> QCoro::Task<std::optional<QList<Bug>>> {
      ++*reads;
      co_return *given;
    };
    return std::make_unique<HealthModel>(std::move(s));
  }
};

Bug bug(QString project, QString gravity) {
  Bug b;
  // The id joins project and gravity, "pellory" and "high" giving "pelloryhigh", so two bugs of
  // one project need different gravities to have different ids.
  b.id = project + gravity;
  b.status = "new";
  b.gravity = gravity;
  b.project = project;
  return b;
}

TEST(HealthModel, RowsForTopLevelAppsWithBugsAndTheAudit) {
  HealthHarness h;
  h.bugs = QList<Bug>{bug("pellory", "high"), bug("pellory", "low"), bug("atelier", "low")};
  auto model = h.model();
  await(model->load());
  EXPECT_FALSE(model->loading());
  EXPECT_EQ(model->error(), std::nullopt);
  EXPECT_FALSE(model->noBugs());
  QStringList products;
  for (const AppHealth& a : model->apps()) products << a.product;
  // The bugs were given with pellory first, so their order does not decide the rows; atelier comes
  // first, and the index 1 used below is pellory.
  EXPECT_EQ(products, (QStringList{"atelier", "pellory"}));
  // Pellory has one high and one low bug: both count as open, only the high one as severe.
  EXPECT_EQ(model->apps()[1].openBugs, 2);
  EXPECT_EQ(model->apps()[1].severeBugs, 1);
  ASSERT_EQ(model->deps().size(), 2);
  EXPECT_TRUE(model->deps()[0].usesQimKit);
  // No feed read for a product that is no app.
  for (const auto& r : h.orvo.requests()) EXPECT_FALSE(r.target.contains("wesk")) << r.target.toStdString();
}

TEST(HealthModel, WithoutBugsAndAfterAFailureKeepsRows) {
  HealthHarness h;
  auto model = h.model();
  await(model->load());
  EXPECT_TRUE(model->noBugs());
  // A copy of the rows, taken so that the failed load below can be compared with what was there
  // before it.
  const auto apps = model->apps();
  ASSERT_FALSE(apps.isEmpty());
  // Unknown bugs leave the count unset instead of 0.
  EXPECT_EQ(apps[0].openBugs, std::nullopt);
  // The second load fails for want of a key: the error appears beside the old rows and does not
  // replace them.
  h.noKey = true;
  await(model->load());
  EXPECT_TRUE(model->error().has_value());
  EXPECT_EQ(model->apps(), apps);
  EXPECT_FALSE(model->loading());
}

// Two overlapping loads: only the last started writes, and the first stores nothing.
TEST(HealthModel, TheLastStartedLoadWins) {
  HealthHarness h;
  // The queued answer serves the first request, late and with all the projects; the standing one
  // below serves the second, without p-atelier. A stale write would therefore show as two rows
  // instead of one.
  h.orvo.enqueue("GET", "/api/v1/projects", FakeResponse::json(200, h.projects()).after(80));
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, h.projects([](QJsonObject o) {
    return o["id"] == "p-atelier" ? QJsonObject{} : o;
  })));
  auto model = h.model();
  int changes = 0;
  auto first = model->load();
  // The first load holds the slow answer before the second asks.
  ASSERT_TRUE(spinUntil([&] { return h.orvo.requestsTo("/api/v1/projects").size() == 1; }));
  auto second = model->load();
  await(std::move(second));
  // Connected only after the second load has ended, so the counter sees nothing but what the first
  // one emits when its late answer arrives.
  QObject::connect(model.get(), &HealthModel::changed, [&] { ++changes; });
  await(std::move(first));
  EXPECT_EQ(changes, 0);
  // Tobrin still gets no row, although its parent has left the list.
  ASSERT_EQ(model->apps().size(), 1);
  EXPECT_EQ(model->apps()[0].product, "pellory");
}

TEST(HealthView, ShowsTheGridsAndSnapshots) {
  HealthHarness h;
  h.bugs = QList<Bug>{bug("pellory", "high"), bug("pellory", "critical")};
  auto model = h.model();
  const QDateTime now = h.now;
  // The clock is a copied fixed time, so texts and pictures that depend on it do not vary between
  // runs.
  HealthView view(model.get(), [now] { return now; }, Calendar::paris());
  view.resize(820, 600);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return !model->loading() && !model->apps().isEmpty(); }));
  auto* alerts = view.findChild<QLabel*>("health.alerts.pellory");
  ASSERT_NE(alerts, nullptr);
  // "high" and "critical" both count as severe, which makes 2.
  EXPECT_TRUE(alerts->text().contains("2 bugs graves"));
  EXPECT_FALSE(view.findChild<QLabel*>("health.noBugs")->isVisible());
  EXPECT_FALSE(view.findChild<QLabel*>("health.empty")->isVisible());
  // Every Tab stop is a control: the scroll area around them is none.
  for (QWidget* w : view.findChildren<QWidget*>())
    if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(&view)) {
      EXPECT_FALSE(w->inherits("QScrollArea")) << w->objectName().toStdString();
    }
  // Showing it again loads nothing.
  const int reads = int(h.orvo.requestsTo("/api/v1/projects").size());
  view.hide();
  view.show();
  // Gives a load wrongly started by show() time to reach the fake server before the requests are
  // counted.
  QTest::qWait(10);
  EXPECT_EQ(int(h.orvo.requestsTo("/api/v1/projects").size()), reads);
  view.setMinimumHeight(560);
  qim::writeSnapshot(&view, 820, false, snapshotPath("Health.png"));
  qim::writeSnapshot(&view, 820, true, snapshotPath("Health-dark.png"));
}

// « Actualiser » pressed from the keyboard keeps the focus while the load runs, and has it back
// once it is enabled again: Space reloads once more.
TEST(HealthView, ActualiserKeepsTheKeyboardThroughItsLoad) {
  HealthHarness h;
  auto model = h.model();
  const QDateTime now = h.now;
  HealthView view(model.get(), [now] { return now; }, Calendar::paris());
  view.show();
  // Qt gives keyboard focus only within the active window; without this, focusWidget() could be
  // null below.
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ASSERT_TRUE(spinUntil([&] { return !model->loading() && !model->apps().isEmpty(); }));
  auto* refresh = view.findChild<QToolButton*>("health.refresh");
  ASSERT_TRUE(refresh);
  refresh->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), refresh);
  // The second round is the proof that the focus came back: it presses Space again without calling
  // setFocus.
  for (int round = 1; round <= 2; ++round) {
    const auto reads = h.orvo.requestsTo("/api/v1/projects").size();
    // The key goes to whatever holds the focus, not to the button by name, so a lost focus fails
    // the next check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // No event loop turn comes between the key and this check, so the press itself must start the
    // load.
    ASSERT_TRUE(model->loading()) << round;
    EXPECT_FALSE(refresh->isEnabled());
    // Meanwhile no other control has it.
    ASSERT_TRUE(QApplication::focusWidget());
    // Qt takes the focus from a widget that is disabled. It has to rest on one with the NoFocus
    // policy, which neither Tab nor a click would choose, and not jump to the next control.
    EXPECT_EQ(QApplication::focusWidget()->focusPolicy(), Qt::NoFocus) << QApplication::focusWidget()->objectName().toStdString();
    ASSERT_TRUE(spinUntil([&] { return !model->loading(); }));
    // Each press asks for the projects exactly once.
    EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects").size(), reads + 1);
    EXPECT_EQ(QApplication::focusWidget(), refresh) << round;
  }
}

}  // namespace
}  // namespace veldin::test
