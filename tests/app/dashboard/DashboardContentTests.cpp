// The board's parts as values (tiles, trend lines, symbols, greetings, sections, geometry) and
// the drawn content off-screen: its sections, the roadmap confirmation and the to-handle keys.
#include "app/dashboard/BoardParts.h"
#include "app/dashboard/DashboardContent.h"
#include "app/widgets/Formats.h"
#include "app/dashboard/Tile.h"
#include "app/widgets/Greeting.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <limits>

using namespace veldin;
using namespace veldin::BoardParts;

namespace {

// The board's colour names, not the look's colouring helper.
using Tint = veldin::BoardParts::Tint;

// Checks the exact texts, figures, colours and geometry that the board's functions give, then
// drives the drawn content off-screen with clicks and keys. The value tests pass hand-built boards
// and one fixed instant in UTC, so relative times and day names do not depend on when or where
// they run. One filled board serves both the tile tests and two of the widget tests. The widget
// tests hand the content callbacks that record what was asked, and find its controls by object
// name or type.
const QDateTime kNow(QDate(2026, 12, 26), QTime(9, 30), QTimeZone::utc());
const QTimeZone kUTC = QTimeZone::utc();

// The figures here are the source of the texts expected further down, so changing one means
// changing the matching row of the tile table. Tests that need another case copy the board and set
// only the fields concerned.
Dashboard full() {
  Dashboard b;
  b.runsToday = {14, 11.5};
  b.runs7d = {80, 80};
  b.successRate = 0.79;
  b.previousSuccessRate = 0.9;
  b.failed24h = {2, 3};
  b.approvalsWaiting = 3;
  // Three hours before the fixed instant, which the approvals tile words as "il y a 3 heures".
  b.oldestApproval = kNow.addSecs(-3 * 3600);
  b.runningNow = 2;
  b.activeProjects = 5;
  // The cents are there to be rounded away: 1234.4 is expected as 1234 whole euros, with a
  // separator for the thousands.
  b.eurMonth = {1234.4, 980};
  b.eurProjection = 2400;
  b.humanHours = {10, 8};
  b.agentHours = {20, 34};
  b.releasesMonth = {3, 1};
  b.automationsOK = 4;
  b.automationsFailing = 2;
  b.automationsPaused = 1;
  b.sandboxProjects = 2;
  b.sandboxEUR = 12;
  b.sandboxRuns7d = 1;
  b.openBugs = 7;
  b.severeBugs = 2;
  return b;
}

// A count of zero and a figure nobody knows must read differently. Tile 0 shows 0, while the
// success rate (tile 2) and the open bugs (tile 11) show the dash of Formats::none().
TEST(BoardTiles, AnAllZeroBoardStillHasTwelveTilesWithTheirEmptyTexts) {
  const QList<TileSpec> t = tiles(Dashboard{}, kNow, kUTC);
  // Stops the test on a wrong size, because the indexes below go up to 11 and would read past a
  // shorter list.
  ASSERT_EQ(t.size(), 12);
  const QString dash = Formats::none();
  EXPECT_EQ(t[0].value, "0");
  EXPECT_TRUE(t[0].trend);
  EXPECT_EQ(t[2].value, dash);
  EXPECT_FALSE(t[2].note);
  EXPECT_EQ(t[2].status, Tint::none);
  EXPECT_EQ(t[3].status, Tint::none);
  // With no failure to look at, the tile leads nowhere; tile 11 below keeps its action even though
  // its figure could not be read.
  EXPECT_FALSE(t[3].action);
  EXPECT_FALSE(t[4].note);
  // French keeps the singular after zero, hence "0 run"; the plural is checked with two runs in
  // the next test.
  EXPECT_EQ(t[9].note, QString::fromUtf8("projets rattachés à rien · 0\u00A0€ ce mois-ci · 0 run sur 7 jours"));
  EXPECT_EQ(t[10].value, "0 OK");
  EXPECT_EQ(t[10].note, "tout va bien");
  EXPECT_EQ(t[11].value, dash);
  EXPECT_EQ(t[11].note, "non lus : raison en haut");
  EXPECT_TRUE(t[11].action);
}

TEST(BoardTiles, AFullBoardGivesEachTileItsFiguresColoursAndActions) {
  const QList<TileSpec> t = tiles(full(), kNow, kUTC);
  // Thousands and the percent sign take the narrow no-break space U+202F, the euro sign takes
  // U+00A0. The comparisons are exact, so an ordinary space in an expected text fails although it
  // looks the same in the output.
  const QString nn(QChar(0x202F)), nb(QChar(0x00A0));
  struct Row {
    // The tile's position in the list is carried in the row, because the table leaves out tile 1
    // and a row's own position would not match.
    int i;
    QString title, value;
    std::optional<QString> note;
    Tint status;
    bool action;
  };
  // An empty note means that the tile must have none, not that the note is unchecked. The success
  // rate is red here because 79 % lies under the limit of 80 %, and the edge board below sits
  // exactly on it.
  const QList<Row> rows = {
      {0, QString::fromUtf8("Runs aujourd’hui"), "14", {}, Tint::none, false},
      {2, QString::fromUtf8("Réussite sur 7 jours"), "79" + nn + "%", QString::fromUtf8("semaine d’avant : 90") + nn + "%", Tint::ko, false},
      {3, QString::fromUtf8("Échecs à regarder (24 h)"), "2", {}, Tint::ko, true},
      {4, "Approbations en attente", "3", "la plus ancienne il y a 3 heures", Tint::orange, true},
      {5, "En cours", "2", QString::fromUtf8("runs en ce moment · 5 projets actifs"), Tint::none, false},
      {6, "IA ce mois-ci", "1" + nn + "234" + nb + QString::fromUtf8("€"),
       QString::fromUtf8("fin de mois ≈ 2") + nn + "400" + nb + QString::fromUtf8("€ · mois dernier 980") + nb + QString::fromUtf8("€"), Tint::none, false},
      {7, "Heures cette semaine", "30 h", QString::fromUtf8("toi 10 h · agents 20 h"), Tint::none, false},
      {8, "Sorties ce mois-ci", "3", "mois dernier : 1", Tint::none, false},
      {9, QString::fromUtf8("Bac à sable"), "2", QString::fromUtf8("projets rattachés à rien · 12") + nb + QString::fromUtf8("€ ce mois-ci · 1 run sur 7 jours"), Tint::none, true},
      {10, "Automatismes", "4 OK", QString::fromUtf8("2 en échec · 1 en pause"), Tint::ko, true},
      {11, "Bugs ouverts", "7", "2 graves (haute ou critique)", Tint::ko, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.title.toStdString());
    EXPECT_EQ(t[r.i].title, r.title);
    EXPECT_EQ(t[r.i].value, r.value);
    EXPECT_EQ(t[r.i].note, r.note);
    EXPECT_EQ(t[r.i].status, r.status);
    EXPECT_EQ(t[r.i].action.has_value(), r.action);
  }
  // People and agents are added together for each week: 10 + 20 = 30 hours now against 8 + 34 = 42
  // the week before.
  EXPECT_EQ(t[7].trend, (Trend{30, 42}));
  EXPECT_EQ(t[7].unit, " h");
  // Each change moves one tile across a boundary. A rate of exactly 0.8 loses the red, one severe
  // bug takes the singular, two sandbox runs take the plural, and with no failing automation the
  // note keeps only its paused part.
  Dashboard edge = full();
  edge.successRate = 0.8;
  edge.severeBugs = 1;
  edge.sandboxRuns7d = 2;
  edge.automationsFailing = 0;
  const auto e = tiles(edge, kNow, kUTC);
  EXPECT_EQ(e[2].status, Tint::none);
  EXPECT_EQ(e[11].note, "1 grave (haute ou critique)");
  EXPECT_TRUE(e[9].note->endsWith("2 runs sur 7 jours"));
  EXPECT_EQ(e[10].note, "1 en pause");
}

TEST(BoardTiles, TrendLinesAndSymbols) {
  struct Case {
    Trend trend;
    QString unit;
    // Whether a rise is good news. With true a rise is green, with false a rise is red and a fall
    // green, and without a value the line stays in the secondary colour whichever way it goes.
    std::optional<bool> good;
    QString text, symbol;
    Tint colour;
  };
  // The rows sit on both sides of each limit. A difference of 0.049 reads as "comme la semaine
  // dernière" and one of 0.05 as +0,1. The number of decimals follows the difference before
  // rounding: 9.96 is under ten and gives "+10,0", while 10.4 gives "+10". A whole difference such
  // as 3 has no decimal, and a difference that is not a number counts as no change.
  const QList<Case> cases = {
      {{14, 11.5}, "", true, QString::fromUtf8("+2,5 vs semaine dernière"), "arrow.up.right", Tint::ok},
      {{30, 42}, " h", {}, QString::fromUtf8("-12 h vs semaine dernière"), "arrow.down.right", Tint::secondary},
      {{8.02, 8}, "", true, QString::fromUtf8("comme la semaine dernière"), "equal", Tint::secondary},
      {{1.05, 1}, "", false, QString::fromUtf8("+0,1 vs semaine dernière"), "arrow.up.right", Tint::ko},
      {{1, 1.05}, "", false, QString::fromUtf8("-0,1 vs semaine dernière"), "arrow.down.right", Tint::ok},
      {{1.049, 1}, "", true, QString::fromUtf8("comme la semaine dernière"), "equal", Tint::secondary},
      {{9.96, 0}, "", {}, QString::fromUtf8("+10,0 vs semaine dernière"), "arrow.up.right", Tint::secondary},
      {{10.4, 0}, "", {}, QString::fromUtf8("+10 vs semaine dernière"), "arrow.up.right", Tint::secondary},
      {{3, 0}, "", {}, QString::fromUtf8("+3 vs semaine dernière"), "arrow.up.right", Tint::secondary},
      {{std::numeric_limits<double>::quiet_NaN(), 0}, "", {}, QString::fromUtf8("comme la semaine dernière"), "equal", Tint::secondary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(trendLine(c.trend, c.unit, c.good), (TrendLine{c.text, c.symbol, c.colour}));
  }
  // Titles are matched whole: "En cours" has its own symbol, but "En cours de route", which merely
  // begins the same way, falls back to chart.bar like the unknown "Autre".
  const QList<QPair<QString, QString>> icons = {
      {QString::fromUtf8("Runs aujourd’hui"), "play.circle"}, {"Runs sur 7 jours", "calendar"},
      {QString::fromUtf8("Réussite sur 7 jours"), "checkmark.seal"}, {QString::fromUtf8("Échecs à regarder (24 h)"), "exclamationmark.triangle"},
      {"Approbations en attente", "hand.raised"}, {"En cours", "bolt.horizontal.circle"}, {"En cours de route", "chart.bar"},
      {"IA ce mois-ci", "eurosign.circle"}, {"Heures cette semaine", "clock"}, {"Sorties ce mois-ci", "shippingbox"},
      {QString::fromUtf8("Bac à sable"), "tray"}, {"Automatismes", "gearshape.2"}, {"Bugs ouverts", "ant"}, {"Autre", "chart.bar"}};
  for (const auto& [title, symbol] : icons) EXPECT_EQ(icon(title), symbol) << title.toStdString();
}

TEST(BoardHeader, GreetingsAndTheDateLine) {
  EXPECT_EQ(greeting(std::nullopt), "Hey!");
  // A name made of spaces counts as no name. Otherwise the first word is used, with spaces before
  // it skipped, so "Ana   Lopez" gives Ana.
  EXPECT_EQ(greeting(QStringLiteral("   ")), "Hey!");
  EXPECT_EQ(greeting(QStringLiteral("Ana   Lopez")), "Hey Ana!");
  EXPECT_EQ(greeting(QStringLiteral(" Léa")), QString::fromUtf8("Hey Léa!"));
  EXPECT_EQ(greeting(QString::fromUtf8("Jo\u00A0Li")), QString::fromUtf8("Hey Jo\u00A0Li!"));  // spaces only split
  // The first letter is raised by hand of the function under test, since French day names are
  // written in lower case, and the year is left out.
  EXPECT_EQ(todayLine(QDate(2026, 12, 26)), QString::fromUtf8("Samedi 26 décembre"));
}

TEST(BoardSections, EachShowsOnlyWhenItHasSomething) {
  Dashboard b;
  // The default board has no bug count, which is different from a count of zero: the to-handle
  // section is missing here and appears once the count is set to 0 below.
  EXPECT_EQ(sections(b, std::nullopt, {}),
            (QStringList{"header", "tiles", "Runs par jour, 14 jours", "IA ce mois-ci, par famille",
                         QString::fromUtf8("Top 5 projets, €"), "Top 5 projets, heures", "Ce qui bloque"}));
  b.openBugs = 0;  // the hub answered: the to-handle panel shows
  Morning quiet;
  // A morning is passed but has nothing to tell, so its section must stay hidden; being given one
  // is not enough.
  quiet.ok = 0;
  EXPECT_TRUE(sections(b, quiet, {}).contains(QString::fromUtf8("À traiter")));
  EXPECT_FALSE(sections(b, quiet, {}).contains("Ce matin"));
  Morning busy;
  busy.ok = 2;
  b.cards = {CardState{}};
  b.renders = {Render{}};
  const QStringList s = sections(b, busy, {PinnedLine{}});
  // The slice starts after the header, so this checks the order as well as the presence: pinned
  // lines, morning and renders come before the tiles.
  EXPECT_EQ(s.mid(1, 3), (QStringList{QString::fromUtf8("Épinglés"), "Ce matin", "Renders en cours"}));
  // On a list, contains() compares whole entries, so the heading must end right after the
  // separator for a card built from defaults.
  EXPECT_TRUE(s.contains(QString::fromUtf8("Feuille de route · ")));
}

TEST(BoardSections, RoadmapCountsCreationTextsAndBlockerOverflow) {
  using S = CardState::Status;
  QList<CardState> cards;
  // Six cards over four statuses. The one without a project has no entry of its own in the counts
  // expected next, which therefore name five of the six.
  for (S s : {S::inProgress, S::inProgress, S::inProgress, S::blocked, S::noProject, S::toCreate})
    cards << CardState{{}, {}, {}, s};
  EXPECT_EQ(cardCounts(cards), (QStringList{"3 en cours", QString::fromUtf8("1 bloquée"), QString::fromUtf8("1 à créer")}));
  EXPECT_EQ(createButton(1), QString::fromUtf8("Créer dans Orvo (1)…"));
  EXPECT_EQ(createTitle(1), QString::fromUtf8("Créer 1 carte dans Orvo ?"));
  EXPECT_EQ(createTitle(2), QString::fromUtf8("Créer 2 cartes dans Orvo ?"));
  // Twelve is the most that is shown, so twelve blockers leave no overflow line and the thirteenth
  // is the first to be counted in it.
  QList<Blocker> twelve(12), thirteen(13);
  EXPECT_EQ(shownBlockers(thirteen).size(), 12);
  EXPECT_FALSE(moreBlockers(twelve));
  EXPECT_EQ(moreBlockers(thirteen), QStringLiteral("et 1 autres"));
  // A render with nothing filled in still gets a title and a detail. Once it has only a project
  // ID, that ID itself is written in front of the formats.
  Render bare;
  EXPECT_EQ(renderDetail(bare, kNow, kUTC), "tous les formats");
  bare.projectID = "p-1";
  EXPECT_EQ(renderDetail(bare, kNow, kUTC), QString::fromUtf8("p-1 · tous les formats"));
  EXPECT_EQ(renderTitle(bare), "Render");
}

TEST(BoardGeometry, RunsBarsStackInTheirSlotsAndRankingsScaleToTheLargest) {
  QList<DayRuns> days;
  // Fourteen days ending on the fixed instant. The last has 3 successes and 1 failure, the one at
  // index 5 has 2 failures alone, and the other twelve are empty.
  for (int i = 0; i < 14; ++i) days << DayRuns{kNow.addDays(i - 13), i == 13 ? 3 : 0, i == 13 ? 1 : (i == 5 ? 2 : 0)};
  // A width of 1400 over fourteen days makes slots of 100, so the expected positions are round
  // numbers; a bar fills 70 of its slot.
  const QRectF plot(0, 0, 1400, 100);
  const double top = runsTop(days);
  const auto bars = runBars(days, plot, top);
  ASSERT_EQ(bars.size(), 14);
  EXPECT_DOUBLE_EQ(bars[0].slot.width(), 100);
  EXPECT_TRUE(bars[0].success.isEmpty() && bars[0].failed.isEmpty());  // slot kept, nothing drawn
  EXPECT_TRUE(bars[5].success.isEmpty());
  EXPECT_DOUBLE_EQ(bars[5].failed.bottom(), 100);  // only failures: from the base
  EXPECT_DOUBLE_EQ(bars[13].success.width(), 70);
  // Heights grow upwards while y grows downwards, so failures stacked on successes have their
  // bottom edge at the successes' top edge.
  EXPECT_DOUBLE_EQ(bars[13].failed.bottom(), bars[13].success.top());
  // Both parts share one scale: 4 runs in all take 4 / top of the plot's height of 100.
  EXPECT_DOUBLE_EQ(bars[13].success.height() + bars[13].failed.height(), 100 * 4 / top);
  // 1350 / 100 = 13.5 falls in slot 13. The right edge at 1400 would be slot 14, which does not
  // exist, so it gives no day.
  EXPECT_EQ(dayAt(1350, plot, 14), 13);
  EXPECT_FALSE(dayAt(1400, plot, 14));
  // The hovered instant is matched by calendar day in the zone: an hour later is still the 26th,
  // whereas five days later lies outside the list and gives no text.
  EXPECT_EQ(hoverText(days, kNow.addSecs(3600), kUTC), QString::fromUtf8("sam. 26 déc. : 3 réussis, 1 échoués"));
  EXPECT_FALSE(hoverText(days, kNow.addDays(5), kUTC));
  EXPECT_EQ(dayLabel(kNow, kUTC), QString::fromUtf8("26 déc."));

  // The vertical axis counts whole runs, written the French way.
  EXPECT_EQ(runsMarks(2), (QList<int>{0, 1, 2}));
  EXPECT_EQ(runsMarks(top), (QList<int>{0, 1, 2, 3, 4}));
  // The step widens with the top, which keeps these axes to five marks at most: 8 is cut by 2, 30
  // by 10 and 2000 by 500.
  EXPECT_EQ(runsMarks(8), (QList<int>{0, 2, 4, 6, 8}));
  EXPECT_EQ(runsMarks(30), (QList<int>{0, 10, 20, 30}));
  EXPECT_EQ(runsMarks(2000), (QList<int>{0, 500, 1000, 1500, 2000}));
  // A top that is not a number still gives a usable axis from 0 to 1.
  EXPECT_EQ(runsMarks(std::numeric_limits<double>::quiet_NaN()), (QList<int>{0, 1}));
  EXPECT_EQ(runsMarkLabel(1500), QString::fromUtf8("1\u202F500"));
  // Each ranked line takes 28 and the whole adds 8: 28 + 8 = 36 for one line, 5 × 28 + 8 = 148 for
  // five.
  EXPECT_EQ(rankHeight(1), 36);
  EXPECT_EQ(rankHeight(5), 148);
  const auto one = rankBars({Ranked{"a", "A", 40}}, 0, 500);
  ASSERT_TRUE(one[0].bar);
  EXPECT_DOUBLE_EQ(one[0].bar->width(), 400);  // 80 % of the plot
  EXPECT_DOUBLE_EQ(one[0].bar->height(), 28 * 0.6);
  // There is no largest value to scale to here. The line keeps its entry in the result, but
  // without a bar.
  for (double bad : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
    const auto none = rankBars({Ranked{"a", "A", bad}}, 0, 500);
    EXPECT_FALSE(none[0].bar);
  }
  EXPECT_EQ(Formats::hours(2.5), "2,5 h");
}

TEST(DashboardContentView, SectionsConfirmationAndKeys) {
  Dashboard b = full();
  using S = CardState::Status;
  RoadmapCard card;
  card.title = "Export PDF";
  card.tool = "atelier";
  // Same card, two projects: both wait for creation, which gives the 2 in the button and in the
  // question.
  b.cards = {CardState{card, QStringLiteral("p-1"), {}, S::toCreate}, CardState{card, QStringLiteral("p-2"), {}, S::toCreate}};
  Report r1, r2;
  r1.ref = ReportRef{ReportRef::Source::tracker, "1"};
  r1.title = "Plantage";
  r1.project = "atelier";
  r2.ref = ReportRef{ReportRef::Source::tracker, "2"};
  r2.title = "Lenteur";
  r2.project = "atelier";
  b.toHandle = {r1, r2};
  int creates = 0;
  QList<Blocker::Target> opened;
  DashboardContent::Actions actions;
  // Counts calls, not cards: one confirmation for two cards must call this once.
  actions.createCards = [&] { ++creates; };
  actions.open = [&](const Blocker::Target& t) { opened << t; };
  DashboardContent content(b, std::nullopt, {}, actions);
  content.resize(1100, 2000);
  content.show();
  auto* create = content.findChild<QPushButton*>(QStringLiteral("cards.create"));
  ASSERT_TRUE(create);
  EXPECT_EQ(create->text(), QString::fromUtf8("Créer dans Orvo (2)…"));
  // The first click only opens the confirmation. The action runs from the confirmation's own
  // button, found by its name inside it.
  create->click();
  ASSERT_TRUE(content.confirmation());
  EXPECT_EQ(content.confirmation()->text(), QString::fromUtf8("Créer 2 cartes dans Orvo ?"));
  content.confirmation()->findChild<QPushButton*>(QStringLiteral("cards.confirm.create"))->click();
  EXPECT_EQ(creates, 1);

  auto* list = content.findChild<ToHandleList*>();
  ASSERT_TRUE(list);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);  // nothing highlighted: passed on
  EXPECT_TRUE(opened.isEmpty());
  // With nothing highlighted yet, K goes to the last of the two reports.
  QTest::keyClick(list, Qt::Key_K);
  EXPECT_EQ(list->state().current, r2.ref);
  QTest::keyClick(list, Qt::Key_J);
  QTest::keyClick(list, Qt::Key_J);
  EXPECT_EQ(list->state().current, r2.ref);
  // Moves up from the second report to the first, so Return must open the first.
  QTest::keyClick(list, Qt::Key_K);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(std::get<Report>(opened[0]).ref, r1.ref);
  // A new reading of the board keeps the highlighted line.
  content.setBoard(b, std::nullopt, {});
  // Widgets given up with deleteLater() remain children until their deferred delete is delivered.
  // Delivering it now makes sure that the list found and the tiles counted below belong to the new
  // board.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(content.findChild<ToHandleList*>()->state().current, r1.ref);
  EXPECT_EQ(content.findChildren<Tile*>().size(), 12);
}

// The link lines under the headline open with the same keys as the rows and tiles beside them.
TEST(DashboardContentView, TheLinkLinesAndTilesOpenWithReturnEnterAndSpace) {
  Dashboard b = full();
  // The filled board already has approvals waiting but no budget alert. Both links of the header
  // must exist for the table of controls below.
  b.budgetAlerts = {BudgetAlert{QStringLiteral("family:wesk"), QStringLiteral("Wesk"), 85, 100}};
  QList<Blocker::Target> opened;
  DashboardContent::Actions actions;
  actions.open = [&](const Blocker::Target& t) { opened << t; };
  DashboardContent content(b, std::nullopt, {}, actions);
  content.resize(1100, 2000);
  content.show();
  // Stays null when no tile has that title, which the assertion in the loop then reports.
  QWidget* approvalsTile = nullptr;
  for (Tile* t : content.findChildren<Tile*>())
    if (t->face().title == "Approbations en attente") approvalsTile = t;
  struct Control {
    QWidget* widget;
    bool toCosts;
  };
  const QList<Control> controls = {{content.findChild<QToolButton*>(QStringLiteral("header.approvals")), false},
                                   {content.findChild<QToolButton*>(QStringLiteral("header.budget")), true},
                                   {approvalsTile, false}};
  for (const Control& c : controls) {
    ASSERT_TRUE(c.widget);
    // Return and the keypad's Enter are two different keys in Qt, so handling one does not cover
    // the other.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
      SCOPED_TRACE(c.widget->objectName().toStdString() + " " + QKeySequence(key).toString().toStdString());
      // Emptied for each key, so that a size of one means this press opened exactly one target,
      // not two and not none.
      opened.clear();
      c.widget->setFocus(Qt::TabFocusReason);
      QTest::keyClick(c.widget, key);
      ASSERT_EQ(opened.size(), 1);
      // The two checks together pin the destination: the budget link goes to the costs, the
      // approvals link and tile to today.
      EXPECT_EQ(std::holds_alternative<Blocker::Costs>(opened[0]), c.toCosts);
      EXPECT_EQ(std::holds_alternative<Blocker::Today>(opened[0]), !c.toCosts);
    }
  }
}

TEST(DashboardContentView, ANewBoardFadesTheSameGreetingToTheAlertColouring) {
  Dashboard calm;
  // The fade is only visible from a calm start, so a default board that already asked for
  // attention would make the rest meaningless.
  ASSERT_FALSE(calm.needsAttention());
  DashboardContent content(calm);
  content.setUser(QStringLiteral("Lise"));
  content.resize(1100, 2000);
  content.show();
  auto* greeting = content.findChild<Greeting*>();
  ASSERT_TRUE(greeting);
  EXPECT_EQ(greeting->alertOpacity(), 0);
  Dashboard alert = calm;
  // Two approvals waiting are enough to turn the greeting to its alert colouring.
  alert.approvalsWaiting = 2;
  content.setBoard(alert, std::nullopt, {});
  QCoreApplication::processEvents();
  // The same greeting, now fading: the opacity starts where it was and runs for 0.6 s.
  ASSERT_EQ(content.findChild<Greeting*>(), greeting);
  EXPECT_TRUE(greeting->isVisibleTo(&content));
  EXPECT_EQ(greeting->text(), QStringLiteral("Hey Lise!"));
  EXPECT_TRUE(greeting->attention());
  auto* fade = greeting->findChild<QVariantAnimation*>();
  ASSERT_TRUE(fade);
  // Nothing waits between the new board and these reads, because the fade has to be caught while
  // it is still under way; a pause of 0.6 s here would find it finished.
  EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
  EXPECT_EQ(fade->duration(), 600);
  EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::InOutQuad);
  EXPECT_LT(greeting->alertOpacity(), 1);
  EXPECT_EQ(fade->endValue().toDouble(), 1.0);
}

}  // namespace
