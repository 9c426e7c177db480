// The main window's keys, the settings tab of the hub account and the updater's feed verdict.
#include "app/shell/AppWindows.h"
#include "app/shell/RootWindow.h"
#include "app/services/TessaretSession.h"
#include "app/shell/TessaretSettingsView.h"
#include "app/shell/Updater.h"

#include "support/AppProcess.h"
#include "support/Await.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// Drives the main window, its menus and its secondary windows by key presses, and the hub settings
// tab by clicks. The fixture gives each test its own temporary folder, an empty secret store and a
// session whose opener only records addresses. services() lends that session out as a raw pointer;
// windows are locals of the test body, so they are gone before the fixture releases it. Key tests
// first wait for the window to be exposed or active, since shortcuts depend on window state. The
// updater's verdict is checked apart, as a plain function of two versions.
struct Windows : ::testing::Test {
  QTemporaryDir dir;
  std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
  std::unique_ptr<TessaretSession> hub;
  QList<QUrl> browsed;
  void SetUp() override {
    TessaretSession::Services s;
    s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
    s.secrets = store;
    s.openBrowser = [this](const QUrl& u) {
      browsed << u;
      return true;
    };
    // Built here and not as a member initialiser because its services need the folder, the store
    // and the browsed list.
    hub = std::make_unique<TessaretSession>(std::move(s));
  }
  ShellServices services() {
    ShellServices s;
    s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
    s.secrets = store;
    s.hub = hub.get();
    return s;
  }
};

// Both shortcuts are Ctrl+R. Three presses give two entries: one on the dashboard, one on the
// costs, and none on the journal, which has no binding here. An ambiguous shortcut in Qt would
// fire neither, so the binding of the hidden screen must stay out of the way.
TEST_F(Windows, OneKeyBoundOnSeveralScreensActsOnlyOnTheScreenShown) {
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QStringList fired;
  window.bindShortcut(Screen::dashboard, Shortcuts::refreshDashboard, [&] { fired << "dashboard"; });
  window.bindShortcut(Screen::costs, Shortcuts::refreshCosts, [&] { fired << "costs"; });
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  window.setScreen(Screen::costs);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  window.setScreen(Screen::journal);
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(fired, (QStringList{"dashboard", "costs"}));
}

TEST_F(Windows, CtrlKOpensTheSearchFromAnyScreenAndTheButtonSaysSo) {
  RootWindow window(services());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setScreen(Screen::debug);
  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(window.searching());
  auto* action = window.findChild<QAction*>("root.search");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->text(), "Recherche globale");
  // The key is written in the platform's native form, so the expected text is built the same way
  // instead of being spelled out.
  EXPECT_EQ(action->toolTip(), "Recherche globale (" + QKeySequence("Ctrl+K").toString(QKeySequence::NativeText) + ")");
}

TEST_F(Windows, TheMenusCarryTheirItemsAndTheSettingsOpenOnCtrlComma) {
  AppWindows windows(services(), {});
  windows.root()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.root()));
  auto* updates = windows.root()->findChild<QAction*>("menu.updates");
  ASSERT_TRUE(updates);
  EXPECT_EQ(updates->text(), QString::fromUtf8("Rechercher les mises à jour…"));
  EXPECT_EQ(windows.root()->findChild<QAction*>("menu.whatsNew")->text(), QString::fromUtf8("Quoi de neuf…"));
  QTest::keyClick(windows.root(), Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(windows.settings());
  EXPECT_TRUE(windows.settings()->isVisible());
  QTest::keyClick(windows.root(), Qt::Key_Slash, Qt::ControlModifier);
  // Read after the key press, since the shortcut is what brings the window up.
  ASSERT_TRUE(windows.shortcuts());
  EXPECT_EQ(windows.shortcuts()->windowTitle(), "Raccourcis");
}

// The menu bar from the keyboard: Alt and the title's first letter open its menu; the title
// reads as before.
TEST_F(Windows, AltAndTheTitlesFirstLetterOpenEachMenu) {
  AppWindows windows(services(), {});
  windows.root()->show();
  QApplication::setActiveWindow(windows.root());
  ASSERT_TRUE(QTest::qWaitForWindowActive(windows.root()));
  const struct {
    const char* name;
    Qt::Key key;
    const char* title;
  } cases[] = {{"menu.veldin", Qt::Key_V, "Veldin"}, {"menu.help", Qt::Key_A, "Aide"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* menu = windows.root()->findChild<QMenu*>(c.name);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->accessibleName(), c.title);
    // The title may hold an "&" that marks its Alt letter; without it the title must read as
    // before, as the accessible name does.
    EXPECT_EQ(QString(menu->title()).remove(QLatin1Char('&')), c.title);
    QTest::keyClick(windows.root(), c.key, Qt::AltModifier);
    EXPECT_TRUE(test::spinUntil([&] { return menu->isVisible(); }, std::chrono::seconds(5)));
    // An open popup menu takes the keyboard, so it is closed before the next title's Alt key is
    // sent to the root window.
    menu->close();
  }
}

// The shortcuts and settings windows, opened from their keys, close on Escape and on Ctrl+W.
TEST_F(Windows, TheShortcutsAndSettingsWindowsCloseOnEscapeAndCtrlW) {
  AppWindows windows(services(), {});
  windows.root()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.root()));
  const struct {
    const char* name;
    Qt::Key key;
    // A function and not a pointer: it is called after the opening key, so it gives the window as
    // it stands then.
    std::function<QWidget*()> window;
  } cases[] = {{"shortcuts", Qt::Key_Slash, [&] { return windows.shortcuts(); }},
               {"settings", Qt::Key_Comma, [&]() -> QWidget* { return windows.settings(); }}};
  // Four runs: each of the two windows is opened twice, closed once by Escape and once by Ctrl+W.
  // The second opening also shows that a closed window can be brought back by its key.
  for (const auto& c : cases)
    for (const auto& [close, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
                                           std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
      SCOPED_TRACE(std::string(c.name) + (close == Qt::Key_W ? " on Ctrl+W" : " on Escape"));
      // The previous round left another window closed, so the root must be active again before it
      // is sent the opening key.
      windows.root()->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(windows.root()));
      QTest::keyClick(windows.root(), c.key, Qt::ControlModifier);
      QWidget* shown = c.window();
      ASSERT_TRUE(shown);
      ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
      // A real key press goes to the focused widget, so the key is sent there when the focus is
      // inside the shown window. A child that swallowed Escape would then be caught; without such
      // focus the window itself gets the key.
      QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == shown
                            ? QApplication::focusWidget()
                            : shown;
      QTest::keyClick(target, close, modifiers);
      EXPECT_FALSE(shown->isVisible());
    }
}

TEST_F(Windows, TheTessaretTabFollowsTheSession) {
  // The view takes the first share text as a value and the resend action as a function whose
  // returned text replaces it. The text changes only on the click, and the warning property turns
  // from false to true with it.
  TessaretSettingsView view(hub.get(), QString::fromUtf8("pas encore vérifiée"), [] {
    return QString::fromUtf8("Pas envoyée : Orvo n’a pas de boîte sur ce Mac");
  });
  view.show();
  auto* signIn = view.findChild<QPushButton*>("tessaret.signIn");
  auto* share = view.findChild<QLabel*>("tessaret.share");
  ASSERT_TRUE(signIn && share);
  EXPECT_TRUE(signIn->isVisible());
  EXPECT_FALSE(view.findChild<QLabel*>("tessaret.connected")->isVisible());
  EXPECT_FALSE(share->property("warning").toBool());
  QTest::mouseClick(signIn, Qt::LeftButton);
  // One click gives one recorded address; no real browser is opened.
  EXPECT_EQ(browsed.size(), 1);
  QTest::mouseClick(view.findChild<QPushButton*>("tessaret.resend"), Qt::LeftButton);
  EXPECT_EQ(share->text(), QString::fromUtf8("Pas envoyée : Orvo n’a pas de boîte sur ce Mac"));
  EXPECT_TRUE(share->property("warning").toBool());
  // A token but no name: "Connecté" to "à Tessaret".
  store->set("tessaret", "tok");
  TessaretSession::Services s;
  // A separate defaults file, so no name is found and the label falls back to "à Tessaret" while
  // the shared store supplies the token.
  s.defaults = Defaults::iniFile(dir.filePath("other.ini"));
  s.secrets = store;
  TessaretSession signedIn(std::move(s));
  TessaretSettingsView second(&signedIn, {}, {});
  second.show();
  EXPECT_TRUE(second.findChild<QLabel*>("tessaret.connected")->isVisible());
  EXPECT_EQ(second.findChild<QLabel*>("tessaret.connected")->text(), QString::fromUtf8("à Tessaret"));
  // Signing out must reach both sides: the session is no longer signed in, and the view offers its
  // sign-in button again.
  QTest::mouseClick(second.findChild<QPushButton*>("tessaret.signOut"), Qt::LeftButton);
  EXPECT_FALSE(signedIn.signedIn());
  EXPECT_TRUE(second.findChild<QPushButton*>("tessaret.signIn")->isVisible());
}

// Four cases: a higher version (0.2.0 over 0.1.0) is offered, an equal or lower one (0.1.0, 0.0.9)
// reads as up to date with the installed version named, and no version at all gives a message of
// failure, not "up to date".
TEST(UpdaterVerdict, OffersOnlyANewerVersion) {
  EXPECT_EQ(Updater::verdict(QString("0.2.0"), "0.1.0"),
            QString::fromUtf8("Veldin 0.2.0 est disponible (tu as la version 0.1.0) : installe-la depuis la page de téléchargement du studio."));
  EXPECT_EQ(Updater::verdict(QString("0.1.0"), "0.1.0"), QString::fromUtf8("Veldin est à jour (0.1.0)."));
  EXPECT_EQ(Updater::verdict(QString("0.0.9"), "0.1.0"), QString::fromUtf8("Veldin est à jour (0.1.0)."));
  EXPECT_TRUE(Updater::verdict(std::nullopt, "0.1.0").startsWith(QString::fromUtf8("Impossible")));
}

}  // namespace
