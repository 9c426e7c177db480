// Where the dashboard and approvals screens sit in the main window: each in its slot, the
// dashboard's « Actualiser » on the window's shared Ctrl+R while it is shown.
#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/DashboardView.h"
#include "app/dashboard/Today.h"
#include "app/dashboard/TodayView.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"

#include "support/Await.h"
#include "../services/IdleHub.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

TEST(DashboardWiring, BothScreensInTheirSlotsAndCtrlRLoadsTheShownDashboard) {
  QTemporaryDir dir;
  ShellServices s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  IdleHub hub(dir.filePath("hub.ini"));
  hub.into(s);
  OpenRef router;
  s.router = &router;
  RootWindow window(s);
  EXPECT_TRUE(qobject_cast<DashboardView*>(window.page(Screen::dashboard)));
  EXPECT_TRUE(qobject_cast<TodayView*>(window.page(Screen::today)));
  DashboardModel* model = &window.dashboard();
  EXPECT_EQ(window.badge(Screen::today), 0);

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The window loads the dashboard once when it is shown.
  ASSERT_TRUE(spinUntil([&] { return model->loads() == 1 && !model->loading(); }));
  window.setScreen(Screen::today);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(model->loads(), 1);  // not shown: untouched
  window.setScreen(Screen::dashboard);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return model->loads() == 2 && !model->loading(); }));
  // No key file in the test's home: the key's sentence is the error line.
  EXPECT_TRUE(model->error());
}
