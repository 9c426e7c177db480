// The command-line modes: which flag decides, the list form, and the check as a process against
// the fake Orvo (exact lines and status).
#include "app/shell/Modes.h"
#include "app/shell/VeldinApp.h"

#include "support/AppProcess.h"
#include "support/FakeOrvo.h"

#include "core/base/Calendar.h"
#include "core/local/Shortcuts.h"
#include "core/orvo/Models.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace veldin;
using namespace veldin::test;
using Mode = VeldinApp::Mode;

namespace {

// One command line and the flags it must give. In a row, `{}` for `snapshot` means no snapshot was
// asked, while "" means the flag came without its path; the optional keeps the two apart.
struct FlagCase {
  QStringList args;
  Mode mode;
  std::optional<QString> snapshot;
  std::optional<QString> family;
  bool dark;
};

TEST(VeldinAppFlags, TheFixedOrderDecidesWhateverTheOrderOfTheArguments) {
  const QString app = QStringLiteral("/x/veldin");
  // The rows fix the precedence: the shortcuts table wins over the check, and the check over the
  // key share. The first two modes drop the snapshot, but the key share still carries its path.
  // `--family` and `--dark` count only beside a snapshot, and of two snapshot paths the first is
  // kept.
  const QList<FlagCase> cases = {
      {{app}, Mode::launch, {}, {}, false},
      {{app, "--check", "--shortcuts-json"}, Mode::shortcutsJson, {}, {}, false},
      {{app, "--snapshot", "/tmp/a.png", "--check"}, Mode::check, {}, {}, false},
      {{app, "--share-orvo-key", "--check"}, Mode::check, {}, {}, false},
      // The share line ends the process before the snapshot task runs.
      {{app, "--snapshot", "/tmp/a.png", "--share-orvo-key"}, Mode::shareKey, "/tmp/a.png", {}, false},
      {{app, "--snapshot", "/tmp/a.png", "--family", "widgets", "--dark"}, Mode::launch,
       "/tmp/a.png", "widgets", true},
      // "--dark" right after "--snapshot" is the path.
      {{app, "--snapshot", "--dark"}, Mode::launch, "--dark", {}, true},
      // The last argument: an empty path, which the start refuses.
      {{app, "--snapshot"}, Mode::launch, "", {}, false},
      {{app, "--family", "widgets", "--dark"}, Mode::launch, {}, {}, false},
      {{app, "--snapshot", "a.png", "--family"}, Mode::launch, "a.png", {}, false},
      // Whole arguments only.
      {{app, "--checks", "x--check", "--shortcuts-json=1", "--snapshot-x", "y"}, Mode::launch, {}, {}, false},
      {{app, "--snapshot", "one.png", "--snapshot", "two.png"}, Mode::launch, "one.png", {}, false},
  };
  for (const FlagCase& c : cases) {
    const VeldinApp::Flags f = VeldinApp::flags(c.args);
    // Names the arguments of the failing row, since the four expectations below read the same for
    // each.
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(f.mode, c.mode);
    EXPECT_EQ(f.snapshot, c.snapshot);
    EXPECT_EQ(f.family, c.family);
    EXPECT_EQ(f.dark, c.dark);
  }
}

TEST(ModesListForm, QuotesEachElementAndEscapesQuotesAndBackslashes) {
  EXPECT_EQ(Modes::listForm({}), "[]");
  EXPECT_EQ(Modes::listForm({"Widgets 2"}), "[\"Widgets 2\"]");
  // The raw literal shows the text as printed: the quotes around c and the one backslash in d\e
  // each gain a backslash, and elements are joined by a comma and a space.
  EXPECT_EQ(Modes::listForm({"a", "b \"c\"", "d\\e"}), R"(["a", "b \"c\"", "d\\e"])");
}

// Under the home folder of the test process. The missing-key messages expected below hold this
// same path, so the started app must resolve the same home.
QString keyFile() { return QDir::homePath() + "/.config/pesk/api_key"; }

// Opening with WriteOnly truncates, so a second call replaces the key. The file ends in a newline
// that is not part of the key: the fake accepts "k-test" and the check still passes. The ASSERT
// needs a void function and leaves only this helper, not the calling test.
void writeKey(const QString& key) {
  const QString dir = QDir::homePath() + "/.config/pesk";
  QDir().mkpath(dir);
  QFile file(dir + "/api_key");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(key.toUtf8() + "\n");
}

// The inherited environment plus the fake's port. Tests pass it with VELDIN_ROUTED; the runs of
// VELDIN_EXECUTABLE do without it.
QProcessEnvironment routedTo(quint16 port) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VELDIN_TEST_ORVO_PORT", QString::number(port));
  return env;
}

// Keeps the empty piece after the last newline: "a\n" gives two elements, "a" and "". Counts of
// lines must include it.
QStringList lines(const QByteArray& out) {
  return QString::fromUtf8(out).split('\n');
}

// The sample studio with a fixed month answer (a fraction to drop, no project rows) and a
// stream that gives revision 42 at once.
struct SampleOrvo {
  // Open to the tests, which give a path another answer after construction to make one step fail.
  FakeOrvo orvo;
  SampleOrvo() {
    // Comes before the two fixed answers below, so that they are the ones served for their paths.
    orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
    orvo.requireKey("k-test");
    // 41.9 must print as 41, which shows the amount is cut and not rounded: rounding would give
    // 42.
    orvo.on("GET", "/api/v1/costs/by-project",
            FakeResponse::json(200, R"({"month":"2025-11","total":{"project_id":"","name":"Total","tokens":{"total":0},"est_eur":41.9,"hours":0},"projects":[]})"));
    // The final `true` keeps the stream open after its event. The test of a stream that closes
    // leaves it out.
    orvo.on("GET", "/api/v1/system/updates",
            FakeResponse::stream(200, {{0, FakeOrvo::event(42)}}, true));
    // Must match the key required above. A test that wants another key file has to write it after
    // building this struct, or it is overwritten here.
    writeKey("k-test");
  }
};

// What the check prints before its live step, shared by the run that succeeds and the one whose
// stream closes. The comparison is exact, so a changed sample, label or step order has to be
// carried over here. The five entries under "attention" also set the line numbers used in the
// failing-step test.
const QString kSampleHead = QString::fromUtf8(
    "health: ok\n"
    "attention: 5\n"
    " - À approuver · Pousser la branche orvo/run-101 ?\n"
    " - À approuver · Supprimer les anciens brouillons du hub ?\n"
    " - Escalade · Choisir le moteur de sauvegarde\n"
    " - Échec · veldin-nightly-tests\n"
    " - Échec · watch-assets\n"
    "produits: 7, familles: [\"Bac à sable 1\", \"Outils 1\", \"Jeux 2\"]\n"
    "coût 2025-11: 41 €\n"
    "Essais locaux: 0 missions, 0 runs, 0 €\n"
    "automatismes: [\"Surveiller les maquettes · Quand ~/Studio/Maquettes change\", "
    "\"Synchro Tessaret · Toutes les 15 min\", \"Tests de nuit · Chaque jour à 2 h 30\"]\n");

TEST(CheckMode, PrintsEachStepsLineAndTheFirstRevisionThenExitsZero) {
  SampleOrvo fake;
  const Finished f = runApp(VELDIN_ROUTED, {"--check"}, routedTo(fake.orvo.port()));
  // Stops here if the process did not end by itself, as its status and output would then say
  // nothing about the mode.
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(QString::fromUtf8(f.out), kSampleHead + "live: revision 42\n");
  EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
  // The cost asked is this month's; the line shows the month of the answer.
  const auto costs = fake.orvo.requestsTo("/api/v1/costs/by-project");
  // An ASSERT, because the next line indexes the list. It also holds the check to a single cost
  // request.
  ASSERT_EQ(costs.size(), 1);
  // The first query item is taken by position and only its value is compared. `value(0)` gives an
  // empty pair when there is no query, so that case fails the comparison instead of reading past
  // the end.
  EXPECT_EQ(costs[0].queryItems().value(0).second,
            Products::month(QDateTime::currentDateTimeUtc(), Calendar::current()));
}

TEST(CheckMode, AStreamThatEndsWithoutAnEventIsAFailure) {
  SampleOrvo fake;
  // Replaces the stream of SampleOrvo. A line that starts with a colon is a comment in server-sent
  // events, so bytes arrive but no event does, and then the stream closes. The earlier steps still
  // print in full.
  fake.orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {{0, ": hello\n\n"}}));
  const Finished f = runApp(VELDIN_ROUTED, {"--check"}, routedTo(fake.orvo.port()));
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(QString::fromUtf8(f.out),
            kSampleHead + QString::fromUtf8("erreur: le flux des changements d’Orvo s’est fermé sans événement\n"));
}

TEST(CheckMode, StopsAtTheFirstFailingStepWithOrvosSentence) {
  SampleOrvo fake;
  fake.orvo.on("GET", "/api/v1/families", FakeResponse::json(500, R"({"error":"base verrouillée"})"));
  // The snapshot flag has no effect here, as the check takes precedence.
  const Finished f = runApp(VELDIN_ROUTED, {"--check", "--snapshot", "x.png"}, routedTo(fake.orvo.port()));
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 1);
  const QStringList out = lines(f.out);
  ASSERT_EQ(out.size(), 9);  // health, attention and its five items, the error, the last line end
  // Index 7 follows from the lines before it: health is 0, attention 1 and its five items 2 to 6.
  EXPECT_EQ(out[7], QString::fromUtf8("erreur: Orvo a répondu 500 : base verrouillée"));
  EXPECT_EQ(out[8], "");
  // The steps after the failed one are not attempted, so their requests never reach the fake.
  EXPECT_TRUE(fake.orvo.requestsTo("/api/v1/tasks").isEmpty());
}

TEST(CheckMode, ARefusedKeyIsTheFirstFailure) {
  SampleOrvo fake;
  // Has to follow the construction of `fake`, which writes the accepted key.
  writeKey("not-the-key");
  const Finished f = runApp(VELDIN_ROUTED, {"--check"}, routedTo(fake.orvo.port()));
  EXPECT_EQ(f.status, 1);
  // No "health: ok" comes first: the refusal already stops the first step.
  EXPECT_EQ(QString::fromUtf8(f.out), QString::fromUtf8("erreur: Orvo refuse la clé (401).\n"));
}

TEST(ShortcutsJsonMode, PrintsTheTableBytesWithoutANewlineEvenWithCheck) {
  // The second form shows that the table wins when the check is asked as well, even with `--check`
  // written first.
  for (const QStringList& args : {QStringList{"--shortcuts-json"}, QStringList{"--check", "--shortcuts-json"}}) {
    const Finished f = runApp(VELDIN_EXECUTABLE, args);
    ASSERT_TRUE(f.ended);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, ShortcutsFile::json());
    // The comparison above uses the same function as its reference, so it would not notice a
    // change in json() itself. These two lines pin the shape of the bytes: no final newline, and
    // an object at the start.
    EXPECT_FALSE(f.out.endsWith('\n'));
    EXPECT_TRUE(f.out.startsWith('{'));
    EXPECT_TRUE(f.err.isEmpty());
  }
}

// Through the set-up command too: its build of this very tree (up to date, so it only checks)
// reports on standard error, and standard output holds the mode's bytes alone.
TEST(ShortcutsJsonMode, TheDevRunCommandLeavesStandardOutputToTheMode) {
  writeKey("k-test");  // a key file: the command starts Veldin itself, no sample Orvo
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Points the command at the build folder these tests were compiled with, so it finds that build
  // instead of starting another.
  env.insert("VELDIN_BUILD_DIR", VELDIN_BUILD_DIR);
  env.insert("VELDIN_JOBS", "2");
  const Finished f = runApp("bash", {VELDIN_DEV, "run", "--shortcuts-json"}, env, 110000);
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 0) << f.err.toStdString();
  EXPECT_EQ(f.out, ShortcutsFile::json());
}

// The start-up probe of the benchmark reports the window's first finished frame once, also with
// the work that waits for that frame (the key share, the what's-new record) watching it too.
TEST(StartupProbe, TheWindowReportsItsFirstFinishedFrame) {
  SampleOrvo fake;
  QProcessEnvironment env = routedTo(fake.orvo.port());
  // Lets the window be created and painted on a machine without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("VELDIN_STARTUP_PROBE", "exit");
  const Finished f = runApp(VELDIN_ROUTED, {}, env);
  ASSERT_TRUE(f.ended) << f.err.toStdString();
  EXPECT_EQ(f.status, 0);
  EXPECT_TRUE(f.out.startsWith("painted ")) << f.out.toStdString();
  // The prefix shows that the report was made, the single newline that it was made once: a second
  // report would add a line.
  EXPECT_EQ(f.out.count('\n'), 1);
}

TEST(SnapshotMode, DrawsTheDashboard2360PixelsWideAndEndsTheProcess) {
  SampleOrvo fake;
  const QString path = QDir::homePath() + "/board.png";
  QProcessEnvironment env = routedTo(fake.orvo.port());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const Finished f = runApp(VELDIN_ROUTED, {"--snapshot", path, "--family", "outils"}, env);
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(QString::fromUtf8(f.out), "snapshot: " + path + "\n");
  EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
  const QImage image(path);
  // An image that could not be read is null and has width 0, so this also fails when the file is
  // missing or is not a picture.
  EXPECT_EQ(image.width(), 2360);
  QFile::copy(path, QStringLiteral(VELDIN_SNAPSHOT_DIR "/Dashboard-snapshot-mode.png"));
}

// A target the snapshot cannot be written to: the error line, and the process ends cleanly while
// the window's own first loads are still under way (each run ends at another point of them).
TEST(SnapshotMode, AFailedSnapshotEndsCleanlyWhileTheWindowLoads) {
  SampleOrvo fake;
  const QString folder = QDir::homePath() + "/a-folder";
  // A folder already stands at the target path, so no run can succeed in writing its picture
  // there.
  ASSERT_TRUE(QDir().mkpath(folder));
  QProcessEnvironment env = routedTo(fake.orvo.port());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Finished f = runApp(VELDIN_ROUTED, {"--snapshot", folder}, env);
    ASSERT_TRUE(f.ended) << f.err.toStdString();
    EXPECT_EQ(f.status, 1);
    EXPECT_TRUE(f.out.startsWith("erreur: ")) << f.out.toStdString();
    // With the prefix above, this means the error is the whole output: no "snapshot:" line and no
    // second error.
    EXPECT_EQ(f.out.count('\n'), 1);
  }
}

TEST(SnapshotMode, WithoutAKeyFilePrintsTheErrorAndWritesNothing) {
  // Earlier tests leave a key in the same home folder. Without the removal the result would depend
  // on the order of the tests.
  QFile::remove(keyFile());
  const QString path = QDir::homePath() + "/none.png";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const Finished f = runApp(VELDIN_EXECUTABLE, {"--snapshot", path}, env);
  EXPECT_EQ(f.status, 1);
  // Also fixes where the key is looked for, as the sentence must name the full path.
  EXPECT_EQ(QString::fromUtf8(f.out), "erreur: Clé Orvo introuvable (" + keyFile() + ").\n");
  EXPECT_FALSE(QFile::exists(path));
}

TEST(SnapshotMode, AMissingOrEmptyPathIsOneErrorLineWithoutAWindow) {
  // No display: a window would abort the process.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes too: an inherited "offscreen" would let a window open unnoticed, and the
  // test would no longer show that none is made.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  // A path left out and a path given as "" must end in the same sentence. In the last case
  // `--dark` stands before the flag, so it is not taken as the path.
  const QList<QStringList> cases = {{"--snapshot"}, {"--snapshot", ""}, {"--dark", "--snapshot"}};
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Finished f = runApp(VELDIN_EXECUTABLE, args, env);
    ASSERT_TRUE(f.ended);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(QString::fromUtf8(f.out),
              QString::fromUtf8("erreur: Il manque le chemin du fichier PNG après --snapshot.\n"));
    EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
  }
}

// The path goes through a shell because an argument given as a QString is encoded again on its way
// to the process and cannot hold a lone 0xE9 byte.
TEST(SnapshotMode, APathThatIsNotUtf8IsRefusedAndNothingIsWritten) {
  SampleOrvo fake;  // a key and an Orvo: only the path can fail
  QTemporaryDir place;
  const QString folder = place.path();
  QProcessEnvironment env = routedTo(fake.orvo.port());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // The shell hands the bytes over as they are: "caf", then é in Latin-1 (0xE9), then ".png".
  const Finished f = runApp("/bin/sh", {"-c", R"(exec "$0" --snapshot "$1$(printf '\351').png")",
                                        VELDIN_ROUTED, folder + "/caf"}, env);
  // After `sh -c` and its script, the next argument is $0 and the one after it $1: here the
  // program, and the folder followed by "/caf". `exec` replaces the shell, so the status and
  // output are the program's own.
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 1);
  // The byte 0xE9 followed by "." is not valid UTF-8, so the message shows U+FFFD in its place.
  EXPECT_EQ(QString::fromUtf8(f.out), QStringLiteral("erreur: Impossible d’écrire « ") + folder +
                                          QStringLiteral("/caf\uFFFD.png » : ce chemin n’est pas en UTF-8.\n"));
  EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
  // Hidden entries are listed as well, so a temporary file whose name starts with a dot would be
  // seen.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
  // The path is refused before the first request, not after the dashboard has been loaded.
  EXPECT_EQ(fake.orvo.count(), 0);
}

TEST(SnapshotMode, ATargetThatIsNotARegularFileIsRefusedBeforeAnythingIsWritten) {
  SampleOrvo fake;
  QTemporaryDir place;
  const QString dir = place.path();
  const QString folder = dir + "/shots", pipe = dir + "/pipe", socket = dir + "/socket";
  ASSERT_TRUE(QDir().mkpath(folder));
  // The C calls take bytes, and encodeName gives the file name as Qt itself would pass it to the
  // system.
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // Listening on a full path creates the socket file there. The server has to live to the end of
  // the test, as closing it removes the file.
  QLocalServer server;
  ASSERT_TRUE(server.listen(socket));
  // Qt lists pipes and sockets only with QDir::System. The list is taken once all three targets
  // exist, so a later difference can only come from the runs.
  const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  QProcessEnvironment env = routedTo(fake.orvo.port());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (const QString& path : {folder, pipe, socket}) {
    SCOPED_TRACE(path.toStdString());
    const Finished f = runApp(VELDIN_ROUTED, {"--snapshot", path}, env);
    // Matters most for the pipe: opening one for writing waits until a reader comes, so a program
    // that tried it would hang here.
    ASSERT_TRUE(f.ended);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(QString::fromUtf8(f.out), QStringLiteral("erreur: Impossible d’écrire « ") + path +
                                            QStringLiteral(" » : ce n’est pas un fichier ordinaire.\n"));
    EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
  }
  // Each is what it was, nothing was written beside them, and Orvo was never asked.
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
  // The list of names compared below would stay equal if a target were replaced by an ordinary
  // file of the same name, so the type of each is checked as well.
  struct stat seen {};
  ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &seen), 0);
  EXPECT_TRUE(S_ISFIFO(seen.st_mode));
  ASSERT_EQ(stat(QFile::encodeName(socket).constData(), &seen), 0);
  EXPECT_TRUE(S_ISSOCK(seen.st_mode));
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), before);
  EXPECT_EQ(fake.orvo.count(), 0);
}

TEST(ShareKeyMode, PrintsItsLineAndEndsBeforeASnapshotIsWritten) {
  const QString path = QDir::homePath() + "/never.png";
  // The share wins although the snapshot is written first. Its path is still parsed, hence the
  // check that no file appears. The status is 0 even though the line says nothing was sent.
  const Finished f = runApp(VELDIN_EXECUTABLE, {"--snapshot", path, "--share-orvo-key"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(QString::fromUtf8(f.out), QString::fromUtf8("Pas envoyée : Orvo n’a pas de boîte sur ce Mac\n"));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(f.err.isEmpty());
}

TEST(CheckMode, WithoutAKeyFilePrintsOnlyTheMissingKeyLineAndFails) {
  // The key may be left over from any test that wrote one. The result is ignored, because a file
  // that was never there suits this test too.
  QFile::remove(keyFile());
  const Finished f = runApp(VELDIN_EXECUTABLE, {"--check"});
  ASSERT_TRUE(f.ended);
  EXPECT_EQ(f.status, 1);
  // An exact comparison: the missing key is found before the first step, so not even the health
  // line is printed.
  EXPECT_EQ(QString::fromUtf8(f.out),
            "erreur: Clé Orvo introuvable (" + QDir::homePath() + "/.config/pesk/api_key).\n");
  EXPECT_TRUE(f.err.isEmpty()) << f.err.toStdString();
}

}  // namespace
