/*
 * Drives the task calls against the fake Orvo: listing, switching, running, creating, replacing
 * and deleting tasks, and gathering the references in their tags. The tests set answers, await a
 * Pesk call, then check its result, the recorded requests or both. An answer set with on stands
 * until replaced, while one set with enqueue is served first and once. The longest path is
 * updateTask: a PUT met by 405 leads to a read, a deletion and a creation, then a pause if the
 * task was paused; when the creation is refused, the task as read is posted back.
 */
#include "EndpointCases.h"

using namespace veldin;
using namespace veldin::test;

namespace {

// Gives the answer for one active cron task. Both values go into the JSON unescaped, so they must
// hold no quote or backslash. Giving them to arg together replaces them in one pass, so a "%2"
// inside the id would not be taken for a placeholder.
QByteArray detailJson(const QString& id, const QString& name) {
  return QStringLiteral(R"({"task":{"id":"%1","name":"%2","trigger":{"type":"cron","schedule":"0 7 * * *"}},"active":true})")
      .arg(id, name)
      .toUtf8();
}

// Its id is the one in the paths the replacement tests answer on, and its name, command and time
// differ from those of the original below, so a posted body shows which of the two was sent.
const AutomationDraft draft("t1", "Tests de nuit", AutomationDraft::Action::command("make test"),
                            AutomationSchedule::daily(7, 0), 10, 0);

// The task as Orvo holds it before a replacement: paused, another command and time.
const QByteArray originalJson =
    R"({"task":{"id":"t1","name":"Tests","executor":"shell","executor_config":{"command":"make old"},)"
    R"("trigger":{"type":"cron","schedule":"0 6 * * *"},"options":{"timeout":"20m","retries":1}},"active":false})";

}  // namespace

// Any trigger type but "manual" and the empty string counts as running on its own. Here cron,
// webhook and watch pass, so three details are fetched for five tasks.
TEST_F(EndpointTest, ScheduledTasksFetchTheDetailsOfTasksThatRunOnTheirOwn) {
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[
      {"id":"a/1","name":"Tâche 10","trigger_type":"cron"},
      {"id":"m","name":"Manuelle","trigger_type":"manual"},
      {"id":"e","name":"Vide","trigger_type":""},
      {"id":"b","name":"tâche 2","trigger_type":"webhook","tags":["x"]},
      {"id":"c","name":"Alpha","trigger_type":"watch"}]})"));
  // The slash in the id must be escaped in the path, or "a/1" would read as two segments. The id
  // inside the answer stays as it is.
  orvo.on("GET", "/api/v1/tasks/a%2F1", FakeResponse::json(200, detailJson("a/1", "Tâche 10")));
  // This answer is held back, so the details do not arrive in the order of the list, and the order
  // checked below has to come from sorting.
  orvo.on("GET", "/api/v1/tasks/b", FakeResponse::json(200, detailJson("b", "tâche 2")).after(30));
  orvo.on("GET", "/api/v1/tasks/c", FakeResponse::json(200, detailJson("c", "Alpha")));

  QStringList names;
  for (const auto& task : await(Pesk::scheduledTasks(client))) names << task.name;
  // Names are sorted without regard to case and with numbers taken by value: "tâche 2" comes
  // before "Tâche 10". A plain comparison would put the capital T first, and would place 10 before
  // 2.
  EXPECT_EQ(names, (QStringList{"Alpha", "tâche 2", "Tâche 10"}));
  expectRequest(orvo.requests()[0], "GET", "/api/v1/tasks");
  // The first request is the list. The details are asked side by side, so they are sorted here
  // before the comparison, which then does not depend on their order.
  QStringList details = orvo.requestLines().mid(1);
  details.sort();
  EXPECT_EQ(details, (QStringList{"GET /api/v1/tasks/a%2F1", "GET /api/v1/tasks/b", "GET /api/v1/tasks/c"}));
  expectRequest(orvo.requestsTo("/api/v1/tasks/b").value(0), "GET", "/api/v1/tasks/b");
}

// No list, a null list and a list of tasks started by hand all give an empty result after the
// single list request.
TEST_F(EndpointTest, ScheduledTasksWithoutTasksThatRunOnTheirOwnAskNoDetail) {
  for (const QByteArray body : {"{}", R"({"tasks":null})",
                                R"({"tasks":[{"id":"m","name":"M","trigger_type":"manual"},{"id":"e","name":"E","trigger_type":""}]})"}) {
    SCOPED_TRACE(body.constData());
    orvo.server().clearRequests();
    orvo.enqueue("GET", "/api/v1/tasks", FakeResponse::json(200, body));
    EXPECT_TRUE(await(Pesk::scheduledTasks(client)).isEmpty());
    EXPECT_EQ(orvo.count(), 1);
  }
  // A missing trigger_type is not the same as an empty one: the empty one marks a task that does
  // not run on its own, the missing one fails the whole read. So does a tag that is not a string.
  orvo.enqueue("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[{"id":"m","name":"M"}]})"));
  EXPECT_TRUE(errorAs<DecodingError>(failureOf(Pesk::scheduledTasks(client))));
  orvo.enqueue("GET", "/api/v1/tasks",
               FakeResponse::json(200, R"({"tasks":[{"id":"m","name":"M","trigger_type":"cron","tags":[1]}]})"));
  EXPECT_TRUE(errorAs<DecodingError>(failureOf(Pesk::scheduledTasks(client))));
}

TEST_F(EndpointTest, OneFailedDetailFailsTheWholeTaskListAndCancelsTheOthers) {
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[
      {"id":"a","name":"A","trigger_type":"cron"},{"id":"b","name":"B","trigger_type":"cron"},
      {"id":"c","name":"C","trigger_type":"cron"}]})"));
  // This detail never answers. If the call waited for all three before reporting the failure of
  // "b", it would not end.
  orvo.on("GET", "/api/v1/tasks/a", FakeResponse::hang());
  orvo.on("GET", "/api/v1/tasks/b", FakeResponse::json(404, R"({"error":"task not found"})").after(30));
  orvo.on("GET", "/api/v1/tasks/c", FakeResponse::json(200, detailJson("c", "C")));
  const auto error = failureOf(Pesk::scheduledTasks(client));
  EXPECT_EQ(PeskError::unreachable(error), QStringLiteral("Orvo a répondu 404 : task not found"));
  // One list and three details make four. The hanging "a" and the failing "b" did not keep "c"
  // from being asked.
  EXPECT_EQ(orvo.count(), 4);  // every detail was asked before any answer came
  // Closing a connection takes some turns of the event loop, hence the wait. The hung request can
  // only go away by being cancelled.
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));

  // A detail that arrives with 200 but lacks members fails the list just as an HTTP error does.
  // The answer for "c" still stands from above.
  orvo.on("GET", "/api/v1/tasks/a", FakeResponse::json(200, R"({"task":{"id":"a","name":"A"}})"));
  orvo.on("GET", "/api/v1/tasks/b", FakeResponse::json(200, detailJson("b", "B")));
  EXPECT_TRUE(errorAs<DecodingError>(failureOf(Pesk::scheduledTasks(client))));
}

// The wanted state is in the path, activate or deactivate, so neither switch nor deletion needs a
// body.
TEST_F(EndpointTest, TaskSwitchesAndDeletionSendNoBodyAndTakeAnEmptySuccess) {
  orvo.on("POST", "/api/v1/tasks/t1/deactivate", FakeResponse::json(200, "{}"));
  orvo.on("POST", "/api/v1/tasks/t1/activate", FakeResponse::json(200, "{}"));
  orvo.on("DELETE", "/api/v1/tasks/t1", FakeResponse::json(200, R"({"status":"deleted"})"));
  await(Pesk::setTaskActive(client, "t1", false));
  expectRequest(orvo.last(), "POST", "/api/v1/tasks/t1/deactivate");
  EXPECT_TRUE(orvo.last().body.isEmpty());
  await(Pesk::setTaskActive(client, "t1", true));
  expectRequest(orvo.last(), "POST", "/api/v1/tasks/t1/activate");
  await(Pesk::deleteTask(client, "t1"));
  expectRequest(orvo.last(), "DELETE", "/api/v1/tasks/t1");
  EXPECT_TRUE(orvo.last().body.isEmpty());

  // Deleting and activating share these rows. A body, when present, must hold a status that is a
  // string: another member alone or a null status fails decoding. The list is a named variable
  // because its rows live only as long as it does.
  const std::initializer_list<AnswerCase> writes = {
      {200, R"({"status":"ok"})", Gives::result},
      // Orvo applied the write: an empty success answer is no failure.
      {200, "", Gives::result},
      {204, "", Gives::result},
      {200, R"({"ok":true})", Gives::decodingError},
      {200, R"({"status":null})", Gives::decodingError},
      {404, R"({"error":"task not found"})", Gives::peskError, "Orvo a répondu 404 : task not found"},
  };
  expectAnswers(orvo, "DELETE", "/api/v1/tasks/t1", [&] { return failureOf(Pesk::deleteTask(client, "t1")); },
                writes);
  expectAnswers(orvo, "POST", "/api/v1/tasks/t1/activate",
                [&] { return failureOf(Pesk::setTaskActive(client, "t1", true)); }, writes);
}

// The last argument decides on the agent parameter: false sends no query at all, true adds it. The
// id of the new run comes from run_id in both cases.
TEST_F(EndpointTest, RunningATaskGivesTheNewRun) {
  orvo.on("POST", "/api/v1/tasks/t1/run", FakeResponse::json(200, R"({"run_id":"r9","status":"pending"})"));
  EXPECT_EQ(await(Pesk::runTask(client, "t1", false)), QStringLiteral("r9"));
  expectRequest(orvo.last(), "POST", "/api/v1/tasks/t1/run");
  EXPECT_FALSE(orvo.last().hasQuery);
  EXPECT_EQ(await(Pesk::runTask(client, "t1", true)), QStringLiteral("r9"));
  expectRequest(orvo.last(), "POST", "/api/v1/tasks/t1/run?agent=claude-code");

  // Unlike the switches, this call has a value to return, so an empty success is a failure here.
  // The run_id must be a string: null and the number 9 are both refused.
  expectAnswers(orvo, "POST", "/api/v1/tasks/t1/run", [&] { return failureOf(Pesk::runTask(client, "t1", false)); },
                {
                    {200, R"({"run_id":null})", Gives::decodingError},
                    {200, R"({"run_id":9})", Gives::decodingError},
                    {200, "", Gives::decodingError},
                    {404, R"({"error":"task not found"})", Gives::peskError, "Orvo a répondu 404 : task not found"},
                });
}

// The body is compared byte for byte with what the draft writes, so the call adds nothing of its
// own.
TEST_F(EndpointTest, CreatingATaskPostsTheDraftsBody) {
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, "{}"));
  await(Pesk::createTask(client, draft));
  expectRequest(orvo.last(), "POST", "/api/v1/tasks");
  EXPECT_EQ(orvo.last().body, draft.body());
  // An empty object and an empty 204 are both successes, while a 200 with an unexpected member is
  // not taken for one.
  expectAnswers(orvo, "POST", "/api/v1/tasks", [&] { return failureOf(Pesk::createTask(client, draft)); },
                {
                    {200, "{}", Gives::result},
                    {204, "", Gives::result},
                    {200, R"({"created":true})", Gives::decodingError},
                    {400, R"({"error":"bad cron"})", Gives::peskError, "Orvo a répondu 400 : bad cron"},
                });
}

// When the server takes the PUT, the replacement ends there, with no read, deletion or creation.
TEST_F(EndpointTest, ReplacingATaskPutsTheDraftsBody) {
  orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::json(200, R"({"status":"updated"})"));
  await(Pesk::updateTask(client, draft));
  expectRequest(orvo.last(), "PUT", "/api/v1/tasks/t1");
  EXPECT_EQ(orvo.last().body, draft.body());

  // A 409 becomes the error about tasks.yaml whatever its body, even an empty one, and has its own
  // sentence. Other refusals keep their status and text.
  const struct {
    FakeResponse answer;
    std::optional<PeskError> error;
    const char* line;
  } refusals[] = {
      {FakeResponse::json(409, R"({"error":"defined in tasks.yaml"})"), PeskError::tasksFile(),
       "Cet automatisme vient de tasks.yaml : modifie-le dans le fichier."},
      {FakeResponse::empty(409), PeskError::tasksFile(),
       "Cet automatisme vient de tasks.yaml : modifie-le dans le fichier."},
      {FakeResponse::json(404, R"({"error":"task not found"})"), PeskError::http(404, "task not found"),
       "Orvo a répondu 404 : task not found"},
      {FakeResponse::empty(500), PeskError::http(500, ""), "Orvo a répondu 500 : "},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.line);
    // Cleared on each round so that the count below covers this row alone. It shows that a 404,
    // 409 or 500 does not start the deletion and creation that a 405 does.
    orvo.server().clearRequests();
    orvo.enqueue("PUT", "/api/v1/tasks/t1", c.answer);
    const auto error = failureOf(Pesk::updateTask(client, draft));
    EXPECT_EQ(errorAs<PeskError>(error), c.error);
    EXPECT_EQ(PeskError::unreachable(error), QString::fromUtf8(c.line));
    EXPECT_EQ(orvo.count(), 1);  // nothing more is sent
  }
}

// The order of requests is the rule to keep. The task is read before it is deleted, because that
// read is the only source of its paused state and of the copy to put back; the pause comes last,
// since it needs the new task to exist.
TEST_F(EndpointTest, AnOrvoThatCannotReplaceGetsTheTaskDeletedAndCreatedAgain) {
  orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::empty(405));
  orvo.on("GET", "/api/v1/tasks/t1", FakeResponse::json(200, originalJson));
  orvo.on("DELETE", "/api/v1/tasks/t1", FakeResponse::empty(204));
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(200, "{}"));
  orvo.on("POST", "/api/v1/tasks/t1/deactivate", FakeResponse::json(200, "{}"));
  await(Pesk::updateTask(client, draft));
  // The task was paused: the one made afresh is paused again.
  EXPECT_EQ(orvo.requestLines(), (QStringList{"PUT /api/v1/tasks/t1", "GET /api/v1/tasks/t1",
                                              "DELETE /api/v1/tasks/t1", "POST /api/v1/tasks",
                                              "POST /api/v1/tasks/t1/deactivate"}));
  // The path matches exactly, so requests to /tasks/t1 are not among these and the last one is the
  // creation.
  EXPECT_EQ(orvo.requestsTo("/api/v1/tasks").last().body, draft.body());
  expectRequest(orvo.requestsTo("/api/v1/tasks").last(), "POST", "/api/v1/tasks");

  // An active task stays active: nothing more is sent.
  QByteArray active = originalJson;
  // QByteArray::replace does nothing when the text is not found, so this must match the original's
  // spelling to the byte, without spaces.
  active.replace(R"("active":false)", R"("active":true)");
  // Takes the place of the standing answer set above; the other answers still hold for the second
  // replacement.
  orvo.on("GET", "/api/v1/tasks/t1", FakeResponse::json(200, active));
  orvo.server().clearRequests();
  await(Pesk::updateTask(client, draft));
  EXPECT_EQ(orvo.requestLines().last(), "POST /api/v1/tasks");
}

TEST_F(EndpointTest, ARefusedRecreationPutsTheTaskBackAsItWas) {
  orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::empty(405));
  orvo.on("GET", "/api/v1/tasks/t1", FakeResponse::json(200, originalJson));
  orvo.on("DELETE", "/api/v1/tasks/t1", FakeResponse::json(200, "{}"));
  // The queued refusal meets the first creation, that of the draft. The standing success below
  // then meets the second, which puts the old task back.
  orvo.enqueue("POST", "/api/v1/tasks", FakeResponse::json(400, R"({"error":"bad schedule"})"));
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(200, "{}"));
  orvo.on("POST", "/api/v1/tasks/t1/deactivate", FakeResponse::json(200, "{}"));

  const auto error = failureOf(Pesk::updateTask(client, draft));
  // The user sees why the change was refused; the task is there again, paused as it was.
  EXPECT_EQ(PeskError::unreachable(error), QStringLiteral("Orvo a répondu 400 : bad schedule"));
  EXPECT_EQ(orvo.requestLines(), (QStringList{"PUT /api/v1/tasks/t1", "GET /api/v1/tasks/t1",
                                              "DELETE /api/v1/tasks/t1", "POST /api/v1/tasks",
                                              "POST /api/v1/tasks", "POST /api/v1/tasks/t1/deactivate"}));
  const auto posts = orvo.requestsTo("/api/v1/tasks");
  // Both posts are indexed below, so a missing one must stop the test here.
  ASSERT_EQ(posts.size(), 2);
  EXPECT_EQ(posts[0].body, draft.body());
  // The order of members is fixed because QJsonObject keeps its keys sorted. The flat executor and
  // executor_config of the read become one object with config and plugin. The paused state is not
  // part of this body, which is why a separate deactivate request follows.
  EXPECT_EQ(posts[1].body,
            R"({"executor":{"config":{"command":"make old"},"plugin":"shell"},"id":"t1","name":"Tests",)"
            R"("options":{"retries":1,"timeout":"20m"},"trigger":{"schedule":"0 6 * * *","type":"cron"}})");

  // When putting it back fails too, the refusal of the change is still what the user sees.
  orvo.enqueue("POST", "/api/v1/tasks", FakeResponse::json(400, R"({"error":"bad schedule"})"));
  // The connection is dropped without an answer, so putting the task back fails in another way
  // than the first refusal. The error must still be the 400.
  orvo.enqueue("POST", "/api/v1/tasks", FakeResponse::drop());
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::updateTask(client, draft))),
            PeskError::http(400, "bad schedule"));
}

TEST_F(EndpointTest, ARefusedRecreationPutsBackEveryMemberOfTheTaskOrvoHeld) {
  // A task no draft could write: a description, settings beyond the command, a webhook, another
  // executor, its own tags and a member Veldin does not know. Where it came from is Orvo's to say.
  const QByteArray held =
      R"({"task":{"id":"t1","name":"Audit","description":"npm audit sur Tobrin, deux fois par jour.",)"
      R"("executor":"codex","executor_config":{"command":"npm audit","cwd":"/srv/tobrin","max_lines":400},)"
      R"("trigger":{"type":"webhook"},"tags":["audit"],"agent":{"role":"sec"},"persist":false,)"
      R"("options":{"timeout":"15m","retries":2},"notify":{"on":["failure"]},)"
      R"("source":"runtime","origin":"api"},"active":false,"next_run":null})";
  // The answers follow the same plan as in the test before: no replacement, a good read and
  // deletion, one refused creation, then successes.
  orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::empty(405));
  orvo.on("GET", "/api/v1/tasks/t1", FakeResponse::json(200, held));
  orvo.on("DELETE", "/api/v1/tasks/t1", FakeResponse::json(200, "{}"));
  orvo.enqueue("POST", "/api/v1/tasks", FakeResponse::json(400, R"({"error":"bad executor"})"));
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(200, "{}"));
  orvo.on("POST", "/api/v1/tasks/t1/deactivate", FakeResponse::json(200, "{}"));

  // The reported error is that of the first creation, although the second one succeeded.
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::updateTask(client, draft))),
            PeskError::http(400, "bad executor"));
  EXPECT_EQ(orvo.requestLines(), (QStringList{"PUT /api/v1/tasks/t1", "GET /api/v1/tasks/t1",
                                              "DELETE /api/v1/tasks/t1", "POST /api/v1/tasks",
                                              "POST /api/v1/tasks", "POST /api/v1/tasks/t1/deactivate"}));
  const auto posts = orvo.requestsTo("/api/v1/tasks");
  ASSERT_EQ(posts.size(), 2);
  // Members pass through unchanged, even agent and notify, which the draft has no place for. Only
  // source and origin are left out, and the executor is folded into one object. The active flag
  // and next_run stay behind because they sit beside the task in the answer, not inside it.
  EXPECT_EQ(posts[1].body,
            R"({"agent":{"role":"sec"},"description":"npm audit sur Tobrin, deux fois par jour.",)"
            R"("executor":{"config":{"command":"npm audit","cwd":"/srv/tobrin","max_lines":400},"plugin":"codex"},)"
            R"("id":"t1","name":"Audit","notify":{"on":["failure"]},"options":{"retries":2,"timeout":"15m"},)"
            R"("persist":false,"tags":["audit"],"trigger":{"type":"webhook"}})");
  expectRequest(posts[1], "POST", "/api/v1/tasks");

  // An active task is put back without being switched off.
  orvo.server().clearRequests();
  QByteArray active = held;
  active.replace(R"("active":false)", R"("active":true)");
  orvo.on("GET", "/api/v1/tasks/t1", FakeResponse::json(200, active));
  orvo.enqueue("POST", "/api/v1/tasks", FakeResponse::json(400, R"({"error":"bad executor"})"));
  // The returned error was checked above; here only the requests it leaves behind matter.
  failureOf(Pesk::updateTask(client, draft));
  EXPECT_EQ(orvo.requestLines().last(), "POST /api/v1/tasks");
  // Paused or active, the body is the same: the state shows only in whether a deactivate request
  // follows.
  EXPECT_EQ(orvo.requestsTo("/api/v1/tasks").value(1).body, posts[1].body);
}

TEST_F(EndpointTest, ATaskPutBackAfterARefusedReplacementIsOneOrvoCreates) {
  // A paused task no draft could write, held by an Orvo that checks what it creates: shown with
  // its executor by name and the settings beside it, created only from one executor object.
  const QJsonObject held = object(
      R"({"id":"t1","name":"Audit","description":"npm audit sur Tobrin, deux fois par jour.",)"
      R"("executor":"codex","executor_config":{"command":"npm audit","cwd":"/srv/tobrin","max_lines":400},)"
      R"("trigger":{"type":"file_watch","watch_path":"/srv/tobrin/package.json"},)"
      R"("tags":["audit","qim:bug/3"],"agent":{"role":"sec"},"persist":true,)"
      R"("options":{"timeout":"15m","retries":2},"notify":{"on":["failure"]},)"
      R"("source":"runtime","origin":"api"})");
  // The sample makes the fake keep its tasks: what is deleted or created changes what it later
  // lists, so the test can read the task back and not only look at the body sent.
  SampleStudio sample = SampleStudio::make(QDateTime::currentDateTimeUtc());
  // The list row repeats the name and tags of the detail. Its trigger type must be one that runs
  // on its own, or the listing below would pass over the task.
  sample.taskRows = QJsonArray{QJsonObject{{"id", "t1"}, {"name", "Audit"}, {"trigger_type", "file_watch"},
                                           {"tags", held["tags"]}}};
  sample.taskDetails = {{"t1", QJsonObject{{"task", held}, {"active", false}}}};
  orvo.serveSample(sample);
  // Only the replacement and the first creation are given set answers. The read, the deletion, the
  // second creation and the pause are answered by the sample itself.
  orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::empty(405));
  orvo.enqueue("POST", "/api/v1/tasks", FakeResponse::json(400, R"({"error":"bad schedule"})"));

  const auto error = failureOf(Pesk::updateTask(client, draft));
  EXPECT_EQ(errorAs<PeskError>(error), PeskError::http(400, "bad schedule"));
  EXPECT_EQ(orvo.requestLines(), (QStringList{"PUT /api/v1/tasks/t1", "GET /api/v1/tasks/t1",
                                              "DELETE /api/v1/tasks/t1", "POST /api/v1/tasks",
                                              "POST /api/v1/tasks", "POST /api/v1/tasks/t1/deactivate"}));
  // The second post is the one that puts the task back; the first was the refused draft.
  const QJsonObject putBack = bodyObject(orvo.requestsTo("/api/v1/tasks").value(1));
  EXPECT_EQ(putBack["executor"], object(R"({"plugin":"codex","config":{"command":"npm audit",)"
                                        R"("cwd":"/srv/tobrin","max_lines":400}})"));
  // The flat settings must go once they are folded into the executor, not travel beside it.
  EXPECT_FALSE(putBack.contains("executor_config"));

  // Listed again, paused, and read back as it was: Orvo records itself that the task came
  // through its API again.
  orvo.server().clearRequests();
  const QList<ScheduledTask> tasks = await(Pesk::scheduledTasks(client));
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks[0].active, false);
  // The sentence is made from the trigger, so it shows that the watched path survived the deletion
  // and creation.
  EXPECT_EQ(tasks[0].when(), QStringLiteral("Quand /srv/tobrin/package.json change"));
  // Sent without Pesk so that the raw JSON can be compared, including members that a ScheduledTask
  // might not carry. Comparing objects ignores the order of keys.
  const HttpResult read = await(client.session->send(client.request({"api", "v1", "tasks", "t1"})));
  EXPECT_EQ(object(read.body)["task"].toObject(), held);

  // The fake refuses the form a task is shown in, as Orvo does.
  QJsonObject shown = held;
  // A new id, so that the refusal cannot come from a clash with the task already there.
  shown["id"] = "t2";
  // Creation through Pesk takes a draft, which could not write this form, so the request is built
  // by hand. The session returns a 400 as a result with a status, not as an exception.
  HttpRequest asShown = client.request(QStringLiteral("api/v1/tasks"), {}, "POST");
  asShown.body = QJsonDocument(shown).toJson(QJsonDocument::Compact);
  EXPECT_EQ(await(client.session->send(asShown)).status, 400);
}

TEST_F(EndpointTest, ThePutBackNamesItsExecutorInTheCreationFormWhateverFormItWasReadIn) {
  // The settings are kept only when they are an object: an empty object stays as an empty config,
  // while the string "make" is dropped and no settings give no config. With no executor name there
  // is no plugin either, only the config.
  const struct {
    const char* read;  // the executor members of the task as read
    const char* sent;  // the executor of the body that puts it back
  } cases[] = {
      {R"("executor":"shell")", R"({"plugin":"shell"})"},
      {R"("executor":"shell","executor_config":{})", R"({"config":{},"plugin":"shell"})"},
      {R"("executor":"shell","executor_config":"make")", R"({"plugin":"shell"})"},
      {R"("executor_config":{"prompt":"Relis"})", R"({"config":{"prompt":"Relis"}})"},
  };
  orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::empty(405));
  orvo.on("DELETE", "/api/v1/tasks/t1", FakeResponse::json(200, "{}"));
  orvo.on("POST", "/api/v1/tasks", FakeResponse::json(200, "{}"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    orvo.server().clearRequests();
    // Set again on each round with that row's members spliced into the task. The task is active,
    // so no pause follows the put back.
    orvo.on("GET", "/api/v1/tasks/t1",
            FakeResponse::json(200, QByteArray(R"({"task":{"id":"t1","name":"T",)") + c.read +
                                        R"(,"trigger":{"type":"webhook"}},"active":true})"));
    // Queued on each round because it is used up by the draft's creation; the standing success
    // then takes the put back.
    orvo.enqueue("POST", "/api/v1/tasks", FakeResponse::json(400, R"({"error":"bad schedule"})"));
    failureOf(Pesk::updateTask(client, draft));
    // Taken with value, so a put back that was not sent gives an empty body and a failed
    // comparison, not an index out of range.
    const QJsonObject putBack = bodyObject(orvo.requestsTo("/api/v1/tasks").value(1));
    EXPECT_EQ(putBack["executor"].toObject(), object(c.sent));
    EXPECT_FALSE(putBack.contains("executor_config"));
  }
}

// Before anything is lost there are two points where the recreation may stop: the read and the
// deletion. In both cases the user gets the error of the step that failed, not the 405 that led
// there.
TEST_F(EndpointTest, ARecreationThatCannotStartDeletesNothing) {
  orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::empty(405));
  // The task cannot be read back: it could not be put back, so it is not deleted.
  orvo.enqueue("GET", "/api/v1/tasks/t1", FakeResponse::json(500, R"({"error":"db"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::updateTask(client, draft))), PeskError::http(500, "db"));
  EXPECT_EQ(orvo.requestLines(), (QStringList{"PUT /api/v1/tasks/t1", "GET /api/v1/tasks/t1"}));

  // A refused deletion leaves the task as it was, and nothing is created.
  orvo.server().clearRequests();
  // The failed read was queued and is used up, so from here the read succeeds and the deletion is
  // the step that fails.
  orvo.on("GET", "/api/v1/tasks/t1", FakeResponse::json(200, originalJson));
  orvo.on("DELETE", "/api/v1/tasks/t1", FakeResponse::json(423, R"({"error":"locked"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::updateTask(client, draft))), PeskError::http(423, "locked"));
  EXPECT_EQ(orvo.requestLines(), (QStringList{"PUT /api/v1/tasks/t1", "GET /api/v1/tasks/t1",
                                              "DELETE /api/v1/tasks/t1"}));
}

// Tags count when they begin with "qim:" in lower case, so "QIM:bug/3" is left out along with
// "veldin" and "priority:high". Tasks started by hand count too, unlike in the scheduled list, and
// "qim:bug/12", held by two tasks, appears once in the set.
TEST_F(EndpointTest, TakenReferencesAreTheStudioTagsOfEveryTask) {
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[
      {"id":"a","name":"A","trigger_type":"manual","tags":["veldin","qim:bug/12","priority:high"]},
      {"id":"b","name":"B","trigger_type":"cron"},
      {"id":"c","name":"C","trigger_type":"manual","tags":["QIM:bug/3","qim:topic/4","qim:bug/12"]}]})"));
  EXPECT_EQ(await(Pesk::takenRefs(client)), (QSet<QString>{"qim:bug/12", "qim:topic/4"}));
  expectRequest(orvo.last(), "GET", "/api/v1/tasks");
  // The tags are in the list itself, so no detail is asked.
  EXPECT_EQ(orvo.count(), 1);
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, "{}"));
  EXPECT_TRUE(await(Pesk::takenRefs(client)).isEmpty());
  // A failure must not pass for an empty set, which would say that no reference is taken.
  orvo.on("GET", "/api/v1/tasks", FakeResponse::json(503, R"({"error":"starting"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::takenRefs(client))), PeskError::http(503, "starting"));
}
