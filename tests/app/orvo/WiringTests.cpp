// Where the Orvo screens sit in the application: the settings window's "Notifications" tab.
#include "app/orvo/NotificationsSettingsView.h"
#include "app/shell/AppWindows.h"
#include "app/shell/RootWindow.h"
#include "app/shell/TessaretSession.h"

#include "support/Await.h"

#include <QDialog>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

TEST(OrvoWiring, TheNotificationsTabIsTheNotificationSettings) {
  QTemporaryDir dir;
  auto store = std::make_shared<MemorySecretStore>();
  TessaretSession::Services hs;
  hs.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  hs.secrets = store;
  TessaretSession hub(std::move(hs));
  ShellServices s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  s.secrets = store;
  s.hub = &hub;
  AppWindows windows(s, {});
  windows.showSettings();
  ASSERT_TRUE(windows.settings());
  auto* tabs = windows.settings()->findChild<QTabWidget*>("settings.tabs");
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->tabText(0), "Notifications");
  auto* view = qobject_cast<NotificationsSettingsView*>(tabs->widget(0));
  ASSERT_TRUE(view);
  // Shown, it reads Orvo: without a key file it says so.
  ASSERT_TRUE(test::spinUntil([&] { return view->state().message.has_value(); }));
  EXPECT_TRUE(view->state().message->startsWith(QString::fromUtf8("Clé Orvo introuvable")));
  windows.settings()->hide();
}

}  // namespace
