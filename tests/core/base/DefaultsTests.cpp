#include "core/base/Defaults.h"
#include "platform/SettingsStore.h"

#include "support/Child.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace veldin;

TEST(Defaults, KeepsTextsAndDocumentsAcrossInstances) {
  QTemporaryDir dir;
  const QString path = dir.filePath("defaults.ini");
  {
    Defaults d = Defaults::iniFile(path);
    EXPECT_FALSE(d.string("paths.sites").has_value());
    d.setString("paths.sites", "/tmp/Sites é");
    d.setData("dashboard.pins", R"([{"ref":"qim:bug/1"}])");
    d.setValue("debugKeep", true);
    d.sync();
  }
  Defaults again = Defaults::iniFile(path);
  EXPECT_EQ(again.string("paths.sites"), QString("/tmp/Sites é"));
  EXPECT_EQ(again.data("dashboard.pins"), QByteArray(R"([{"ref":"qim:bug/1"}])"));
  EXPECT_TRUE(again.contains("debugKeep"));
  again.remove("dashboard.pins");
  EXPECT_FALSE(again.data("dashboard.pins").has_value());
}

// A write the disk cuts short (here a 64 KiB size limit, in a child process) leaves the old file
// whole and its keys readable, and the caller hears of it; the value asked for is not kept.
TEST(Defaults, AWriteCutShortLeavesTheOldFileWholeAndIsTold) {
  QTemporaryDir dir;
  const QString path = dir.filePath("veldin.conf");
  const QByteArray budgets(60 * 1024, 'b');
  {
    Defaults d = Defaults::iniFile(path);
    ASSERT_EQ(d.setData("costs.budgets", budgets), std::nullopt);
    ASSERT_EQ(d.setString("zz.after", "kept"), std::nullopt);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  const struct {
    const char* what;
    std::function<std::optional<QString>(Defaults&)> write;
  } cases[] = {
      {"a bigger document", [](Defaults& d) { return d.setData("bugs.triage", QByteArray(8 * 1024, 't')); }},
      {"a small text pushing it over", [](Defaults& d) { return d.setString("a.note", QString(6 * 1024, 'n')); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int code = test::withFilesCutAt64KiB([&] {
      Defaults d = Defaults::iniFile(path);
      const std::optional<QString> failure = c.write(d);
      if (!failure) return 1;
      if (*failure != QString::fromUtf8("Les réglages n’ont pas pu être enregistrés (disque plein ou fichier protégé)."))
        return 2;
      if (d.contains("bugs.triage") || d.contains("a.note")) return 3;  // undone
      return 0;
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    Defaults again = Defaults::iniFile(path);
    EXPECT_EQ(again.data("costs.budgets"), budgets);
    EXPECT_EQ(again.string("zz.after"), QString("kept"));
  }
}

// The application keeps one store: the core's defaults and the kit's records meet in it, and
// what an older second file holds is taken in once, without overriding the store.
// A file that cannot be opened at all (here its folder is a file, which stops any user, even
// one the permissions let through) is told at each write, and what was asked is not kept.
TEST(Defaults, AFileThatCannotBeOpenedIsToldAtEachWriteAndKeepsNothing) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("a-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Defaults defaults = Defaults::iniFile(dir.filePath("a-file/veldin.conf"));
  const QString told = QString::fromUtf8("Les réglages n’ont pas pu être enregistrés (disque plein ou fichier protégé).");
  EXPECT_EQ(defaults.setString("budget", "120"), told);
  EXPECT_EQ(defaults.string("budget"), std::nullopt);
  EXPECT_EQ(defaults.setString("budget", "90"), told);
  EXPECT_EQ(defaults.string("budget"), std::nullopt);
}

TEST(Defaults, TheStandardDefaultsAreTheOneStoreAndTakeInAnOlderFile) {
  EXPECT_EQ(SettingsStore::user()->fileName(), QSettings(SettingsStore::format(), QSettings::UserScope,
                                                         "qimco", "veldin").fileName());
  ASSERT_EQ(Defaults::standard().setString("one.store", "yes"), std::nullopt);
  EXPECT_EQ(SettingsStore::user()->value("one.store").toString(), QString("yes"));

  QTemporaryDir dir;
  const QString older = dir.filePath("Veldin.conf");
  {
    QSettings kit(older, QSettings::IniFormat);
    kit.setValue("QimLastSeenVersion", "1.4");
    kit.setValue("shared", "old");
  }
  const auto store = SettingsStore::file(dir.filePath("veldin.conf"));
  store->setValue("shared", "new");
  ASSERT_EQ(SettingsStore::sync(*store), std::nullopt);
  {
    QSettings kit(older, QSettings::IniFormat);
    SettingsStore::absorb(*store, kit);
  }
  EXPECT_EQ(store->value("QimLastSeenVersion").toString(), QString("1.4"));
  EXPECT_EQ(store->value("shared").toString(), QString("new"));
  EXPECT_FALSE(QFile::exists(older));
  EXPECT_EQ(Defaults::iniFile(dir.filePath("veldin.conf")).string("QimLastSeenVersion"), QString("1.4"));
}
