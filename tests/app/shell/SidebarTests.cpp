// The screens and groups as data, the fold state kept in "sidebar.folded", and the main window's
// sidebar driven off-screen.
#include "app/shell/Folding.h"
#include "app/shell/RootWindow.h"
#include "app/shell/Screen.h"

#include "support/AppProcess.h"
#include "app/Framed.h"
#include "app/Snapshots.h"
#include "app/widgets/Look.h"
#include "kit/AppIdentity.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"
#include "../services/IdleHub.h"

#include <QApplication>
#include <QImage>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

TEST(Screens, TitlesGroupsAndOrder) {
  ASSERT_EQ(Screens::all().size(), 15);
  EXPECT_EQ(rawValue(Screen::timeline), "Releases");
  EXPECT_EQ(rawValue(Screen::releases), "Sorties");
  EXPECT_EQ(screenFromRaw("Bugs & idées"), Screen::bugs);
  EXPECT_EQ(screenFromRaw("bugs & idées"), std::nullopt);
  EXPECT_EQ(groupFromRaw(QString::fromUtf8("Aujourd’hui")), SidebarGroup::today);
  EXPECT_EQ(groupFromRaw("Aujourd'hui"), std::nullopt);
  // Every screen belongs to exactly one group, the one it names.
  QList<Screen> seen;
  for (SidebarGroup g : SidebarGroups::all())
    for (Screen s : screens(g)) {
      EXPECT_EQ(group(s), g);
      seen << s;
    }
  EXPECT_EQ(seen.size(), 15);
  EXPECT_EQ(QSet<Screen>(seen.begin(), seen.end()).size(), 15);
  EXPECT_EQ(screens(SidebarGroup::today),
            (QList<Screen>{Screen::dashboard, Screen::today, Screen::bugs, Screen::security}));
}

TEST(Folding, ReadsAndWritesTheFoldedHeaders) {
  const QString plus = "Plus";
  EXPECT_FALSE(Folding::isOpen(Folding::initial(), SidebarGroup::more));
  EXPECT_TRUE(Folding::isOpen(Folding::initial(), SidebarGroup::today));
  // Empty pieces fold nothing.
  const QString sparse = ",Plus,,";
  for (SidebarGroup g : SidebarGroups::all())
    EXPECT_EQ(Folding::isOpen(sparse, g), g != SidebarGroup::more);
  // Folding then unfolding a group leaves the others sorted.
  const QString two = Folding::withOpen("Plus,Orvo", SidebarGroup::ship, false);
  EXPECT_EQ(two, "Livrer,Orvo,Plus");
  EXPECT_EQ(Folding::withOpen(two, SidebarGroup::ship, true), "Orvo,Plus");
  EXPECT_EQ(Folding::withOpen(plus, SidebarGroup::ship, false), "Livrer,Plus");
  // The typographic apostrophe is stored as it is and reads back.
  const QString today = Folding::withOpen("", SidebarGroup::today, false);
  EXPECT_EQ(today, QString::fromUtf8("Aujourd’hui"));
  EXPECT_FALSE(Folding::isOpen(today, SidebarGroup::today));
  // Unknown pieces stay and fold nothing.
  EXPECT_EQ(Folding::withOpen("Zeta,Plus", SidebarGroup::more, true), "Zeta");
  QString all = "Plus";
  for (SidebarGroup g : SidebarGroups::all()) all = Folding::withOpen(all, g, true);
  EXPECT_EQ(all, "");
}

struct WindowFixture : ::testing::Test {
  QTemporaryDir dir;
  test::IdleHub hub{dir.filePath("hub.ini")};
  ShellServices services() {
    ShellServices s;
    s.defaults = Defaults::iniFile(dir.filePath("defaults.ini"));
    hub.into(s);
    return s;
  }
};

TEST_F(WindowFixture, ClickingARowShowsItsScreenAndFoldingIsStored) {
  RootWindow window(services());
  window.show();
  EXPECT_EQ(window.minimumSize(), QSize(760, 460));
  EXPECT_EQ(window.windowTitle(), "Veldin");
  auto* detail = window.findChild<QStackedWidget*>("root.detail");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->currentWidget()->objectName(), "screen.dashboard");

  auto* sidebar = window.findChild<QTreeWidget*>("sidebar");
  ASSERT_TRUE(sidebar);
  QTreeWidgetItem* products = sidebar->topLevelItem(1);
  ASSERT_EQ(products->text(0), "Produits");
  QTreeWidgetItem* roadmaps = products->child(1);
  ASSERT_EQ(roadmaps->text(0), "Feuilles de route");
  const QRect rect = sidebar->visualItemRect(roadmaps);
  QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(window.screen(), Screen::roadmaps);
  EXPECT_EQ(detail->currentWidget()->objectName(), "screen.roadmaps");

  // The "Plus" group starts folded; the others open.
  EXPECT_FALSE(sidebar->topLevelItem(4)->isExpanded());
  EXPECT_TRUE(products->isExpanded());
  sidebar->collapseItem(sidebar->topLevelItem(2));
  EXPECT_EQ(window.services().defaults.string("sidebar.folded"), "Livrer,Plus");
  RootWindow again(services());
  EXPECT_FALSE(again.isOpen(SidebarGroup::ship));
  EXPECT_FALSE(again.findChild<QTreeWidget*>("sidebar")->topLevelItem(2)->isExpanded());

  window.setScreen(std::nullopt);
  EXPECT_EQ(detail->currentWidget()->objectName(), "screen.dashboard");
  EXPECT_EQ(sidebar->currentItem()->text(0), "Tableau de bord");
}

TEST_F(WindowFixture, AFoldedGroupShowsTheTotalOfItsBadgesAndAnUnfoldedOneNever) {
  ShellServices s = services();
  // A Monday with this week's report not yet opened, and two debug errors received.
  s.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC); };
  s.debugErrors = [] { return 2; };
  RootWindow window(std::move(s));
  auto* sidebar = window.findChild<QTreeWidget*>("sidebar");
  QTreeWidgetItem* plus = sidebar->topLevelItem(4);
  ASSERT_EQ(plus->text(0), "Plus");
  EXPECT_EQ(window.badge(Screen::weekly), 1);
  EXPECT_EQ(window.badge(Screen::debug), 2);
  EXPECT_EQ(plus->text(1), "3");
  // Unfolded: the rows carry the badges, the header none.
  window.setOpen(SidebarGroup::more, true);
  EXPECT_EQ(plus->text(1), "");
  EXPECT_EQ(plus->child(0)->text(1), "1");
  EXPECT_EQ(plus->child(2)->text(1), "2");
  EXPECT_EQ(plus->child(1)->text(1), "");  // a badge of 0 shows nothing
  // A folded group whose badges are all 0 shows no number.
  window.setOpen(SidebarGroup::ship, false);
  EXPECT_EQ(sidebar->topLevelItem(2)->text(1), "");
}

// The pixels of the sidebar's viewport inside one row, in the highlight colour.
int framed(QTreeWidget* sidebar, QTreeWidgetItem* row) {
  return test::framed(sidebar->viewport(), sidebar->visualItemRect(row));
}

TEST_F(WindowFixture, AGroupHeaderFoldsOnAClickAndOnReturnOrSpaceAndTheKeyboardRowIsFramed) {
  RootWindow window(services());
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* sidebar = window.findChild<QTreeWidget*>("sidebar");
  QTreeWidgetItem* dashboard = sidebar->topLevelItem(0)->child(0);
  QTreeWidgetItem* plus = sidebar->topLevelItem(4);
  ASSERT_EQ(plus->text(0), "Plus");
  ASSERT_FALSE(plus->isExpanded());
  auto folded = [&] { return window.services().defaults.string("sidebar.folded").value_or("?"); };

  // A click on the header's title, away from its arrow, unfolds it; another folds it again.
  auto click = [&](QTreeWidgetItem* item) {
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualItemRect(item).center());
  };
  click(plus);
  EXPECT_TRUE(plus->isExpanded());
  EXPECT_EQ(folded(), "");
  // The shown screen stays and its row keeps the selection.
  EXPECT_EQ(window.screen(), Screen::dashboard);
  EXPECT_EQ(sidebar->selectedItems(), QList<QTreeWidgetItem*>{dashboard});
  click(plus);
  EXPECT_FALSE(plus->isExpanded());
  EXPECT_EQ(folded(), "Plus");
  // The small arrow folds it once, as before.
  const QRect title = sidebar->visualItemRect(plus);
  QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                    QPoint(title.left() - sidebar->indentation() / 2, title.center().y()));
  EXPECT_TRUE(plus->isExpanded());
  window.setOpen(SidebarGroup::more, false);

  // From the keyboard: Tab reaches the sidebar, the arrows a header, Return and Space fold and
  // unfold it.
  sidebar->setCurrentItem(dashboard);
  window.findChild<QWidget*>("dashboard.family")->setFocus();
  for (int i = 0; i < 100 && !sidebar->hasFocus(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(sidebar->hasFocus());
  QTreeWidgetItem* today = sidebar->topLevelItem(0);
  QTest::keyClick(sidebar, Qt::Key_Up);
  ASSERT_EQ(sidebar->currentItem(), today);
  EXPECT_GT(framed(sidebar, today), 0);  // the row the keyboard is on shows it
  EXPECT_EQ(framed(sidebar, sidebar->topLevelItem(1)), 0);
  QTest::keyClick(sidebar, Qt::Key_Return);
  EXPECT_FALSE(today->isExpanded());
  EXPECT_EQ(folded(), QString::fromUtf8("Aujourd’hui,Plus"));
  QTest::keyClick(sidebar, Qt::Key_Space);
  EXPECT_TRUE(today->isExpanded());
  QTest::keyClick(sidebar, Qt::Key_End);
  ASSERT_EQ(sidebar->currentItem(), plus);
  QTest::keyClick(sidebar, Qt::Key_Space);
  EXPECT_TRUE(plus->isExpanded());
  EXPECT_EQ(folded(), "");
  QTest::keyClick(sidebar, Qt::Key_Down);
  EXPECT_EQ(window.screen(), screens(SidebarGroup::more).first());
  // Return on a screen's row folds nothing.
  QTest::keyClick(sidebar, Qt::Key_Return);
  EXPECT_TRUE(plus->isExpanded());
}

// The window opens in the look of the desktop's palette, and its symbols and disabled buttons
// are drawn for that look.
TEST_F(WindowFixture, ADarkDesktopOpensTheWindowInTheDarkLook) {
  const QPalette desktop = QApplication::palette();
  for (const bool dark : {true, false}) {
    // A desktop palette of its own, dark or light: the window takes the matching look.
    QApplication::setPalette(QPalette(dark ? QColor(0x35, 0x35, 0x38) : QColor(0xF0, 0xF0, 0xF0)));
    RootWindow window(services());
    const qim::Appearance look = qim::Appearance::forDark(dark);
    EXPECT_EQ(window.palette().color(QPalette::Window), look.window()) << dark;
    // A disabled button is drawn on the look's button colour, not Qt's light default.
    EXPECT_EQ(window.palette().color(QPalette::Disabled, QPalette::Button),
              window.palette().color(QPalette::Active, QPalette::Button)) << dark;
    // The sidebar's symbols are drawn in its text colour.
    auto* sidebar = window.findChild<QTreeWidget*>("sidebar");
    ASSERT_TRUE(sidebar);
    const QImage symbol = sidebar->topLevelItem(0)->child(0)->icon(0).pixmap(QSize(16, 16), 2.0).toImage();
    int drawn = 0, inText = 0;
    const QColor text = sidebar->palette().color(QPalette::Text);
    for (int y = 0; y < symbol.height(); ++y)
      for (int x = 0; x < symbol.width(); ++x) {
        const QColor c = symbol.pixelColor(x, y);
        if (c.alpha() < 250) continue;
        ++drawn;
        inText += std::abs(c.red() - text.red()) <= 2 && std::abs(c.blue() - text.blue()) <= 2;
      }
    EXPECT_GT(drawn, 10) << dark;
    EXPECT_EQ(inText, drawn) << dark;
    EXPECT_EQ(Look::of(sidebar).dark, dark);
  }
  QApplication::setPalette(desktop);
}

// The selected row's symbol takes the accent with its title; the other rows' keep the text colour.
TEST_F(WindowFixture, TheSelectedRowsSymbolTakesTheAccent) {
  RootWindow window(services());
  window.resize(1180, 760);
  window.show();
  QCoreApplication::processEvents();
  auto* sidebar = window.findChild<QTreeWidget*>("sidebar");
  ASSERT_TRUE(sidebar);
  const QImage drawn = sidebar->viewport()->grab().toImage();
  const qreal ratio = drawn.devicePixelRatio();
  const QColor accent = qim::AppIdentity::veldin().accent;
  const QColor text = sidebar->palette().color(QPalette::Text);
  // The pixels of a row's symbol (where the row's delegate puts it) near a colour.
  const auto near = [&](QTreeWidgetItem* row, const QColor& colour) {
    const QRect item = sidebar->visualItemRect(row);
    const QRect symbol(item.left() + 20, item.center().y() - 8, 16, 16);
    int count = 0;
    for (int y = int(symbol.top() * ratio); y < int((symbol.bottom() + 1) * ratio); ++y)
      for (int x = int(symbol.left() * ratio); x < int((symbol.right() + 1) * ratio); ++x) {
        const QColor c = drawn.pixelColor(x, y);
        count += std::abs(c.red() - colour.red()) <= 6 && std::abs(c.green() - colour.green()) <= 6 &&
                 std::abs(c.blue() - colour.blue()) <= 6;
      }
    return count;
  };
  QTreeWidgetItem* dashboard = sidebar->topLevelItem(0)->child(0);
  QTreeWidgetItem* approvals = sidebar->topLevelItem(0)->child(1);
  ASSERT_EQ(sidebar->currentItem(), dashboard);
  EXPECT_GT(near(dashboard, accent), 8);
  EXPECT_EQ(near(dashboard, text), 0);
  EXPECT_GT(near(approvals, text), 8);
  EXPECT_EQ(near(approvals, accent), 0);
}

TEST_F(WindowFixture, SnapshotOfTheMainWindow) {
  ShellServices s = services();
  s.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC); };
  s.debugErrors = [] { return 2; };
  RootWindow window(std::move(s));
  window.resize(1180, 760);
  const QString path = test::snapshotPath("RootWindow.png");
  qim::writeSnapshot(&window, 1180, false, path);
  EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
