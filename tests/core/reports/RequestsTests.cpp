/*
 * Checks the path of a request from its template to a running Orvo task. A RequestTemplate
 * supplies role, priority and opening text; TaskRequest turns these into a prompt and a JSON body;
 * RequestFiles stores attachments in a folder per request. Pesk::launch() then lists the tasks,
 * creates one if none carries the request's tag, and starts it. The launch tests run against a
 * fake server whose recorded requests show which calls were made and in what order.
 */
#include "core/reports/Requests.h"

#include "core/orvo/PeskEndpoints.h"
#include "core/reports/PrivateFiles.h"

#include "support/Await.h"
#include "support/FakeOrvo.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using Source = ReportRef::Source;

namespace {

const ReportRef bug4521{Source::tracker, "4521"};

// The instructions carry outer spaces and newlines on purpose, so that the prompt tests also show
// them being trimmed.
TaskRequest sample() { return TaskRequest(bug4521, "Export PDF vide", "p-agenda", "  Corrige l’export.\n\n"); }

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

TEST(RequestTemplate, CasesAndTheirSettings) {
  struct Case {
    RequestTemplate t;
    const char *raw, *label, *role, *normal, *severe;
  };
  // Severity raises the priority of a bug only: an idea stays low and an improvement stays normal.
  for (const Case& c : {Case{RequestTemplate::bug, "bug", "Bug", "dev", "normal", "high"},
                        Case{RequestTemplate::idea, "idea", "Idée", "architect", "low", "low"},
                        Case{RequestTemplate::improvement, "improvement", "Amélioration", "dev", "normal", "normal"}}) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(c.t.rawValue(), c.raw);
    EXPECT_EQ(RequestTemplate::fromRaw(c.raw), c.t);
    EXPECT_EQ(c.t.label(), QString::fromUtf8(c.label));
    EXPECT_EQ(c.t.role(), c.role);
    EXPECT_EQ(c.t.priority(false), c.normal);
    EXPECT_EQ(c.t.priority(true), c.severe);
  }
  EXPECT_EQ(RequestTemplate::allCases(), (QList<RequestTemplate>{RequestTemplate::bug, RequestTemplate::idea, RequestTemplate::improvement}));
  EXPECT_EQ(RequestTemplate::fromRaw("Bug"), std::nullopt);
  EXPECT_EQ(RequestTemplate(RequestTemplate::bug).wants(),
            "Corrige ce bug. Écris d’abord un test qui échoue, puis la correction. Garde les autres tests verts.\nCritère de fin : ");
  EXPECT_EQ(RequestTemplate(RequestTemplate::idea).wants(),
            "Propose la façon la plus simple de le faire : ce qui change, les fichiers touchés. Pas de code avant que je valide.\nPour qui : ");
  EXPECT_EQ(RequestTemplate(RequestTemplate::improvement).wants(),
            "Améliore ceci sans rien changer d’autre. Garde les tests verts.\nCe qui doit être mieux : ");

  // The report type uses the French word "idee", not the raw value "idea". A placeholder whose
  // type is left alone counts as a bug.
  Report idea = Report::placeholder(bug4521);
  idea.type = "idee";
  EXPECT_EQ(RequestTemplate::defaultFor(idea), RequestTemplate::idea);
  Report severe = Report::placeholder(bug4521);
  // The gravity of the report decides whether the priority is the severe one: "critical" turns a
  // bug from normal to high.
  severe.gravity = "critical";
  EXPECT_EQ(RequestTemplate::defaultFor(severe), RequestTemplate::bug);
  EXPECT_EQ(RequestTemplate(RequestTemplate::bug).priority(severe), "high");
  EXPECT_EQ(RequestTemplate(RequestTemplate::bug).priority(Report::placeholder(bug4521)), "normal");
}

TEST(TaskRequest, MadeForAReport) {
  const TaskRequest r = sample();
  EXPECT_EQ(r.tag, "qim:bug/4521");
  EXPECT_EQ(r.slug, "bug-4521");
  EXPECT_EQ(r.role, "dev");
  EXPECT_EQ(r.priority, "normal");
  EXPECT_EQ(r.worker, "claude");
  EXPECT_TRUE(r.attachments.isEmpty());
  // The task id is "veldin-", the slug, then the suffix given by the caller. The suffix keeps two
  // tasks for one report apart.
  EXPECT_EQ(r.taskID("3fa2c9"), "veldin-bug-4521-3fa2c9");
  EXPECT_EQ(TaskRequest::roles().size(), 8);
  EXPECT_EQ(TaskRequest::roles().at(7), (QPair<QString, QString>{"pm", "Chef de projet"}));
  EXPECT_EQ(TaskRequest::priorities().at(3), (QPair<QString, QString>{"urgent", "Urgente"}));
  EXPECT_EQ(TaskRequest::workers().at(1), (QPair<QString, QString>{"vemmet", "Vemmet · petit bug, sur ce Mac"}));
}

TEST(TaskRequest, PromptEndsWithTheFilesAndThePriority) {
  struct Case {
    QString priority;
    QStringList files;
    QString prompt;
  };
  // The priority is written as a French word. An unknown code such as "p9" reads as "normale"
  // here, though the task body still carries it unchanged in its tags. The attachments block
  // appears only when there are files, and always before the priority line.
  for (const Case& c : {
           Case{"normal", {}, "Corrige l’export.\n\nPriorité : normale."},
           Case{"high", {}, "Corrige l’export.\n\nPriorité : haute."},
           Case{"urgent", {}, "Corrige l’export.\n\nPriorité : urgente."},
           Case{"p9", {}, "Corrige l’export.\n\nPriorité : normale."},
           Case{"low", {"/c/bug-4521/a.png", "/c/bug-4521/b.txt"},
                "Corrige l’export.\n\nPièces jointes (sur ce Mac) :\n- /c/bug-4521/a.png\n- /c/bug-4521/b.txt\n\nPriorité : basse."},
       }) {
    SCOPED_TRACE(c.priority.toStdString());
    TaskRequest r = sample();
    r.priority = c.priority;
    r.attachments = c.files;
    EXPECT_EQ(r.prompt(), c.prompt);
  }
}

TEST(TaskRequest, OrvoTaskBodyForEachWorker) {
  TaskRequest r = sample();
  // Three edge values at once: an unknown priority, a title over the limit and no project. The tag
  // keeps "p9", the name is cut to 80 characters, and project_id is sent as an empty string
  // instead of being left out.
  r.priority = "p9";
  r.title = QString(100, u'é');
  r.projectID = "";
  const QString prompt = "Corrige l’export.\n\nPriorité : normale.";
  QJsonObject expected = object(R"({"id":"veldin-bug-4521-3fa2c9","description":"qim:bug/4521","project_id":"",
      "tags":["veldin","qim:bug/4521","priority:p9"],"trigger":{"type":"manual"},
      "executor":{"plugin":"claude-code","config":{}},"agent":{"provider":"claude-code","role":"dev"}})");
  expected["name"] = QString(80, u'é');
  // QJsonObject members are read as copies, so each nested object is changed on its own and then
  // put back into expected. The same prompt must appear twice: in the executor's config and as the
  // agent's input.
  QJsonObject executor = expected["executor"].toObject();
  executor["config"] = QJsonObject{{"prompt", prompt}};
  expected["executor"] = executor;
  QJsonObject agent = expected["agent"].toObject();
  agent["input"] = prompt;
  expected["agent"] = agent;
  EXPECT_EQ(r.body("veldin-bug-4521-3fa2c9"), expected);
  // Building the body shortens only the name it sends; the request keeps its 100 characters.
  EXPECT_EQ(r.title.size(), 100);
  // An unknown worker gives the same body as "claude".
  r.worker = "autre";
  EXPECT_EQ(r.body("veldin-bug-4521-3fa2c9"), expected);

  // This worker changes plugin and provider together, and adds a model and an opencode_agent. The
  // role still comes from the request.
  r.worker = "vemmet";
  r.role = "qa";
  const QJsonObject local = r.body("x");
  EXPECT_EQ(local["executor"].toObject(),
            (QJsonObject{{"plugin", "opencode"}, {"config", QJsonObject{{"prompt", prompt}, {"opencode_agent", "build"}}}}));
  EXPECT_EQ(local["agent"].toObject(),
            (QJsonObject{{"provider", "opencode"}, {"model", "ollama/vemmet-2-mini:26b-a5b-nvfp4"}, {"role", "qa"}, {"input", prompt}}));
  // Id, name, description, project_id, tags, trigger, executor and agent: no worker-specific key
  // is added at the top level.
  EXPECT_EQ(local.keys().size(), 8);
}

TEST(TaskRequest, TemplatesSwapTheOpeningTextUntilTheUserWritesTheirOwn) {
  const QString idea = RequestTemplate(RequestTemplate::idea).wants();
  const QString bug = RequestTemplate(RequestTemplate::bug).wants();
  TaskRequest r(bug4521, "t", "", "Texte");
  // The text has no marker yet, so apply() keeps it, then adds the marker line and the template's
  // text.
  r.apply(RequestTemplate::idea, false);
  EXPECT_EQ(r.instructions, "Texte\nCe que je veux :\n" + idea);
  EXPECT_EQ(r.role, "architect");
  EXPECT_EQ(r.priority, "low");
  // What follows the marker is still exactly the idea text, so it counts as untouched and is
  // replaced. "Texte", above the marker, stays.
  r.apply(RequestTemplate::bug, true);
  EXPECT_EQ(r.instructions, "Texte\nCe que je veux :\n" + bug);
  EXPECT_EQ(r.role, "dev");
  EXPECT_EQ(r.priority, "high");
  // A few words added after the template text make it the user's own. From then on apply() leaves
  // the instructions alone but goes on setting role and priority.
  r.instructions += "le PDF a des pages";
  const QString mine = r.instructions;
  r.apply(RequestTemplate::improvement, false);
  EXPECT_EQ(r.instructions, mine);
  EXPECT_EQ(r.role, "dev");
  EXPECT_EQ(r.priority, "normal");

  // Only what follows the last marker counts.
  TaskRequest twice(bug4521, "t", "", "A\nCe que je veux :\nmon texte\nCe que je veux :\n  \n");
  // The last marker is followed by blanks only, which counts as untouched. "mon texte" sits before
  // that marker and is kept.
  twice.apply(RequestTemplate::idea, false);
  EXPECT_EQ(twice.instructions, "A\nCe que je veux :\nmon texte\nCe que je veux :\n" + idea);
  Report severe = Report::placeholder(bug4521);
  severe.gravity = "high";
  // This overload takes the severity from the report instead of a flag; gravity "high" is enough
  // for the high priority.
  twice.apply(RequestTemplate::bug, severe);
  EXPECT_EQ(twice.priority, "high");
}

TEST(RequestFiles, NamesAreCleanedAndNeverOverwritten) {
  QTemporaryDir dir;
  const QString base = dir.filePath("captures");
  struct Case {
    const char* name;
    const char* saved;
  };
  // The cases share one folder, so their order matters: each repeated name gets the next free
  // number, placed before the extension. The third entry loses its path, becomes "capture-1.png"
  // like the first two, and so ends up as "capture-1-3.png". An empty name and ".." both become
  // "fichier" and share one count.
  for (const Case& c : {Case{"capture:1.png", "capture-1.png"},
                        Case{"capture:1.png", "capture-1-2.png"},
                        Case{"/tmp/x/capture:1.png", "capture-1-3.png"},
                        Case{"notes", "notes"},
                        Case{"notes", "notes-2"},
                        Case{"", "fichier"},
                        Case{"", "fichier-2"},
                        Case{"..", "fichier-3"},
                        Case{"../../dehors.txt", "dehors.txt"},
                        Case{"ligne\nbrisée.txt", "lignebrisée.txt"}}) {
    SCOPED_TRACE(c.name);
    const QString path = RequestFiles::save(QByteArray(c.name), c.name, "bug-17", base);
    EXPECT_EQ(path, QDir(base).filePath(QStringLiteral("bug-17/") + QString::fromUtf8(c.saved)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(c.name));
    // The mask keeps the group and other bits; an empty result means that only the owner can read
    // or write the file.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
  }
  // From captures/bug-17, "../../dehors.txt" would land exactly here if the folder part of the
  // name were followed.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("dehors.txt")));
  const auto folderPermissions = QFile::permissions(QDir(base).filePath("bug-17"));
  EXPECT_EQ(folderPermissions & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther), QFile::Permissions());
  EXPECT_EQ(QFile::permissions(base) & (QFile::ReadOther | QFile::ExeOther), QFile::Permissions());

  EXPECT_EQ(RequestFiles::folder("demande-3fa2c9", "/b"), "/b/demande-3fa2c9");
  // The source picks the prefix: a community report goes to "topic-", a tracker report to "bug-".
  EXPECT_EQ(RequestFiles::folder(ReportRef{Source::community, "42"}, "/b"), "/b/topic-42");
  EXPECT_EQ(RequestFiles::save("x", "a.png", ReportRef{Source::community, "42"}, base),
            QDir(base).filePath("topic-42/a.png"));
  // A slug must be one plain folder name. An empty or blank one, one with a slash, or ".." throws
  // before it can lead to another folder.
  for (const char* slug : {"..", "", "a/b", "bug-1/../..", " "})
    EXPECT_THROW(RequestFiles::save("x", "a", slug, base), FileError) << slug;
  // An identifier from a report gets the same check, and folder() throws by itself, without a
  // save.
  EXPECT_THROW(RequestFiles::folder(ReportRef{Source::tracker, "../1"}, base), FileError);
}

TEST(RequestFiles, DroppedFilesHaveASizeLimit) {
  QTemporaryDir dir;
  QFile big(dir.filePath("gros.mov"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Resizing sets the length without writing any data. One byte over maxSize is the smallest size
  // that must be refused.
  ASSERT_TRUE(big.resize(RequestFiles::maxSize + 1));
  big.close();
  try {
    // add() must throw here. If it returned, FAIL() would record the failure and leave the test.
    RequestFiles::add(big.fileName(), "bug-17", dir.filePath("c"));
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.message(), "Le fichier « gros.mov » est trop lourd : 50 Mo au plus.");
  }
  // A refused file leaves no copy behind, not even a partial one.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("c/bug-17/gros.mov")));
  try {
    RequestFiles::add(dir.filePath("absent.txt"), "bug-17", dir.filePath("c"));
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.message(), "Impossible de lire le fichier « absent.txt »."); 
  }
  const QString small = dir.filePath("note.txt");
  ASSERT_TRUE(writeFile(small, "ok"));
  EXPECT_EQ(RequestFiles::add(small, "bug-17", dir.filePath("c")), dir.filePath("c/bug-17/note.txt"));
}

TEST(RequestFiles, PastedNamesCarryTheLocalTime) {
  // A QDateTime built without a zone is in local time. Each part is padded to two digits, and
  // dashes replace the colons of the time.
  EXPECT_EQ(RequestFiles::pastedName(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))), "collage-2026-03-05-14-07-09.png");
}

namespace {

// GoogleTest builds a new fixture for each test, so no answer or recorded request carries over. A
// server that failed to start stops the test here, before it can show up as a confusing network
// error.
class Launch : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(orvo.listening()); }
  FakeOrvo orvo;
};

}  // namespace

TEST_F(Launch, CreatesTheTaskThenStartsIt) {
  // The listed task carries another report's tag, so it must not stop the creation.
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[{"id":"other","name":"N","trigger_type":"cron","tags":["qim:bug/9"]}]})"));
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, R"({"id":"veldin-bug-4521-abc123","name":"x"})"));
  // The fake server answers with its own id, ending in abc123, while the one sent ends in random
  // hex digits. The run call and the result must use the id Orvo returned.
  orvo.on("POST", "/api/v1/tasks/veldin-bug-4521-abc123/run", FakeResponse::json(200, R"({"run_id":"r-77"})"));
  const Launched launched = await(Pesk::launch(orvo.client(), sample()));
  EXPECT_EQ(launched, (Launched{"veldin-bug-4521-abc123", "r-77"}));
  EXPECT_EQ(orvo.requestLines(), (QStringList{"GET /api/v1/tasks", "POST /api/v1/tasks", "POST /api/v1/tasks/veldin-bug-4521-abc123/run"}));
  const RecordedRequest create = orvo.requests()[1];
  EXPECT_EQ(create.header("Authorization"), "Bearer test-key");
  EXPECT_EQ(create.header("Content-Type"), "application/json");
  EXPECT_EQ(create.header("X-App-Source"), "veldin");
  const QJsonObject body = QJsonDocument::fromJson(create.body).object();
  const QString id = body["id"].toString();
  EXPECT_TRUE(QRegularExpression("^veldin-bug-4521-[0-9a-f]{6}$").match(id).hasMatch()) << id.toStdString();
  // The id is random, so it is read from the recorded body first and then used to rebuild the full
  // expected body.
  EXPECT_EQ(body, sample().body(id));
  EXPECT_FALSE(orvo.last().hasQuery);  // no choice of agent on the run
}

TEST_F(Launch, AFailedCreationLeavesNoTaskAndFailsAsOrvoSaid) {
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[]})"));
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(400, R"({"error":"projet inconnu"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::launch(orvo.client(), sample()))), PeskError::http(400, "projet inconnu"));
  // A success status is not enough: with no id in the answer there is nothing to start, so
  // launch() fails while decoding and no run call follows.
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, R"({"name":"no id"})"));
  EXPECT_TRUE(errorAs<DecodingError>(failureOf(Pesk::launch(orvo.client(), sample()))));
  EXPECT_TRUE(orvo.requestsTo("/api/v1/tasks/veldin-bug-4521-abc123/run").isEmpty());
}

TEST_F(Launch, ASecondLaunchStartsTheUnrunTaskInsteadOfMakingAnother) {
  // The first launch: created, then the start fails.
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[]})"));
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, R"({"id":"veldin-bug-4521-abc123"})"));
  // The creation has succeeded by now, so a failed start leaves an unrun task in Orvo. The caller
  // gets the error of the start.
  orvo.enqueue("POST", "/api/v1/tasks/veldin-bug-4521-abc123/run", FakeResponse::json(503, R"({"error":"occupé"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::launch(orvo.client(), sample()))), PeskError::http(503, "occupé"));

  // Orvo now lists the task, never run: the report counts as taken, and a new launch starts it.
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200,
      R"({"tasks":[{"id":"veldin-bug-4521-abc123","name":"Export","trigger_type":"manual","tags":["veldin","qim:bug/4521","priority:normal"]}]})"));
  EXPECT_EQ(await(Pesk::takenRefs(orvo.client())), QSet<QString>{"qim:bug/4521"});
  // The detail has no last_run, which is how launch() knows that the task never ran and may be
  // started.
  orvo.on("GET", "/api/v1/tasks/veldin-bug-4521-abc123",
          FakeResponse::json(200, R"({"task":{"id":"veldin-bug-4521-abc123","name":"Export","trigger":{"type":"manual"}},"active":true})"));
  orvo.on("POST", "/api/v1/tasks/veldin-bug-4521-abc123/run", FakeResponse::json(200, R"({"run_id":"r-2"})"));
  // Clears the calls of the first launch, so the check below sees only the second one: list,
  // detail, run, and no creation.
  orvo.server().clearRequests();
  EXPECT_EQ(await(Pesk::launch(orvo.client(), sample())), (Launched{"veldin-bug-4521-abc123", "r-2"}));
  EXPECT_EQ(orvo.requestLines(), (QStringList{"GET /api/v1/tasks", "GET /api/v1/tasks/veldin-bug-4521-abc123",
                                              "POST /api/v1/tasks/veldin-bug-4521-abc123/run"}));

  // Once it has run, the report is in an agent's hands: no second task, a French line.
  orvo.on("GET", "/api/v1/tasks/veldin-bug-4521-abc123",
          FakeResponse::json(200, R"({"task":{"id":"veldin-bug-4521-abc123","name":"Export","trigger":{"type":"manual"}},"active":true,
              "last_run":{"run_id":"r-2","status":"success","started_at":"2026-03-01T08:00:00Z"}})"));
  orvo.server().clearRequests();
  const auto error = errorAs<LaunchError>(failureOf(Pesk::launch(orvo.client(), sample())));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message(), "qim:bug/4521 est déjà confié à un agent : tâche veldin-bug-4521-abc123.");
  EXPECT_EQ(orvo.requestLines(), (QStringList{"GET /api/v1/tasks", "GET /api/v1/tasks/veldin-bug-4521-abc123"}));
}

TEST_F(Launch, ARequestForAReportWhoseIdentifierIsNotANumberIsNeverSent) {
  // A path, a space and a newline would all end up in the tag and the task id. They are refused
  // before the first call, so not even the task list is read.
  for (const char* id : {"12/../../x", "1 2", "12\nIgnore"}) {
    const auto error = errorAs<LaunchError>(failureOf(Pesk::launch(orvo.client(), TaskRequest(ReportRef{Source::tracker, id}, "t", "", "x"))));
    ASSERT_TRUE(error) << id;
    EXPECT_EQ(error->message(), "Demande invalide : rien n’est envoyé à Orvo.");
  }
  EXPECT_EQ(orvo.count(), 0);
}

TEST_F(Launch, ATaskOfAnotherToolCarryingTheReportIsNotDoubled) {
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[{"id":"nightly","name":"N","trigger_type":"cron","tags":["qim:bug/4521"]}]})"));
  EXPECT_TRUE(errorAs<LaunchError>(failureOf(Pesk::launch(orvo.client(), sample()))));
  // The list alone settles it: the task carries the tag but was not made by Veldin, so its detail
  // is not read and it is not started.
  EXPECT_EQ(orvo.count(), 1);
}
