// The search palette: its state's decisions, and the view driven off-screen with the keys.
#include "app/shell/SearchView.h"

#include "app/Snapshots.h"
#include "app/widgets/Look.h"
#include "kit/Snapshot.h"
#include "support/AppProcess.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace veldin;

namespace {

// Each title contains "Atelier", so the query "atelier" can match all n hits. The ids p0, p1 and
// so on differ, which matters because the selection is compared by uid.
QList<SearchHit> manyProjects(int n) {
  QList<SearchHit> hits;
  for (int i = 0; i < n; ++i)
    hits << SearchHit(SearchHit::Kind::project, QString("p%1").arg(i), QString("Atelier %1").arg(i), "Outils");
  return hits;
}

// Three of the four hits carry "wesk" in a title or detail, while the automation has it in no
// field. Tests that type "wesk" therefore require at least three hits before they index into the
// results.
QList<SearchHit> sample() {
  return {SearchHit(SearchHit::Kind::project, "p-wesk", "Wesk", "Outils"),
          SearchHit(SearchHit::Kind::bug, "12", "Wesk plante au démarrage", "wesk"),
          SearchHit(SearchHit::Kind::run, "r-1", "nightly wesk", "échec"),
          SearchHit(SearchHit::Kind::automation, "t-1", "Tests de nuit", "Chaque jour")};
}

TEST(SearchState, TheFirstHitIsSelectedWhileTypingAndArrowsStayInside) {
  SearchState state{sample(), {}, {}};
  EXPECT_EQ(state.choose(), std::nullopt);  // blank query: no hit
  // With no hits there is nothing to step onto, so an arrow must leave the selection unset.
  state.move(1);
  EXPECT_EQ(state.selected, std::nullopt);
  state.setQuery("wesk");
  const QList<SearchHit> hits = state.hits();
  ASSERT_GE(hits.size(), 3);
  EXPECT_EQ(state.selected, hits.first().uid());
  state.move(-1);
  EXPECT_EQ(state.selected, hits.first().uid());
  // Ten steps outnumber the hits, so ending on the last one shows that the selection stops there.
  // Wrapping round three hits would end on the second instead.
  for (int i = 0; i < 10; ++i) state.move(1);
  EXPECT_EQ(state.selected, hits.last().uid());
  EXPECT_EQ(state.choose(), hits.last());
  // Writing the field directly plants a uid that matches no hit; choose() then falls back to the
  // first one.
  state.selected = "nothing";
  EXPECT_EQ(state.choose(), hits.first());
  state.setQuery("zzz");
  EXPECT_EQ(state.selected, std::nullopt);
  EXPECT_EQ(state.choose(), std::nullopt);
}

TEST(SearchState, AtMostFortyHitsAndTheEmptyLineCountsInFrench) {
  SearchState state{manyProjects(55), {}, {}};
  state.setQuery("atelier");
  EXPECT_EQ(state.hits().size(), 40);
  // Sixty steps pass both the 40 hits kept and the 55 supplied, so the selection must stop at the
  // last hit of the capped list.
  for (int i = 0; i < 60; ++i) state.move(1);
  EXPECT_EQ(state.selected, state.hits().last().uid());
  EXPECT_EQ(SearchState::emptyLine(312), QString::fromUtf8("312 éléments sur ce Mac. Tape quelques lettres."));
  // French uses the singular for 0 as well as 1, hence "0 élément" but "312 éléments".
  EXPECT_EQ(SearchState::emptyLine(1), QString::fromUtf8("1 élément sur ce Mac. Tape quelques lettres."));
  EXPECT_EQ(SearchState::emptyLine(0), QString::fromUtf8("0 élément sur ce Mac. Tape quelques lettres."));
  state.query = " \t ";
  EXPECT_TRUE(state.blank());
}

// Both callbacks write to the fixture, which GoogleTest builds anew for each test. The view is
// declared after events and opened, so it is created once they exist and destroyed before them.
struct SearchPalette : ::testing::Test {
  QStringList events;
  std::optional<SearchHit> opened;
  SearchView view{sample(), [this](const SearchHit& h) {
                    events << "open";
                    opened = h;
                  },
                  [this] { events << "dismiss"; }};
  // Lookup goes by Qt object name, and findChild returns null when no child has that name and
  // type. Renaming a widget in the view means renaming it here too.
  QLineEdit* field() { return view.findChild<QLineEdit*>("search.query"); }
  QListWidget* list() { return view.findChild<QListWidget*>("search.list"); }
};

TEST_F(SearchPalette, TypingArrowsAndReturnOpenTheHitAfterClosing) {
  view.show();
  QLabel* empty = view.findChild<QLabel*>("search.empty");
  EXPECT_EQ(empty->text(), QString::fromUtf8("4 éléments sur ce Mac. Tape quelques lettres."));
  QTest::keyClick(field(), Qt::Key_Return);
  EXPECT_TRUE(events.isEmpty());
  QTest::keyClicks(field(), "wesk");
  ASSERT_GE(list()->count(), 3);
  EXPECT_EQ(list()->currentRow(), 0);
  QTest::keyClick(field(), Qt::Key_Down);
  EXPECT_EQ(list()->currentRow(), 1);
  // The first Up goes from row 1 to row 0; the second checks that the top row holds.
  QTest::keyClick(field(), Qt::Key_Up);
  QTest::keyClick(field(), Qt::Key_Up);
  EXPECT_EQ(list()->currentRow(), 0);
  // Moving to row 1 makes the opened hit differ from the default first one.
  QTest::keyClick(field(), Qt::Key_Down);
  const QList<SearchHit> hits = view.state().hits();
  QTest::keyClick(field(), Qt::Key_Return);
  // The order counts: the palette is dismissed before the hit is opened.
  EXPECT_EQ(events, (QStringList{"dismiss", "open"}));
  EXPECT_EQ(opened, hits[1]);
}

TEST_F(SearchPalette, ADoubleClickOpensThatRowWhateverIsSelected) {
  view.show();
  QTest::keyClicks(field(), "wesk");
  const QList<SearchHit> hits = view.state().hits();
  ASSERT_GE(hits.size(), 3);
  QListWidgetItem* third = list()->item(2);
  // visualItemRect gives viewport coordinates, so the clicks go to the viewport and need no
  // mapping.
  const QRect rect = list()->visualItemRect(third);
  QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(opened, hits[2]);
  EXPECT_EQ(events.first(), "dismiss");
}

TEST_F(SearchPalette, NoMatchShowsTheQueryAndKeysDoNothing) {
  view.show();
  QTest::keyClicks(field(), "xyzzy");
  auto* results = view.findChild<QStackedWidget*>("search.results");
  EXPECT_EQ(results->currentIndex(), 1);
  EXPECT_TRUE(view.findChild<QLabel*>("search.none")->text().contains("xyzzy"));
  QTest::keyClick(field(), Qt::Key_Down);
  // Return without a match must neither open a hit nor dismiss the palette.
  QTest::keyClick(field(), Qt::Key_Return);
  EXPECT_TRUE(events.isEmpty());
}

// The query is in the title-3 font, smaller only as far as its prompt needs to fit the palette's
// width, never below the body; a row's kind is in the caption font.
TEST_F(SearchPalette, TheQueryIsTitleThreeFittedToItsPromptAndTheKindACaption) {
  view.show();
  const QFont query = field()->font();
  EXPECT_LE(query.pointSizeF(), styleFont(TextStyle::title3).pointSizeF());
  EXPECT_GE(query.pointSizeF(), styleFont(TextStyle::body).pointSizeF());
  EXPECT_LE(QFontMetrics(query).horizontalAdvance(field()->placeholderText()), view.width() - 2 * 14 - 8);
  QTest::keyClicks(field(), "wesk");
  ASSERT_GE(list()->count(), 1);
  QWidget* row = list()->itemWidget(list()->item(0));
  const QList<QLabel*> labels = row->findChildren<QLabel*>();
  // The kind label is found by its visible text, so this relies on the first row being a project.
  const auto kind = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Projet"; });
  ASSERT_NE(kind, labels.end());
  EXPECT_EQ((*kind)->font().pointSizeF(), styleFont(TextStyle::caption).pointSizeF());
}

TEST_F(SearchPalette, Snapshot) {
  view.show();
  QTest::keyClicks(field(), "wesk");
  const QString path = test::snapshotPath("SearchView.png");
  qim::writeSnapshot(&view, 640, false, path);
  // Only the file's existence is checked; the image is not compared with a reference.
  EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
