// Where the hub screens sit in the main window: the bugs screen in its slot with the badge of its
// open bugs, and a report link opening the report sheet over the window.
#include "app/hub/BugsScreen.h"
#include "app/hub/DocsScreen.h"
#include "app/hub/ReportView.h"
#include "app/hub/RoadmapsView.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"
#include "app/services/TessaretSession.h"

#include "support/Await.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;

TEST(HubWiring, TheBugsSlotHoldsTheBugsScreenAndAReportLinkOpensItsSheet) {
  QTemporaryDir dir;
  auto store = std::make_shared<MemorySecretStore>();  // no token: nothing goes to the hub
  TessaretSession::Services hs;
  hs.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  hs.secrets = store;
  TessaretSession hub(std::move(hs));
  OpenRef router;
  ShellServices s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  s.secrets = store;
  s.hub = &hub;
  s.router = &router;
  RootWindow window(s);
  EXPECT_TRUE(qobject_cast<BugsScreen*>(window.page(Screen::bugs)));
  EXPECT_TRUE(qobject_cast<DocsScreen*>(window.page(Screen::docs)));
  EXPECT_TRUE(qobject_cast<RoadmapsView*>(window.page(Screen::roadmaps)));
  EXPECT_EQ(window.badge(Screen::bugs), 0);

  router.setReport(ReportRef{ReportRef::Source::tracker, "42"});
  EXPECT_EQ(router.report(), std::nullopt);  // taken
  auto* sheet = window.findChild<QDialog*>("reportSheet");
  ASSERT_TRUE(sheet);
  auto* view = sheet->findChild<ReportView*>();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isSheet());
  EXPECT_EQ(view->state().report.ref.tag(), "qim:bug/42");
  sheet->reject();
}
