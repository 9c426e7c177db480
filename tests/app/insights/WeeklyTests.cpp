// The weekly report: the model against the fake Orvo, a fake update host and the fake hub; the
// three exports with their files and notices; the screen off-screen and its snapshots and PDF.
#include "app/insights/WeeklyModel.h"
#include "app/insights/WeeklyView.h"

#include "InsightTestSupport.h"
#include "app/Framed.h"
#include "app/widgets/Focus.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Look.h"
#include "core/insights/Timeline.h"
#include "core/insights/WeskNotes.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "support/Child.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"
#include "support/Feeds.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);  // Thursday of week 10

QByteArray feed(const QString& version) { return appcastFeed({{version, "Tue, 03 Mar 2026 09:00:00 +0000"}}); }

struct Weekly : ::testing::Test {
  QTemporaryDir dir;
  FakeOrvo orvo;
  FakeHttpServer feeds;
  FakeHub hub;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::unique_ptr<TessaretSession> session;
  bool noKey = false;
  QStringList asked;
  std::optional<QString> answer;  // what the save panel gives
  QList<QUrl> opened;
  QStringList copies;

  void SetUp() override {
    orvo.serveSample(SampleStudio::make(kNow), 3'600'000);
    feeds.listen();
    feeds.on("GET", "/atelier/appcast.xml", FakeResponse::text(200, feed("2.3.0"), "application/xml"));
    feeds.on("GET", "/pellory/appcast.xml", FakeResponse::text(200, feed("1.4.2"), "application/xml"));
    Defaults::standard().setString(Timeline::updateHostSetting, feeds.baseUrl().toString() + "/");
    secrets->set("tessaret", "hub-token");
    hub.on("GET", "v1/interactions/bugs",
           FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {
               {"7", {{"title", "mars 26 · Export CSV"}, {"status", "resolved"}, {"project", "tobrin"},
                      {"created", "2026-02-25T10:00:00Z"}, {"updated_at", "2026-03-04T10:00:00Z"}}},
               {"8", {{"title", "Le panier se vide"}, {"status", "new"}, {"project", "tobrin"},
                      {"created", "2026-03-03T10:00:00Z"}}}})));
    session = hubSession(dir.filePath("s.ini"), secrets, hub.sender());
  }
  void TearDown() override { Defaults::standard().remove(Timeline::updateHostSetting); }

  WeeklyModel::Services services() {
    WeeklyModel::Services s;
    s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
    s.client = [this] {
      if (noKey) throw PeskError::noKey("/h/.config/pesk/api_key");
      return orvo.client();
    };
    s.clock = [] { return kNow; };
    s.calendar = [] { return Calendar::paris(); };
    s.hub.session = session.get();
    s.hub.secrets = secrets;
    s.hub.send = hub.sender();
    s.ask = [this](const QString& name, const QString&) {
      asked.append(name);
      return answer;
    };
    s.open = [this](const QUrl& u) {
      opened.append(u);
      return true;
    };
    s.copy = [this](const QString& t) { copies.append(t); };
    s.syncFile = dir.filePath("Wesk/sync.json");
    return s;
  }
};

QByteArray readAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

}  // namespace

TEST_F(Weekly, ALoadGathersOrvoTheFeedsAndTheHub) {
  WeeklyModel model(services());
  EXPECT_FALSE(model.lastSeen());
  EXPECT_TRUE(model.previous());
  await(model.load());
  ASSERT_TRUE(model.input()) << model.error().value_or("").toStdString();
  EXPECT_EQ(model.lastSeen(), QStringLiteral("2026-W10"));
  EXPECT_EQ(Defaults::iniFile(dir.filePath("d.ini")).string(WeeklyModel::lastSeenKey), QStringLiteral("2026-W10"));
  EXPECT_FALSE(model.input()->projects.isEmpty());
  EXPECT_FALSE(model.input()->runs.isEmpty());
  // Runs are read from the Monday of the previous week.
  const auto runs = orvo.requestsTo("/api/v1/runs");
  ASSERT_FALSE(runs.isEmpty());
  EXPECT_TRUE(runs.first().query.contains("since=2026-02-22T23")) << runs.first().query.toStdString();
  // Only top-level projects have their versions read; sub-projects ask nothing.
  QStringList asked;
  for (const auto& r : feeds.requests()) asked.append(r.path);
  EXPECT_TRUE(asked.contains("/atelier/appcast.xml"));
  EXPECT_FALSE(asked.contains("/tobrin/appcast.xml"));
  EXPECT_FALSE(asked.contains("/wesk/appcast.xml"));
  EXPECT_FALSE(model.input()->versions.isEmpty());
  ASSERT_TRUE(model.input()->bugs);
  EXPECT_EQ(model.input()->bugs->size(), 2);
  ASSERT_EQ(model.input()->cards.size(), 1);  // the title without a month is dropped
  EXPECT_EQ(model.input()->cards[0].title, QStringLiteral("mars 26 · Export CSV"));
  EXPECT_FALSE(model.error());
  ASSERT_TRUE(model.report());
  EXPECT_EQ(model.report()->week, WeeklyReport::weekOf(kNow, true, Calendar::paris()));
  model.setPrevious(false);
  EXPECT_EQ(model.report()->week, WeeklyReport::weekOf(kNow, false, Calendar::paris()));
}

TEST_F(Weekly, RequiredAndOptionalParts) {
  WeeklyModel model(services());
  // The optional parts failing leave a report.
  orvo.on("GET", "/api/v1/timings", FakeResponse::json(404, R"({"error":"not found"})"));
  orvo.on("GET", "/api/v1/families", FakeResponse::json(500, R"({"error":"boom"})"));
  await(model.load());
  ASSERT_TRUE(model.input());
  EXPECT_TRUE(model.input()->timings.isEmpty());
  EXPECT_TRUE(model.input()->families.isEmpty());
  const WeeklyInput good = *model.input();

  // Runs failing: the error, and the last good input stays.
  orvo.on("GET", "/api/v1/runs", FakeResponse::json(500, R"({"error":"runs down"})"));
  await(model.load());
  ASSERT_TRUE(model.error());
  EXPECT_TRUE(model.error()->contains("runs down")) << model.error()->toStdString();
  EXPECT_EQ(model.input()->projects, good.projects);

  // No key file: the error, no request.
  noKey = true;
  WeeklyModel fresh(services());
  const int before = orvo.count();
  await(fresh.load());
  EXPECT_TRUE(fresh.error());
  EXPECT_FALSE(fresh.input());
  EXPECT_EQ(orvo.count(), before);
  EXPECT_EQ(fresh.lastSeen(), QStringLiteral("2026-W10"));
}

TEST_F(Weekly, SignedOutGivesNoBugsAndNoCards) {
  session->signOut();
  WeeklyModel model(services());
  await(model.load());
  ASSERT_TRUE(model.input());
  EXPECT_FALSE(model.input()->bugs);
  EXPECT_TRUE(model.input()->cards.isEmpty());
  EXPECT_TRUE(hub.requestsTo("v1/interactions/bugs").isEmpty());
  WeeklyPage page(*model.report(), Calendar::paris().timeZone);
  EXPECT_TRUE(page.texts().contains(QStringLiteral("Tessaret n’a pas répondu : connecte-toi avec Tessaret, puis rouvre le rapport.")));
  EXPECT_TRUE(page.texts().contains(QStringLiteral("Aucune carte passée à « Fait » cette semaine.")));
}

TEST_F(Weekly, TheLoadStartedLastWins) {
  WeeklyModel model(services());
  // The first load's projects come late and name one project only.
  orvo.enqueue("GET", "/api/v1/projects",
               FakeResponse::json(200, R"({"projects":[{"id":"old","name":"Ancien"}]})").after(300));
  auto older = model.load();
  ASSERT_TRUE(spinUntil([&] { return orvo.requestsTo("/api/v1/projects").size() == 1; }));
  await(model.load());
  ASSERT_TRUE(model.input()) << model.error().value_or("").toStdString();
  const auto projects = model.input()->projects;
  EXPECT_GT(projects.size(), 1);
  await(std::move(older));
  EXPECT_EQ(model.input()->projects, projects);
}

TEST_F(Weekly, MarkdownAndPdfExports) {
  WeeklyModel model(services());
  await(model.load());
  const WeeklyReport report = *model.report();
  const QTimeZone zone = Calendar::paris().timeZone;

  // Cancelled: nothing changes.
  answer.reset();
  model.saveMarkdown(report);
  EXPECT_EQ(asked, (QStringList{report.title(zone)}));
  EXPECT_FALSE(model.notice());

  answer = dir.filePath("rapport.md");
  model.saveMarkdown(report);
  EXPECT_EQ(model.notice(), QStringLiteral("Enregistré : rapport.md."));
  EXPECT_EQ(readAll(*answer), report.markdown(zone).toUtf8());
  EXPECT_EQ(QFileInfo(*answer).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);

  // A folder that cannot take the file (here a plain file stands where the folder should be).
  writeText(dir.filePath("pas-un-dossier"), "x");
  answer = dir.filePath("pas-un-dossier/rapport.md");
  model.saveMarkdown(report);
  ASSERT_TRUE(model.notice());
  EXPECT_TRUE(model.notice()->startsWith(QStringLiteral("Pas pu enregistrer : ")));
  EXPECT_TRUE(model.notice()->endsWith(QStringLiteral(" Choisis un autre dossier.")));

  answer = snapshotPath("Weekly.pdf");
  QFile::remove(*answer);
  model.savePDF(report);
  EXPECT_EQ(model.notice(), QStringLiteral("Enregistré : Weekly.pdf."));
  const QByteArray pdf = readAll(*answer);
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
  const auto match = box.match(QString::fromLatin1(pdf));
  ASSERT_TRUE(match.hasMatch());
  EXPECT_EQ(match.captured(1).toDouble(), 612.0);
  EXPECT_GT(match.captured(2).toDouble(), 300.0);
  EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral(R"(/Type\s*/Page\b)"))), 1);
  EXPECT_EQ(QFileInfo(*answer).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
  // A picture of the PDF's page, drawn by the same painting at twice its size in points.
  QImage page;
  ASSERT_TRUE(WeeklyFiles::paintPage(report, zone, [&](QSize points) -> QPaintDevice* {
    page = QImage(points * 2, QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(2);
    page.fill(Qt::white);
    return &page;
  }));
  EXPECT_EQ(page.width(), 2 * 612);
  EXPECT_EQ(page.height(), qRound(2 * match.captured(2).toDouble()));
  EXPECT_TRUE(page.save(snapshotPath("Weekly-pdf.png")));

  // A write that fails beside an older file keeps the older file.
  const QString older = dir.filePath("ancien.pdf");
  writeText(older, "ancien");
  EXPECT_TRUE(WeeklyFiles::replace(older, [](QIODevice* d) {
    d->write("moitié");
    return false;
  }));
  EXPECT_EQ(readAll(older), QByteArray("ancien"));
  answer = dir.filePath("pas-un-dossier/rapport.pdf");
  model.savePDF(report);
  EXPECT_EQ(model.notice(), QStringLiteral("Pas pu créer le PDF. Réessaie."));
}

TEST(WeeklyFiles, AWriteCutShortIsAFailureEvenWhenTheWriterDoesNotLook) {
  QTemporaryDir dir;
  const QString path = dir.filePath("rapport.pdf");
  ASSERT_TRUE(veldin::test::writeFile(path, "ancien"));
  const QByteArray big(256 * 1024, 'p');
  // Like the PDF writer, this one writes and never reads what the write answered.
  EXPECT_EQ(veldin::test::withFilesCutAt64KiB([&] {
              const auto error = WeeklyFiles::replace(path, [&](QIODevice* device) {
                device->write(big);
                return true;
              });
              return error ? 0 : 1;
            }),
            0);
  EXPECT_EQ(veldin::test::readFile(path), QByteArray("ancien"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rapport.pdf"});
}

TEST_F(Weekly, TheNoteGoesInsideTheVaultOrTheReportIsCopied) {
  WeeklyModel model(services());
  await(model.load());
  const WeeklyReport report = *model.report();
  const QTimeZone zone = Calendar::paris().timeZone;

  // Without the sync file: the clipboard holds the Markdown.
  WeeklyModel::Services s = services();
  s.copy = {};
  WeeklyModel plain(std::move(s));
  plain.sendToTessaret(report);
  EXPECT_EQ(QApplication::clipboard()->text(), report.markdown(zone));
  EXPECT_EQ(plain.notice(), QStringLiteral("Wesk n’est pas relié à Tessaret sur ce Mac : le rapport est copié, colle-le dans une note Tessaret."));

  const QString vault = dir.filePath("Coffre");
  QDir().mkpath(vault + "/Général");
  writeText(dir.filePath("Wesk/sync.json"),
            QJsonDocument(QJsonArray{QJsonObject{{"localPath", vault}, {"vaultID", -4}}}).toJson());
  model.sendToTessaret(report);
  EXPECT_EQ(model.notice(), QStringLiteral("Note créée dans Wesk (Général) : elle part dans Tessaret à la prochaine synchro."));
  const QString note = vault + "/Général/" + report.title(zone) + ".md";
  EXPECT_EQ(readAll(note), report.markdown(zone).toUtf8());
  EXPECT_EQ(QFileInfo(note).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], WeskNotes::link(vault, note));
  EXPECT_TRUE(copies.isEmpty());

  // A second note takes the next free name.
  model.sendToTessaret(report);
  EXPECT_TRUE(QFile::exists(vault + "/Général/" + report.title(zone) + " (2).md"));

  // Names that would leave the folder are refused.
  for (const char* name : {"..", ".", "a/b.md", "../x.md", ""})
    EXPECT_FALSE(WeeklyFiles::inside(vault, QString::fromUtf8(name))) << name;
  EXPECT_EQ(WeeklyFiles::inside(vault, "n.md"), QFileInfo(vault).canonicalFilePath() + "/n.md");
}

TEST_F(Weekly, TheWeekPickerChangesThePageWithoutARequest) {
  WeeklyModel model(services());
  WeeklyView view(&model);
  view.resize(760, 900);
  EXPECT_TRUE(view.findChild<QWidget*>("weekly.busy")->isVisibleTo(&view));
  EXPECT_FALSE(view.findChild<QToolButton*>("weekly.send")->isVisibleTo(&view));
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model.input().has_value(); }));
  ASSERT_TRUE(view.page());
  const QString lastWeek = view.findChild<QLabel*>("weekly.title")->text();
  EXPECT_EQ(lastWeek, model.report()->title(Calendar::paris().timeZone));
  const int requests = orvo.count();
  QTest::mouseClick(named<QToolButton>(&view, "Cette semaine"), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(model.previous());
  const QString thisWeek = view.page()->findChild<QLabel*>("weekly.title")->text();
  EXPECT_NE(thisWeek, lastWeek);
  EXPECT_EQ(orvo.count(), requests);

  // An error over a good report: the red line above the page.
  orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, R"({"error":"panne"})"));
  await(model.load());
  EXPECT_TRUE(view.findChild<QLabel*>("weekly.error")->isVisibleTo(&view));
  EXPECT_TRUE(view.page());
}

// The Orvo table reads like its Markdown: the families against the left, the counts and amounts
// (their headers too) against the right of their columns.
TEST_F(Weekly, TheOrvoTablesNumbersStandAgainstTheRightOfTheirColumns) {
  WeeklyModel model(services());
  await(model.load());
  WeeklyView view(&model);
  view.resize(760, 900);
  view.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  ASSERT_TRUE(view.page());
  auto* grid = view.page()->findChild<QGridLayout*>();
  ASSERT_TRUE(grid);
  ASSERT_GT(grid->rowCount(), 2);  // the header and two families at least
  // Where the text starts and ends on the page, as drawn in its label.
  auto edges = [&](const QLabel* cell) {
    const QRect inside = cell->contentsRect();
    const int width = cell->fontMetrics().horizontalAdvance(cell->text());
    const int left = cell->alignment() & Qt::AlignRight ? inside.right() + 1 - width : inside.left();
    const int x = cell->mapTo(view.page(), QPoint(0, 0)).x();
    return std::pair{x + left, x + left + width};
  };
  // Famille, Runs, Échecs, € IA.
  for (int column = 0; column < 4; ++column) {
    std::optional<int> edge;
    for (int row = 0; row < grid->rowCount(); ++row) {
      QLayoutItem* item = grid->itemAtPosition(row, column);
      auto* cell = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
      if (!cell) continue;
      const auto [left, right] = edges(cell);
      const int at = column == 0 ? left : right;
      if (!edge) edge = at;
      EXPECT_EQ(at, *edge) << "column " << column << ", row " << row << ": " << cell->text().toStdString();
    }
    EXPECT_TRUE(edge) << column;
  }
}

// Tab goes from the bar through each text of the report, in reading order, each framed and
// brought into view, down to the last; the scroll area around them is no stop. A reload keeps the
// focus on the text it was on.
TEST_F(Weekly, TabReachesEveryTextOfTheReportAndAReloadKeepsTheOneItIsOn) {
  Focus::keepInView();  // as the application does
  WeeklyModel model(services());
  WeeklyView view(&model);
  view.resize(760, 360);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  await(model.load());
  ASSERT_TRUE(spinUntil([&] { return view.page() && view.page()->isVisible(); }));
  auto* scroll = view.findChild<QScrollArea*>("weekly.scroll");
  ASSERT_TRUE(scroll);
  // The page laid out, taller than the view.
  ASSERT_TRUE(spinUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
  const QList<QLabel*> texts = view.page()->findChildren<QLabel*>();
  ASSERT_GT(texts.size(), 10);
  QWidget* start = named<QToolButton>(&view, "La semaine dernière");
  start->setFocus(Qt::TabFocusReason);
  QList<QLabel*> reached;
  int deepest = 0;
  for (int i = 0; i < 2 * int(texts.size()); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now);
    deepest = std::max(deepest, scroll->verticalScrollBar()->value());
    if (now == start) break;
    EXPECT_FALSE(now->inherits("QScrollArea")) << now->objectName().toStdString();
    auto* text = qobject_cast<QLabel*>(now);
    if (!text || !view.page()->isAncestorOf(text)) continue;
    reached << text;
    EXPECT_GT(framed(text), 0) << text->text().toStdString();
    const QRect r(text->mapTo(scroll->viewport(), QPoint(0, 0)), text->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << text->text().toStdString();
  }
  EXPECT_EQ(reached, texts);
  EXPECT_GT(deepest, 0);  // the report's end was below the view

  // On a text when a load rebuilds the page: the same text of the new page holds the focus.
  texts[5]->setFocus(Qt::TabFocusReason);
  const QString on = texts[5]->text();
  const WeeklyPage* before = view.page();
  await(model.load());
  ASSERT_NE(view.page(), before);
  ASSERT_TRUE(spinUntil([&] {
    auto* now = qobject_cast<QLabel*>(QApplication::focusWidget());
    return now && view.page()->isAncestorOf(now) && now->text() == on;
  }));
}

// The error line is the look's red in both looks; the page's title and headings are the table's.
TEST_F(Weekly, TheErrorLineAndThePagesTitlesAreTheLooksAndTheTables) {
  WeeklyModel model(services());
  WeeklyView view(&model);
  await(model.load());
  ASSERT_TRUE(view.page());
  orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, R"({"error":"panne"})"));
  await(model.load());
  auto* error = view.findChild<QLabel*>("weekly.error");
  ASSERT_TRUE(error->isVisibleTo(&view));
  for (const bool dark : {false, true}) {
    qim::applyAppearance(&view, qim::Appearance::forDark(dark));
    EXPECT_EQ(error->palette().color(QPalette::WindowText).name(), Look::forDark(dark).red.name()) << dark;
  }
  EXPECT_EQ(error->font().pointSizeF(), styleFont(TextStyle::callout).pointSizeF());
  EXPECT_EQ(view.page()->findChild<QLabel*>("weekly.title")->font(), styleFont(TextStyle::title2, QFont::Bold));
  EXPECT_EQ(view.page()->findChild<QLabel*>("weekly.heading")->font(), styleFont(TextStyle::headline));
}

TEST_F(Weekly, Snapshots) {
  WeeklyModel model(services());
  await(model.load());
  for (bool dark : {false, true}) {
    WeeklyView view(&model);
    unrollScrolls(&view);
    qim::writeSnapshot(&view, 760, dark, snapshotPath(dark ? "Weekly-dark.png" : "Weekly.png"));
  }
}
