// Pictures of the settings tab of the hub account and of the shortcuts window, for a person to
// look at in build/snapshots/.
#include "app/shell/ShortcutsView.h"
#include "app/services/TessaretSession.h"
#include "app/shell/TessaretSettingsView.h"

#include "app/Snapshots.h"
#include "kit/Snapshot.h"
#include "support/AppProcess.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// Builds the hub settings tab for a signed-in session, and the shortcuts window, and writes each
// to a PNG. Besides the name label, the test only checks that the files exist; the look itself is
// judged by eye.
TEST(WindowSnapshots, SettingsTessaretSignedInAndShortcuts) {
  QTemporaryDir dir;
  auto store = std::make_shared<MemorySecretStore>();
  // The token and the name are in place before the session is built, so the view shows "Lavro"
  // from its first state, with no sign-in run.
  store->set("tessaret", "tok");
  TessaretSession::Services s;
  s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  // Set before s is moved into the session; afterwards s must not be used.
  s.defaults.setString("tessaret.name", "Lavro");
  s.secrets = store;
  TessaretSession session(std::move(s));
  TessaretSettingsView view(&session, QString::fromUtf8("Pas envoyée : Orvo n’a pas de boîte sur ce Mac"), {});
  EXPECT_EQ(view.findChild<QLabel*>("tessaret.connected")->text(), "Lavro");
  const QString settings = test::snapshotPath("SettingsTessaret.png");
  qim::writeSnapshot(&view, 460, false, settings);
  EXPECT_TRUE(QFile::exists(settings));

  ShortcutsView shortcuts;
  const QString path = test::snapshotPath("Shortcuts.png");
  qim::writeSnapshot(&shortcuts, 560, false, path);
  EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
