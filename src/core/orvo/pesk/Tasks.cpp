// Orvo's tasks ("automatismes"): the list with every task's state, switching on and off,
// starting a run, creating, replacing and deleting, and the references already handed to agents.
#include "core/base/Async.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/base/Text.h"
#include "core/orvo/pesk/Shared.h"

#include <exception>

namespace veldin::Pesk {

namespace {

QCoro::Task<QList<TaskSummary>> taskRows(const PeskClient& client) {
  return client.sendOptionalMember<QList<TaskSummary>>(client.request("api/v1/tasks"),
                                                       QStringLiteral("tasks"));
}

QCoro::Task<ScheduledTask> taskDetail(const PeskClient& client, const QString& id) {
  return client.send<ScheduledTask>(client.request({"api", "v1", "tasks", id}));
}

HttpRequest taskWrite(const PeskClient& client, const QStringList& segments,
                      const QByteArray& method, const QByteArray& body = {}) {
  HttpRequest request = client.request(segments, {}, method);
  request.body = body;
  return request;
}

// Requests are built outside the coroutines: GCC 12 cannot keep a braced list of string
// literals in a coroutine frame.
HttpRequest putTask(const PeskClient& client, const QString& id, const QByteArray& body) {
  return taskWrite(client, {"api", "v1", "tasks", id}, "PUT", body);
}

// Creates a task from its body.
QCoro::Task<void> postTask(const PeskClient& client, const QByteArray& body) {
  return client.sendTextMap(taskWrite(client, {"api", "v1", "tasks"}, "POST", body),
                            EmptyAnswer::success);
}

// A task as Orvo holds it: the record, and its task object exactly as sent, every member kept
// (those Veldin does not know included), so that the same task can be created again.
struct HeldTask {
  ScheduledTask task;
  QJsonObject object;

  static HeldTask decode(const JsonValue& v) {
    return {ScheduledTask::decode(v), v.get<QJsonObject>(QStringLiteral("task"))};
  }

  // The body that creates this task again, in the form Orvo creates a task from. Orvo shows the
  // executor by its plug-in's name with the settings beside it ("executor": "shell",
  // "executor_config": {…}) but takes one object holding both ("executor": {"plugin": …,
  // "config": {…}}), and refuses the form it shows. Every other member is kept as read, except
  // where the task came from and who made it, which Orvo records itself.
  QByteArray body() const {
    QJsonObject created = object;
    created.remove(QStringLiteral("source"));
    created.remove(QStringLiteral("origin"));
    // (The task decoded: an executor is a text. Settings that are not an object cannot be sent.)
    const QJsonValue executor = created.take(QStringLiteral("executor"));
    const QJsonValue config = created.take(QStringLiteral("executor_config"));
    QJsonObject made;
    if (executor.isString()) made.insert(QStringLiteral("plugin"), executor);
    if (config.isObject()) made.insert(QStringLiteral("config"), config);
    if (!made.isEmpty()) created.insert(QStringLiteral("executor"), made);
    return json::sortedCompact(created);
  }
};

QCoro::Task<HeldTask> heldTask(const PeskClient& client, const QString& id) {
  return client.send<HeldTask>(client.request({"api", "v1", "tasks", id}));
}

// Replacing by deleting and creating again, for an Orvo that cannot replace in place. The task
// is read first so that, should the new one be refused, the task as it was can be put back: a
// refused creation never leaves the user without the task.
QCoro::Task<void> recreate(PeskClient client, AutomationDraft draft, QByteArray body) {
  const HeldTask original = co_await heldTask(client, draft.id);

  co_await deleteTask(client, draft.id);
  std::exception_ptr refusal;
  bool created = false;
  try {
    co_await postTask(client, body);
    created = true;
  } catch (...) {
    refusal = std::current_exception();
  }
  // A task made afresh starts active: one that was paused is paused again.
  if (created) {
    if (original.task.active == false) co_await setTaskActive(client, draft.id, false);
    co_return;
  }

  // Putting the task back goes on even when the caller gave up: outside its cancellation scope.
  const PeskClient restore(client.apiKey, client.session);
  try {
    co_await postTask(restore, original.body());
    if (original.task.active == false) co_await setTaskActive(restore, original.task.id, false);
  } catch (...) {
    // The refusal of the new task is what the user has to see; nothing more can be done here.
  }
  std::rethrow_exception(refusal);
}

}  // namespace

QCoro::Task<QList<ScheduledTask>> scheduledTasks(PeskClient client) {
  const QList<TaskSummary> rows = co_await taskRows(client);
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  std::vector<QCoro::Task<ScheduledTask>> details;
  for (const TaskSummary& row : rows)
    if (row.runsOnItsOwn()) details.push_back(taskDetail(child, row.id));
  if (details.empty()) co_return {};
  QList<ScheduledTask> tasks = co_await group.inOrderOfEnding(std::move(details));
  Text::sortLikeFileBrowser(tasks, [](const ScheduledTask& t) { return t.name; });
  co_return tasks;
}

QCoro::Task<void> setTaskActive(PeskClient client, QString id, bool active) {
  return client.sendTextMap(
      taskWrite(client,
                {"api", "v1", "tasks", id,
                 active ? QStringLiteral("activate") : QStringLiteral("deactivate")},
                "POST"),
      EmptyAnswer::success);
}

QCoro::Task<QString> runTask(PeskClient client, QString id, bool withClaude) {
  PeskClient::Query query;
  if (withClaude) query.append({"agent", QStringLiteral("claude-code")});
  return client.sendMember<QString>(
      client.request({"api", "v1", "tasks", id, "run"}, query, "POST"), QStringLiteral("run_id"));
}

QCoro::Task<void> createTask(PeskClient client, AutomationDraft draft) {
  const QByteArray body = draft.body();  // a body that cannot be written sends nothing
  co_await postTask(client, body);
}

QCoro::Task<void> updateTask(PeskClient client, AutomationDraft draft) {
  const QByteArray body = draft.body();
  try {
    co_await client.sendTextMap(putTask(client, draft.id, body), EmptyAnswer::success);
    co_return;
  } catch (const PeskError& error) {
    // Orvo takes tasks of its tasks file back from the file at every restart.
    if (error.isHttp(409)) throw PeskError::tasksFile();
    if (!error.isHttp(405)) throw;
  }
  co_await recreate(std::move(client), std::move(draft), body);
}

QCoro::Task<void> deleteTask(PeskClient client, QString id) {
  return client.sendTextMap(taskWrite(client, {"api", "v1", "tasks", id}, "DELETE"),
                            EmptyAnswer::success);
}

QCoro::Task<QSet<QString>> takenRefs(PeskClient client) {
  const QList<TaskSummary> rows = co_await taskRows(client);
  QSet<QString> refs;
  for (const TaskSummary& row : rows)
    for (const QString& tag : row.tags.value_or(QStringList()))
      if (tag.startsWith(QLatin1String("qim:"))) refs.insert(tag);
  co_return refs;
}

QCoro::Task<std::optional<RunSummary>> lastRun(PeskClient client, ReportRef ref) {
  const QList<TaskSummary> rows = co_await taskRows(client);
  const QString tag = ref.tag();
  QStringList tagged;
  for (const TaskSummary& row : rows)
    if (row.tags && row.tags->contains(tag)) tagged.append(row.id);

  std::optional<ScheduledTask::LastRun> best;
  for (const QString& id : std::as_const(tagged)) {
    std::optional<ScheduledTask> task;
    try {
      task.emplace(co_await taskDetail(client, id));
    } catch (const Cancelled&) {
      throw;
    } catch (...) {
      continue;  // a task that cannot be read is passed over
    }
    const auto& last = task->lastRun;
    if (!last || !last->runID) continue;
    // Equal start times keep the earlier task of the list.
    if (!best || last->startedAt > best->startedAt) best = last;
  }
  if (!best) co_return std::nullopt;
  co_return co_await runSummary(client, *best->runID);
}

}  // namespace veldin::Pesk
