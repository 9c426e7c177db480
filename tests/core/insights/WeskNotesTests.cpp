/*
 * Checks how a target folder is chosen from the sync JSON, how a note gets an unused file name,
 * how a link to it is built and how it reaches the disk. The choosing and naming tests answer
 * existence questions through a predicate, so their results do not depend on the machine; the
 * writing tests use temporary folders. A Choice carries a vault and the folder in it, and is both
 * what folder() returns and what write() takes.
 */
#include "core/insights/WeskNotes.h"

#include "support/Child.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace veldin;
using WeskNotes::Choice;

namespace {

// Stands in for the disk by exact string match, so a path spelled with a doubled slash would count
// as missing. The set is moved into the closure, which then needs nothing from the caller.
WeskNotes::Exists existing(QSet<QString> paths) {
  return [paths = std::move(paths)](const QString& path) { return paths.contains(path); };
}

}  // namespace

TEST(WeskNotes, SyncFileIsInTheUsersDataFolder) {
  EXPECT_EQ(WeskNotes::syncFile(),
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                "/Wesk/sync.json");
}

TEST(WeskNotes, VaultChoice) {
  const QByteArray both = R"([{"localPath":"/a","vaultID":-3,"name":"x"},
                               {"localPath":"/b","vaultID":-4}])";
  const QByteArray twoTop = R"([{"localPath":"/a","vaultID":-3},{"localPath":"/c","vaultID":-3},
                                 {"localPath":"/b","vaultID":-4}])";
  // A -3 entry offers its own path, a -4 entry its Général subfolder, and the set holds the paths
  // that exist. In twoTop only /a is tried among the -3 entries, so an existing /c is passed over.
  // The vault keeps its spelling "/v/", yet the folder is joined with one slash.
  const struct {
    const char* name;
    QByteArray json;
    QSet<QString> existing;
    std::optional<Choice> choice;
  } cases[] = {
      {"top vault", both, {"/a", "/b/Général"}, Choice{"/a", "/a"}},
      {"general folder", both, {"/b/Général"}, Choice{"/b", "/b/Général"}},
      {"no general folder", both, {"/b"}, std::nullopt},
      {"only the first top vault", twoTop, {"/c"}, std::nullopt},
      {"first top missing, general decides", twoTop, {"/c", "/b/Général"},
       Choice{"/b", "/b/Général"}},
      {"vault spelled with a slash", R"([{"localPath":"/v/","vaultID":-4}])", {"/v/Général"},
       Choice{"/v/", "/v/Général"}},
      {"relative vault", R"([{"localPath":"notes","vaultID":-3}])", {"notes"}, std::nullopt},
      {"other numbers", R"([{"localPath":"/a","vaultID":0},{"localPath":"/a","vaultID":1},
          {"localPath":"/a","vaultID":-1}])", {"/a", "/a/Général"}, std::nullopt},
      {"missing number", R"([{"localPath":"/a","vaultID":-3},{"localPath":"/b"}])", {"/a"},
       std::nullopt},
      {"number as text", R"([{"localPath":"/a","vaultID":"-3"}])", {"/a"}, std::nullopt},
      {"not an array", R"({"localPath":"/a","vaultID":-3})", {"/a"}, std::nullopt},
      {"not JSON", "nope", {"/a"}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WeskNotes::folder(c.json, existing(c.existing)), c.choice) << c.name;
}

TEST(WeskNotes, FreeFileNames) {
  // The plain name and (2) are taken, so the search goes on to (3).
  const auto taken = existing({"/f/Semaine 12-2026.md", "/f/Semaine 12-2026 (2).md"});
  EXPECT_EQ(WeskNotes::fileName("Semaine 12/2026", "/f", taken), QString("Semaine 12-2026 (3).md"));
  EXPECT_EQ(WeskNotes::fileName("  a:b\\c/d", "/f", taken), QString("  a:b\\c-d.md"));
  EXPECT_EQ(WeskNotes::fileName("x", "/f", [](const QString&) { return true; }), std::nullopt);
  // When no name is free the search gives up after 1000 questions, so it ends even then.
  int asked = 0;
  WeskNotes::fileName("x", "/f", [&](const QString&) { return ++asked, true; });
  EXPECT_EQ(asked, 1000);
}

TEST(WeskNotes, Links) {
  const struct {
    const char* vault;
    const char* file;
    const char* link;
  } cases[] = {
      {"/Users/me/Notes", "/Users/me/Notes/Général/Rapport.md",
       "wesk://open?vault=/Users/me/Notes&file=G%C3%A9n%C3%A9ral/Rapport.md"},
      {"/Users/me/Notes/", "/Users/me/Notes/a.md", "wesk://open?vault=/Users/me/Notes/&file=a.md"},
      {"/Users/me/x/../Notes", "/Users/me/Notes/./a.md",
       "wesk://open?vault=/Users/me/x/../Notes&file=a.md"},
      {"/", "/Rapport.md", "wesk://open?vault=/&file=Rapport.md"},
      {"/v", "/v/a+b&c=d#e f.md", "wesk://open?vault=/v&file=a%2Bb%26c%3Dd%23e%20f.md"},
      {"/v&x=1", "/v&x=1/n.md", "wesk://open?vault=/v%26x%3D1&file=n.md"},
  };
  // The vault is linked as spelled, ".." included, while the file is relative to the resolved
  // vault. Signs with a meaning in a query are escaped: & becomes %26 and + becomes %2B.
  for (const auto& c : cases)
    EXPECT_EQ(WeskNotes::link(c.vault, c.file).toString(QUrl::FullyEncoded), c.link) << c.file;
}

TEST(WeskNotes, WritesIntoAnExistingFolderOnly) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("Général");
  const Choice choice{dir.path(), folder};
  const auto missing = WeskNotes::write(choice, "Rapport", "# R\n");
  EXPECT_EQ(missing.path, std::nullopt);
  EXPECT_FALSE(missing.error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder));  // no folder is made

  // A plain file under the folder's name must be refused too: existing is not enough.
  QFile plain(folder);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_EQ(WeskNotes::write(choice, "Rapport", "# R\n").path, std::nullopt);
  QFile::remove(folder);

  ASSERT_TRUE(QDir().mkpath(folder));
  const auto first = WeskNotes::write(choice, "Semaine 1/2026", "# Un\n");
  // The same title again must not replace the first note, so it gets (2).
  const auto second = WeskNotes::write(choice, "Semaine 1/2026", "# Deux\n");
  ASSERT_EQ(first.path, folder + "/Semaine 1-2026.md");
  ASSERT_EQ(second.path, folder + "/Semaine 1-2026 (2).md");
  QFile written(*second.path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "# Deux\n");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left
}

TEST(WeskNotes, AWriteCutShortLeavesNoNote) {
  QTemporaryDir dir;
  const Choice choice{dir.path(), dir.path()};
  // Four times the 64 KiB at which the helper cuts files, so the write cannot finish.
  const QByteArray note(256 * 1024, 'n');
  EXPECT_EQ(veldin::test::withFilesCutAt64KiB([&] {
              const auto written = WeskNotes::write(choice, "Rapport", note);
              return !written.path && !written.error.isEmpty() ? 0 : 1;
            }),
            0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}
