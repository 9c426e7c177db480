/*
 * Checks how the sites and unite folders are chosen and how a product's changelog is found, read
 * and cut. A folder is looked up in its environment variable, then in the stored defaults, then by
 * a built-in rule, and the changelog path builds on the sites folder found that way. The fixture
 * owns the state behind those lookups, while the tests on plain strings need none.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/orvo/Paths.h"

using namespace veldin;

namespace {

// Each test starts with neither variable set and with empty defaults in a temporary file.
class PathsTest : public ::testing::Test {
 protected:
  // A value inherited from the shell would win over the stored defaults, so it is removed first. A
  // fatal assertion here skips the test body.
  void SetUp() override {
    qunsetenv("VELDIN_SITES");
    qunsetenv("VELDIN_UNITE");
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    qunsetenv("VELDIN_SITES");
    qunsetenv("VELDIN_UNITE");
  }
  static QString folder(const QUrl& url) { return url.toLocalFile(); }

  // Declared before defaults, because members are built in this order and the ini path needs the
  // folder.
  QTemporaryDir dir;
  Defaults defaults = Defaults::iniFile(dir.filePath("defaults.ini"));
  const QString home = QDir::homePath();
};

}  // namespace

// Unicode spaces go too, here U+00A0, U+202F and U+2003. A line feed stops the trimming, so the
// spaces behind it stay.
TEST(Text, TrimsSpacesAndTabsOnly) {
  EXPECT_EQ(trimSpacesAndTabs(QString::fromUtf8(" \t\u00a0\u202f a b \u2003\t")), "a b");
  EXPECT_EQ(trimSpacesAndTabs("\n a \n"), "\n a \n");
  EXPECT_EQ(trimSpacesAndTabs(" \t "), "");
}

TEST_F(PathsTest, SitesComesFromTheVariableThenTheDefaultThenTheBuiltIn) {
  // A source that is blank after trimming counts as unset: " \t " falls through to the stored
  // folder, and two blanks give the built-in one. A tilde expands only at the start, so "rel/a~b"
  // keeps its own and is resolved against the current directory, as is a tilde with an unknown
  // user name.
  const struct {
    const char* variable;  // nullptr: unset
    const char* stored;    // nullptr: nothing stored
    QString expected;
  } cases[] = {
      {nullptr, nullptr, home + "/Documents/SItes/"},
      {"/srv/env", "/srv/stored", "/srv/env/"},
      {"  /srv/env \t", nullptr, "/srv/env/"},
      {" \t ", "/srv/stored", "/srv/stored/"},
      {"", " /srv/stored ", "/srv/stored/"},
      {"  ", "  ", home + "/Documents/SItes/"},
      {nullptr, "~/Work", home + "/Work/"},
      {"~", nullptr, home + "/"},
      {"/srv/line\n", nullptr, "/srv/line\n/"},
      {"/srv/slash/", nullptr, "/srv/slash/"},
      {"rel/a~b", nullptr, QDir::currentPath() + "/rel/a~b/"},
      {"~no-such-user-veldin/x", nullptr, QDir::currentPath() + "/~no-such-user-veldin/x/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable ? c.variable : "(unset)") + " / " +
                 (c.stored ? c.stored : "(none)"));
    if (c.variable)
      qputenv("VELDIN_SITES", c.variable);
    else
      qunsetenv("VELDIN_SITES");
    if (c.stored)
      defaults.setString("paths.sites", c.stored);
    else
      defaults.remove("paths.sites");
    const QUrl url = Paths::sites(defaults);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(folder(url).toStdString(), c.expected.toStdString());
  }
}

TEST_F(PathsTest, TildeNamesAUsersHome) {
  // The expected home comes from the account database, as QDir::homePath() follows HOME and may
  // name another folder.
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  qputenv("VELDIN_SITES", QByteArray("~") + me->pw_name + "/Sites");
  EXPECT_EQ(folder(Paths::sites(defaults)), QString::fromLocal8Bit(me->pw_dir) + "/Sites/");
}

TEST_F(PathsTest, BuiltInSitesFolderMatchesItsNameIgnoringCase) {
  const QString documents = home + "/Documents";
  ASSERT_TRUE(QDir().mkpath(documents + "/Sites"));
  const QString found = folder(Paths::sites(defaults));
  // A case-insensitive file system finds "SItes" itself; elsewhere the real folder is taken.
  const bool foldsCase = QFileInfo(documents + "/SItes").isDir();
  EXPECT_EQ(found, documents + (foldsCase ? "/SItes/" : "/Sites/"));
  // The unite folder builds on the spelling that was found, not on the built-in one.
  EXPECT_EQ(folder(Paths::unite(defaults)), QDir(found).filePath("qim-unite") + "/");

  // A configured folder is taken as written.
  defaults.setString("paths.sites", documents + "/SITES");
  EXPECT_EQ(folder(Paths::sites(defaults)), documents + "/SITES/");
  QDir(documents).removeRecursively();
}

// The steps build on one another and must keep their order. VELDIN_SITES stays set to the end, so
// the later steps show a stored unite folder winning over the derived one, and a blank
// VELDIN_UNITE falling back to it.
TEST_F(PathsTest, UniteFollowsTheSitesFolderUnlessSet) {
  defaults.setString("paths.sites", "/srv/sites");
  EXPECT_EQ(folder(Paths::unite(defaults)), "/srv/sites/qim-unite/");
  qputenv("VELDIN_SITES", "/");  // a doubled slash would name a network host
  EXPECT_EQ(folder(Paths::unite(defaults)), "/qim-unite/");
  qputenv("VELDIN_SITES", "/env/sites");
  EXPECT_EQ(folder(Paths::unite(defaults)), "/env/sites/qim-unite/");
  defaults.setString("paths.unite", " ~/unite ");
  EXPECT_EQ(folder(Paths::unite(defaults)), home + "/unite/");
  qputenv("VELDIN_UNITE", "/env/unite");
  EXPECT_EQ(folder(Paths::unite(defaults)), "/env/unite/");
  qputenv("VELDIN_UNITE", "\t");
  EXPECT_EQ(folder(Paths::unite(defaults)), home + "/unite/");
}

// A product may name nested folders, but ".." cannot climb above the sites folder: "../../etc"
// ends in /srv/sites/etc. Spaces in a name are kept, unlike those around a folder setting.
TEST_F(PathsTest, ChangelogPathStaysInTheSitesFolder) {
  defaults.setString("paths.sites", "/srv/sites/");
  const char* const cases[][2] = {
      {"wesk", "/srv/sites/wesk/CHANGELOG.md"},
      {"", "/srv/sites/CHANGELOG.md"},
      {"apps/wesk", "/srv/sites/apps/wesk/CHANGELOG.md"},
      {" wesk ", "/srv/sites/ wesk /CHANGELOG.md"},
      {"../../etc", "/srv/sites/etc/CHANGELOG.md"},
      {"/abs//x/./", "/srv/sites/abs/x/CHANGELOG.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(Changelog::path(c[0], defaults), c[1]) << c[0];
}

TEST_F(PathsTest, ChangelogReadsTheProductsFileOrNothing) {
  defaults.setString("paths.sites", dir.path());
  ASSERT_TRUE(QDir(dir.path()).mkpath("wesk"));
  QFile file(dir.filePath("wesk/CHANGELOG.md"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("## [1.0.0]\n- Première\n");
  // QFile buffers what is written, so the file is closed before it is read back.
  file.close();
  EXPECT_EQ(Changelog::read("wesk", defaults), QString::fromUtf8("## [1.0.0]\n- Première\n"));
  EXPECT_EQ(Changelog::read("tobrin", defaults), std::nullopt);
  // A folder in the file's place reads as nothing too.
  ASSERT_TRUE(QDir(dir.path()).mkpath("agenda/CHANGELOG.md"));
  EXPECT_EQ(Changelog::read("agenda", defaults), std::nullopt);
}

// In these rows the version is the first run of number characters and dots that holds a dot and
// has a number at both ends. So ".5" and "1." are passed over, and "1.2." gives nothing rather
// than 1.2.
TEST(Changelog, HeadingVersion) {
  const struct {
    const char* line;
    const char* version;  // nullptr: nothing
  } cases[] = {
      {"## [1.2.0] - 2026-03-01", "1.2.0"},
      {"## v2.1", "2.1"},
      {"## Version 3.0.1 (build 7)", "3.0.1"},
      {"## 1.2.0-beta.2", "1.2.0"},
      {"## 01.03.2026 1.2", "01.03.2026"},
      {"## .5 1.5", "1.5"},
      {"## 1. 2.0", "2.0"},
      {"## 12", nullptr},
      {"## 1.2.", nullptr},
      {"## [Unreleased]", nullptr},
      {"## ", nullptr},
      {"##", nullptr},
      {"## x", nullptr},
      {"xx 4.5", "4.5"},  // the prefix is not checked
      {"## \u0661.\u0662", "\u0661.\u0662"},
      {"## \u00bd.3", "\u00bd.3"},
      {"## é1.0", "1.0"},
  };
  for (const auto& c : cases) {
    const auto got = Changelog::headingVersion(QString::fromUtf8(c.line));
    if (c.version)
      EXPECT_EQ(got, QString::fromUtf8(c.version)) << c.line;
    else
      EXPECT_EQ(got, std::nullopt) << c.line;
  }
}

TEST(Changelog, UnreleasedSection) {
  // Holds near misses for 1.2.0 that must not end the section: a third-level heading, an indented
  // one and 1.2.0.0.
  const char* const log =
      "# Changelog\n\nIntro.\n\n## [Unreleased]\n- x\n\n## [1.3.0] - 2026-03-01\n- a\n### 1.2.0\n"
      " ## 1.2.0\n## 1.2.0.0\n- c\n\n## [1.2.0] - 2026-02-01\n- b\n\n## 1.3.0\n- d\n";
  // The text runs from the first second-level heading to the first one for the released version,
  // without the blank lines before it. With 1.3.0, which the log holds twice, only the Unreleased
  // part is left; an unknown or empty version keeps everything.
  const struct {
    const char* text;
    const char* released;
    const char* expected;
  } cases[] = {
      {log, "1.2.0",
       "## [Unreleased]\n- x\n\n## [1.3.0] - 2026-03-01\n- a\n### 1.2.0\n ## 1.2.0\n## 1.2.0.0\n- "
       "c"},
      {log, "1.3.0", "## [Unreleased]\n- x"},
      {log, "9.9",
       "## [Unreleased]\n- x\n\n## [1.3.0] - 2026-03-01\n- a\n### 1.2.0\n ## 1.2.0\n"
       "## 1.2.0.0\n- c\n\n## [1.2.0] - 2026-02-01\n- b\n\n## 1.3.0\n- d"},
      {"# T\n## 1.0\n- a\n## 0.9\n", "", "## 1.0\n- a\n## 0.9"},
      {"# T\n## 1.0\n- a\n## 0.9\n- b", "1.0", ""},
      {"# T\nno heading\n", "", ""},
      {"", "1.0", ""},
      // Lines that end with CR LF are lines too.
      {"# T\r\n\r\n## 1.1\r\n- a\r\n\r\n## 1.0\r\n- b\r\n", "1.0", "## 1.1\n- a"},
      {"## 1.1\r\n- a\r\n", "", "## 1.1\n- a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Changelog::unreleased(c.text, c.released).toStdString(), std::string(c.expected))
        << c.text << " / " << c.released;
}
