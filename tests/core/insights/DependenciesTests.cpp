/*
 * Checks how app folders become dependency rows: reading resolved package files, accepting a
 * folder name, spotting a manifest and counting the kit commits made since an app's last commit.
 * The plain tests use literals or a scripted git runner, while the DependenciesGit fixture builds
 * repositories in a temporary folder and runs the system git unless a test passes another runner.
 * A kit position takes three git calls in a fixed order: the app's commit date selects a kit
 * commit, whose hash starts the range to count. The scripted runner shows both the arguments and
 * where that chain stops.
 */
#include "core/insights/Dependencies.h"

#include "support/GitRepo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

using namespace veldin;
using test::GitRepo;

namespace {

// Creates the parent folders first, since QFile does not. A failed ASSERT_TRUE leaves only this
// helper, so the calling test carries on after the recorded failure.
void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

AppHealth app(QString product, QString name) {
  AppHealth row;
  row.product = std::move(product);
  row.name = std::move(name);
  return row;
}

// Records every call and answers from a script (nothing once the script runs out).
struct RecordingGit {
  struct Call {
    QString folder;
    QStringList args;
    friend bool operator==(const Call&, const Call&) = default;
  };
  // Consumed from the front, one per call. A nullopt entry plays a git call that failed.
  QList<std::optional<QString>> answers;
  QList<Call> calls;
  // The lambda keeps a pointer to this object, so the recorder must outlive the runner and stay
  // where it is.
  Dependencies::GitRunner runner() {
    return [this](QString folder, QStringList args) -> std::optional<QString> {
      // Recorded before the answer is chosen, so a call that fails still counts.
      calls.append({folder, args});
      return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    };
  }
};

// Here the pins sit under "object" and are named by "package". The second pin has no version, so
// its branch is expected in place of its revision.
const char* kFormat1 = R"({"object":{"pins":[
  {"package":"Sparkle","repositoryURL":"https://example.org/s.git",
   "state":{"branch":null,"revision":"abcdef0123456789","version":"2.5.0"}},
  {"package":"OnBranch","state":{"branch":"develop","revision":"1234567890"}}]},"version":1})";
// Pins at the top level, named by "identity". The first has only a revision, expected as its first
// seven characters; the second has both, and the version wins.
const char* kFormat2 = R"({"pins":[
  {"identity":"qim-kit","kind":"remoteSourceControl","location":"x",
   "state":{"revision":"0123456789abcdef"}},
  {"identity":"Swift-Log","state":{"version":"1.5.3","revision":"ffff"}}],"version":2})";
const char* kFormat3 = R"({"originHash":"aa","pins":[
  {"identity":"sparkle","state":{"version":"2.6.0"}}],"version":3})";

}  // namespace

TEST(Dependencies, ResolvedFilesInTheThreeFormats) {
  using Map = QMap<QString, QString>;
  // Names come out in lower case. A pin without a usable text value is left out while its
  // neighbours stay, but an entry that is no object, or an identity that is no text, empties the
  // whole result. A revision shorter than seven characters, such as "12", is kept whole.
  const struct {
    const char* name;
    QByteArray data;
    Map packages;
  } cases[] = {
      {"format 1", kFormat1, Map{{"sparkle", "2.5.0"}, {"onbranch", "develop"}}},
      {"format 2", kFormat2, Map{{"qim-kit", "0123456"}, {"swift-log", "1.5.3"}}},
      {"format 3", kFormat3, Map{{"sparkle", "2.6.0"}}},
      {"later pin wins", R"({"pins":[{"identity":"A","state":{"version":"1"}},
          {"identity":"a","state":{"version":"2"}}]})", Map{{"a", "2"}}},
      {"pins win over object", R"({"pins":[],"object":{"pins":[{"package":"x","state":
          {"version":"1"}}]}})", Map{}},
      {"identity not text", R"({"pins":[{"identity":3,"package":"p","state":{"version":"1"}}]})",
       Map{}},
      {"no value", R"({"pins":[{"identity":"a","state":{"version":null,"branch":1}},
          {"identity":"b"},{"identity":"c","state":{"revision":"12"}}]})", Map{{"c", "12"}}},
      {"a pin that is not an object", R"({"pins":[{"identity":"a","state":{"version":"1"}},2]})",
       Map{}},
      {"pins not a list", R"({"pins":{"identity":"a"}})", Map{}},
      {"top level array", "[]", Map{}},
      {"not JSON", "{", Map{}},
      {"empty", "", Map{}},
  };
  for (const auto& c : cases) EXPECT_EQ(Dependencies::resolved(c.data), c.packages) << c.name;
}

TEST(Dependencies, OnlyOnePlainSegmentNamesAFolder) {
  const struct {
    const char* product;
    // nullopt means the name is refused. A leading dot is fine in ".wesk", but "." and ".." alone
    // are not folder names.
    std::optional<const char*> folder;
  } cases[] = {
      {"wesk", "/s/wesk"}, {"qim-kit", "/s/qim-kit"}, {".wesk", "/s/.wesk"},
      {"", std::nullopt},  {".", std::nullopt},      {"..", std::nullopt},
      {"a/b", std::nullopt}, {"../x", std::nullopt}, {"/etc", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto folder = Dependencies::folder(c.product, "/s/");
    // Converted to QString so that text is compared, not pointers. The root is passed as "/s/",
    // and its final slash must not be doubled.
    EXPECT_EQ(folder, c.folder ? std::optional<QString>(*c.folder) : std::nullopt) << c.product;
  }
  // The file system root keeps its single slash: neither "//a" nor "a".
  EXPECT_EQ(Dependencies::folder("a", "/"), QString("/a"));
}

TEST(Dependencies, AnAppIsAFolderWithAManifest) {
  QTemporaryDir sites;
  writeFile(sites.filePath("wesk/Package.swift"), "");
  // This manifest is what gives the last two checks their force: "." and "wesk/.." both lead to
  // the sites folder, which has a manifest, so only the form of the name can make them false.
  writeFile(sites.filePath("Package.swift"), "");
  QDir().mkpath(sites.filePath("site/Package.swift"));  // a folder, not a manifest
  EXPECT_TRUE(Dependencies::isApp("wesk", sites.path()));
  EXPECT_FALSE(Dependencies::isApp("site", sites.path()));
  EXPECT_FALSE(Dependencies::isApp("zarni", sites.path()));
  EXPECT_FALSE(Dependencies::isApp(".", sites.path()));
  EXPECT_FALSE(Dependencies::isApp("wesk/..", sites.path()));
}

TEST(AppDependencies, WarningAndUpdaterVersion) {
  // Filled by position: product, name, packages, whether the kit is linked, kit commit, commits
  // behind. The updater version is the one listed under "sparkle".
  AppDependencies row{"wesk", "Wesk", {{"sparkle", "2.6.0"}}, true, "abcdef0", 0};
  EXPECT_EQ(row.updaterVersion(), QString("2.6.0"));
  EXPECT_EQ(row.warning(), std::nullopt);
  row.qimKitBehind = 1;
  EXPECT_EQ(row.warning(), QString("QimKit a avancé de 1 commit depuis : rebâtis et teste Wesk."));
  row.qimKitBehind = 12;
  EXPECT_EQ(row.warning(), QString("QimKit a avancé de 12 commits depuis : rebâtis et teste Wesk."));
  // Still 12 commits behind, yet an app that does not link the kit gets no warning.
  row.usesQimKit = false;
  EXPECT_EQ(row.warning(), std::nullopt);
  EXPECT_EQ(AppDependencies{}.updaterVersion(), std::nullopt);
}

TEST(Dependencies, KitCallsAndTheirArguments) {
  RecordingGit git;
  const QString hash = QString(40, 'a');
  // Each answer ends with a line break, as git prints it. The arguments expected below have none,
  // so the text must be trimmed before it is reused.
  git.answers = {"2025-01-10T09:00:00+01:00\n", hash + "\n", "3\n"};
  const auto position = Dependencies::qimKit("/s/wesk", "/s/qim-kit", git.runner());
  EXPECT_EQ(position, (Dependencies::KitPosition{"aaaaaaa", 3}));
  // The date is read in the app's folder, the other two calls run in the kit's. The range
  // hash..main holds the commits on main that the chosen commit does not contain, so its count is
  // the drift.
  EXPECT_EQ(git.calls,
            (QList<RecordingGit::Call>{
                {"/s/wesk", {"log", "-1", "--format=%cI", "HEAD"}},
                {"/s/qim-kit", {"rev-list", "-1", "--before=2025-01-10T09:00:00+01:00", "main"}},
                {"/s/qim-kit", {"rev-list", "--count", hash + "..main"}}}));
}

TEST(Dependencies, UnexpectedGitOutputStopsBeforeItReachesAnArgument) {
  const QString hash = QString(40, 'b');
  const struct {
    const char* name;
    QList<std::optional<QString>> answers;
    // Shows where the chain stopped: a bad date leaves one call, a bad hash two. A bad count
    // leaves three, because it is the last answer. A date without an offset names no instant, and
    // a hash must have its full length.
    qsizetype calls;
  } cases[] = {
      {"no date", {std::nullopt}, 1},
      {"empty date", {"\n"}, 1},
      {"an option for a date", {"--output=/tmp/x"}, 1},
      {"a date without offset", {"2025-01-10T09:00:00"}, 1},
      {"no kit commit", {"2025-01-10T09:00:00Z", ""}, 2},
      {"not a hash", {"2025-01-10T09:00:00Z", "--all"}, 2},
      {"a short hash", {"2025-01-10T09:00:00Z", "abcdef0"}, 2},
      {"a count that is no number", {"2025-01-10T09:00:00Z", hash, "many"}, 3},
      {"a negative count", {"2025-01-10T09:00:00Z", hash, "-1"}, 3},
  };
  for (const auto& c : cases) {
    RecordingGit git;
    git.answers = c.answers;
    EXPECT_EQ(Dependencies::qimKit("/a", "/k", git.runner()), std::nullopt) << c.name;
    EXPECT_EQ(git.calls.size(), c.calls) << c.name;
  }
}

namespace {

// A sites folder with the kit's repository in "qim-kit" and its commits on main.
class DependenciesGit : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on the kit and
  // its three commits.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    sites = dir.filePath("sites");
    GitRepo kit(sites + "/qim-kit");
    // Elements of a braced list are evaluated from left to right, so the commits are made oldest
    // first and the indexes follow time.
    kitCommits = {kit.commit("2025-01-01T10:00:00+01:00"), kit.commit("2025-01-05T10:00:00+01:00"),
                  kit.commit("2025-01-09T10:00:00+01:00")};
    for (const auto& hash : kitCommits) ASSERT_EQ(hash.size(), 40);
  }
  // An app folder that links the kit.
  QString kitApp(const QString& product) {
    // The text "../qim-kit" in the manifest is the link to the kit; compare the manifest "no kit
    // here" in a later test, whose row has the flag off.
    const QString folder = sites + "/" + product;
    writeFile(folder + "/Package.swift", "dependencies: [.package(path: \"../qim-kit\")]");
    return folder;
  }
  Dependencies::Audit read(const QList<AppHealth>& apps,
                           Dependencies::GitRunner git = Dependencies::systemGit()) {
    return Dependencies::read(apps, sites, git);
  }

  QTemporaryDir dir;
  QString sites;
  QStringList kitCommits;
};

}  // namespace

TEST_F(DependenciesGit, KitDriftAgainstTheAppsLastCommit) {
  const struct {
    const char* appDate;  // nullptr: a folder that is no repository
    std::optional<int> behind;
    // Not looked at when `behind` is empty. For 7 January the last kit commit before it is that of
    // 5 January, index 1, and the one of 9 January is still ahead, so `behind` is 1.
    int commit;  // index into kitCommits
  } cases[] = {
      {"2025-01-10T00:00:00+01:00", 0, 2},
      {"2025-01-09T10:00:00+01:00", 0, 2},  // committed at the same second as the kit
      {"2025-01-07T12:00:00+01:00", 1, 1},
      {"2025-01-02T12:00:00Z", 2, 0},
      {"2024-12-31T23:00:00+01:00", std::nullopt, 0},  // older than the kit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appDate);
    const QString folder = kitApp("app");
    // The cases share one folder. Without this, the history of the previous case would still be
    // there when the new commit is made.
    QDir(folder + "/.git").removeRecursively();
    GitRepo repo(folder);
    repo.commit(c.appDate);
    const auto audit = read({app("app", "App")});
    ASSERT_EQ(audit.rows.size(), 1);
    const AppDependencies& row = audit.rows[0];
    EXPECT_TRUE(row.usesQimKit);
    EXPECT_FALSE(audit.gitMissing);
    EXPECT_EQ(row.qimKitBehind, c.behind);
    EXPECT_EQ(row.qimKit,
              c.behind ? std::optional<QString>(kitCommits[c.commit].left(7)) : std::nullopt);
  }
}

TEST_F(DependenciesGit, FoldersThatAreNotTheirOwnRepository) {
  // Not a repository, a repository without commits, and a folder inside another repository
  // (the sites folder's parent holds one): none has a kit position of its own.
  kitApp("plain");
  GitRepo(kitApp("empty"));
  // Its commit is later than the kit's three. If git climbed from an app folder up to this
  // repository, the rows would show a drift of 0 instead of no position.
  GitRepo outer(dir.path());
  outer.commit("2025-01-10T00:00:00Z");
  const auto audit = read({app("plain", "Plain"), app("empty", "Empty")});
  ASSERT_EQ(audit.rows.size(), 2);
  for (const auto& row : audit.rows) {
    EXPECT_TRUE(row.usesQimKit) << row.product.toStdString();
    EXPECT_EQ(row.qimKit, std::nullopt) << row.product.toStdString();
    EXPECT_EQ(row.qimKitBehind, std::nullopt) << row.product.toStdString();
  }
  // Git did start here; it just had no position to give. That is not reported as a problem.
  EXPECT_FALSE(audit.gitMissing);
  EXPECT_EQ(audit.problem(), std::nullopt);
}

TEST_F(DependenciesGit, AnInheritedGitDirDoesNotRedirectTheReading) {
  GitRepo repo(kitApp("app"));
  // The kit commit of 9 January comes after this one, so the right drift is 1. A reading
  // redirected to the kit would give 0.
  repo.commit("2025-01-07T12:00:00+01:00");
  // Pointing at the kit, this would make the app look committed with the kit's last commit.
  qputenv("GIT_DIR", (sites + "/qim-kit/.git").toLocal8Bit());
  qputenv("GIT_WORK_TREE", (sites + "/qim-kit").toLocal8Bit());
  const auto audit = read({app("app", "App")});
  // The environment belongs to the whole process, so the variables are removed before the checks
  // and do not reach later tests.
  qunsetenv("GIT_DIR");
  qunsetenv("GIT_WORK_TREE");
  EXPECT_EQ(audit.rows[0].qimKitBehind, 1);
}

TEST_F(DependenciesGit, GitThatCannotStartIsSaid) {
  kitApp("app");
  // The second app has no folder at all. The failure to start is told once for the whole audit,
  // not per row.
  const auto audit = read({app("app", "App"), app("other", "Other")},
                          Dependencies::gitAt(dir.filePath("no-such-git")));
  EXPECT_TRUE(audit.gitMissing);
  EXPECT_EQ(audit.problem(),
            QString("Impossible de lancer git : l’écart avec QimKit n’a pas pu être lu."));
  // Known from the manifest, so it holds even when git cannot run.
  EXPECT_TRUE(audit.rows[0].usesQimKit);
  EXPECT_EQ(audit.rows[0].qimKit, std::nullopt);
}

TEST_F(DependenciesGit, AGitThatHangsIsStoppedAtTheLimit) {
  const QString script = dir.filePath("slow-git");
  // With exec, sleep takes the place of the shell, so stopping the process stops the sleep itself
  // and leaves no child behind.
  writeFile(script, "#!/bin/sh\nexec sleep 30\n");
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // A limit of 200 ms against a sleep of 30 s. Reaching it gives the same empty answer as a failed
  // call.
  const auto git = Dependencies::gitAt(script, std::chrono::milliseconds(200));
  EXPECT_EQ(git(sites, {"--version"}), std::nullopt);
}

TEST_F(DependenciesGit, RowsForEveryAppWhateverCouldBeRead) {
  writeFile(sites + "/wesk/Package.swift", "// no kit here");
  writeFile(sites + "/wesk/Package.resolved", kFormat3);
  writeFile(sites + "/bare/README", "");
  kitApp("kit-user");
  writeFile(sites + "/kit-user/Package.resolved", "not json");
  // Nothing is scripted, so the first call already fails. As that call is the version probe, git
  // counts as missing and no other call follows.
  RecordingGit git;
  const auto audit = read({app("wesk", "Wesk"), app("bare", "Bare"), app("missing", "Missing"),
                           app("../qim-kit", "Escape"), app("kit-user", "Kit user")},
                          git.runner());
  // One row per app, in the order given. The escaping name, the missing folder and the unreadable
  // resolved file give empty fields and do not drop the row.
  const QList<AppDependencies> expected = {
      {"wesk", "Wesk", {{"sparkle", "2.6.0"}}, false, std::nullopt, std::nullopt},
      {"bare", "Bare", {}, false, std::nullopt, std::nullopt},
      {"missing", "Missing", {}, false, std::nullopt, std::nullopt},
      {"../qim-kit", "Escape", {}, false, std::nullopt, std::nullopt},
      {"kit-user", "Kit user", {}, true, std::nullopt, std::nullopt},
  };
  EXPECT_EQ(audit.rows, expected);
  // Only the app that links the kit runs git: the probe, then the first call that fails.
  ASSERT_EQ(git.calls.size(), 1);
  EXPECT_EQ(git.calls[0].folder, sites + "/kit-user");
  EXPECT_EQ(git.calls[0].args, QStringList{"--version"});
  EXPECT_TRUE(audit.gitMissing);
  EXPECT_EQ(Dependencies::read({}, sites, git.runner()).rows, QList<AppDependencies>{});
}

TEST_F(DependenciesGit, ReadsInTheBackground) {
  GitRepo repo(kitApp("app"));
  repo.commit("2025-01-02T12:00:00Z");
  auto future = Dependencies::readInBackground({app("app", "App")}, sites,
                                               Dependencies::systemGit());
  future.waitForFinished();
  // value(0) yields a default row if the list is empty, so a missing row fails the comparison
  // instead of reading out of bounds.
  EXPECT_EQ(future.result().rows.value(0).qimKitBehind, 2);
}
