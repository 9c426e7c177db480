// Where the insight screens sit in the main window: each in its sidebar slot, the journal's
// "Actualiser" on the window's shared Ctrl+R while the journal is shown.
#include "app/insights/DebugView.h"
#include "app/insights/JournalView.h"
#include "app/insights/SecurityView.h"
#include "app/insights/TimelineView.h"
#include "app/insights/WeeklyView.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"

#include "InsightTestSupport.h"
#include "support/Await.h"
#include "../services/IdleHub.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

// Builds one real window over a temporary folder, checks by cast that each insight page has the
// expected type, then follows the journal's entry count as its file grows. The count goes from 1,
// stays at 1 after Ctrl+R on the dashboard, and reaches 3 after Ctrl+R on the journal.
TEST(InsightsWiring, EachScreenInItsSlotAndCtrlRRereadsTheJournal) {
  QTemporaryDir dir;
  qputenv("VELDIN_UNITE", dir.path().toLocal8Bit());
  writeText(dir.filePath("journal.md"), "2026-03-02 · Tobrin · Export CSV\n");
  ShellServices s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  IdleHub hub(dir.filePath("hub.ini"));
  hub.into(s);
  // Declared before the window and so destroyed after it; the services hold only its address.
  OpenRef router;
  s.router = &router;
  RootWindow window(s);
  EXPECT_TRUE(qobject_cast<DebugView*>(window.page(Screen::debug)));
  EXPECT_TRUE(qobject_cast<SecurityView*>(window.page(Screen::security)));
  EXPECT_TRUE(qobject_cast<WeeklyView*>(window.page(Screen::weekly)));
  EXPECT_TRUE(qobject_cast<TimelineView*>(window.page(Screen::timeline)));
  auto* journal = qobject_cast<JournalView*>(window.page(Screen::journal));
  ASSERT_TRUE(journal);
  EXPECT_FALSE(window.timelineList()->releases());

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setScreen(Screen::journal);
  // Stops here if nothing was loaded, since the next line dereferences the entries.
  ASSERT_TRUE(journal->state().entries);
  EXPECT_EQ(journal->state().entries->size(), 1);
  // The file now holds two lines against one loaded, so a reread by the hidden journal would show
  // as 2.
  writeText(dir.filePath("journal.md"), "2026-03-02 · Tobrin · Export CSV\n2026-03-03 · Wesk · Synchro\n");
  window.setScreen(Screen::dashboard);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(journal->state().entries->size(), 1);  // not shown: untouched
  window.setScreen(Screen::journal);
  // Written after the switch to the journal, so that showing the screen cannot account for the
  // third entry.
  writeText(dir.filePath("journal.md"), "2026-03-02 · Tobrin · Export CSV\n2026-03-03 · Wesk · Synchro\n2026-03-04 · Zarni · Carte\n");
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(journal->state().entries->size(), 3);
  qunsetenv("VELDIN_UNITE");
}
