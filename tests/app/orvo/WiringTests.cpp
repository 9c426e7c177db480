// Where the Orvo screens sit in the application: the settings window's "Notifications" tab.
#include "app/orvo/NotificationsSettingsView.h"
#include "app/shell/AppWindows.h"
#include "app/shell/RootWindow.h"
#include "app/services/TessaretSession.h"

#include "support/Await.h"

#include "app/orvo/AutomationsView.h"
#include "app/orvo/CostsView.h"
#include "app/services/OpenRef.h"

#include "app/widgets/Icons.h"
#include "../services/IdleHub.h"

#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

TEST(OrvoWiring, TheSymbolsAreBundled) {
  for (const char* name : {"plus", "arrow.clockwise", "ellipsis.circle", "xmark.circle.fill",
                           "checkmark.circle.fill", "exclamationmark.triangle", "bolt.horizontal.circle"}) {
    Icons::icon(QString::fromLatin1(name));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"))) << name;
  }
}

TEST(OrvoWiring, TheNotificationsTabIsTheNotificationSettings) {
  QTemporaryDir dir;
  // Both service sets get this one secret store, and both settings objects are opened on the same
  // d.ini, so the session and the windows start from the same empty state.
  auto store = std::make_shared<MemorySecretStore>();
  TessaretSession::Services hs;
  hs.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  hs.secrets = store;
  // AppWindows receives only the address of this session through ShellServices, so it is declared
  // first and destroyed after the windows.
  TessaretSession hub(std::move(hs));
  ShellServices s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  s.secrets = store;
  s.hub = &hub;
  AppWindows windows(s, {});
  windows.showSettings();
  ASSERT_TRUE(windows.settings());
  // The lookup goes by object name and the checks below by tab position, so renaming
  // "settings.tabs" or putting another tab first fails here.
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

TEST(OrvoWiring, TheAutomationsScreenAndItsShortcutsActOnlyThere) {
  QTemporaryDir dir;
  ShellServices s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  // ShellServices carries plain pointers to objects such as the router below, so the hub and the
  // router are declared before the window that uses them.
  test::IdleHub hub(dir.filePath("hub.ini"));
  hub.into(s);
  OpenRef router;
  s.router = &router;
  RootWindow window(s);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* automations = qobject_cast<AutomationsView*>(window.page(Screen::automations));
  ASSERT_TRUE(automations);
  // Ctrl+N does nothing on another screen.
  window.setScreen(Screen::dashboard);
  // The key goes to the window, not to the automations page, so the window has to decide from the
  // current screen whether the shortcut applies.
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_FALSE(automations->editorSheet());
  window.setScreen(Screen::automations);
  // Shown, the screen loads: without a key file it says so.
  ASSERT_TRUE(test::spinUntil([&] { return automations->state().loaded; }));
  // The error is dereferenced without a check of its own; the wait for loaded just above is what
  // makes it readable here.
  EXPECT_TRUE(automations->state().error->startsWith(QString::fromUtf8("Clé Orvo introuvable")));
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(automations->editorSheet());
  EXPECT_EQ(automations->editorSheet()->windowTitle(), "Nouvel automatisme");
  // The sheet is dismissed before the test moves on to other screens.
  automations->editorSheet()->reject();

  // The costs screen keeps its model while other screens are shown.
  auto* costs = qobject_cast<CostsView*>(window.page(Screen::costs));
  ASSERT_TRUE(costs);
  // page() has already returned the costs view, but its model is waited for only once the screen
  // is current.
  window.setScreen(Screen::costs);
  ASSERT_TRUE(test::spinUntil([&] { return costs->model()->loaded(); }));
  EXPECT_TRUE(costs->model()->error()->startsWith(QString::fromUtf8("Clé Orvo introuvable")));
  window.setScreen(Screen::dashboard);
  window.setScreen(Screen::costs);
  // This compares addresses: coming back must give the very same model object, not a new one with
  // equal contents.
  EXPECT_EQ(qobject_cast<CostsView*>(window.page(Screen::costs))->model(), costs->model());
}

}  // namespace
