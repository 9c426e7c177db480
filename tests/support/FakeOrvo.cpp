/*
 * Plays the Orvo server from a sample studio kept in memory, and changes part of that sample as
 * writes arrive, so later reads show them. The constructor installs answer() as the server's
 * handler; it checks the key, gives way to scripted answers, and turns to sampleAnswer only once
 * serveSample has been called. Clients reach the server through a session that swaps the port. The
 * revision in the update stream grows with time and with bumps_, which the write branches raise
 * and also use to make new identifiers.
 */
#include "support/FakeOrvo.h"

#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

namespace veldin::test {

namespace {

FakeResponse ok(const QJsonObject& body) { return FakeResponse::json(200, json::sortedCompact(body)); }

FakeResponse error(int status, const QString& text) {
  return FakeResponse::json(status, json::sortedCompact(QJsonObject{{"error", text}}));
}

// Splits before decoding, so an escaped slash stays inside its segment: /api/v1/tasks/a%2Fb gives
// api, v1, tasks and a/b. Decoding first would yield five segments and match no task route.
QStringList segmentsOf(const QString& path) {
  QStringList out;
  for (const QString& s : path.split('/', Qt::SkipEmptyParts))
    out.append(QUrl::fromPercentEncoding(s.toLatin1()));
  return out;
}

// The first item of that name wins. An absent item and an empty one both give an empty string;
// callers that must tell them apart ask hasQueryItem.
QString queryValue(const RecordedRequest& r, const QString& name) {
  for (const auto& [n, v] : r.queryItems())
    if (n == name) return v;
  return {};
}

bool hasQueryItem(const RecordedRequest& r, const QString& name) {
  for (const auto& item : r.queryItems())
    if (item.first == name) return true;
  return false;
}

// Gives an empty object when no entry matches, which callers test with isEmpty().
QJsonObject findById(const QJsonArray& list, const QString& key, const QString& id) {
  for (const auto& v : list)
    if (v.toObject().value(key).toString() == id) return v.toObject();
  return {};
}

}  // namespace

FakeOrvo::FakeOrvo(quint16 port, QObject* parent) : QObject(parent) {
  listening_ = server_.listen(port);
  server_.setHandler([this](const RecordedRequest& r) { return answer(r); });
  // currentRevision reads the elapsed time, so the clock has to run from the start; serveSample
  // restarts it.
  clock_.start();
}

FakeOrvo::~FakeOrvo() = default;

void FakeOrvo::on(const QByteArray& method, const QString& path, FakeResponse response) {
  server_.on(method, path, std::move(response));
}

void FakeOrvo::enqueue(const QByteArray& method, const QString& path, FakeResponse response) {
  server_.enqueue(method, path, std::move(response));
}

// One server-sent event; the blank line at the end is what makes a client deliver it. For revision
// 7 the lines are id: 7 and data: {"revision": 7}.
QByteArray FakeOrvo::event(quint64 revision) {
  const QByteArray n = QByteArray::number(revision);
  return "id: " + n + "\ndata: {\"revision\": " + n + "}\n\n";
}

void FakeOrvo::serveSample(SampleStudio sample, int revisionEveryMs) {
  sample_ = std::move(sample);
  // At least 1, because currentRevision and sampleStream both divide by it.
  revisionEveryMs_ = std::max(1, revisionEveryMs);
  serving_ = true;
  // Time spent before this call must not count, so the revision starts from the sample's own
  // number.
  clock_.restart();
}

// Only requests to the client's own base address are moved to the given port; any other address
// passes through unchanged. The port is captured by value, so the session holds no pointer to the
// fake.
std::shared_ptr<HttpSession> FakeOrvo::routedSession(quint16 port) {
  return std::make_shared<HttpSession>([port](const QUrl& url) {
    const QUrl base = PeskClient::baseURL();
    if (url.host() != base.host() || url.port() != base.port()) return url;
    QUrl routed = url;
    routed.setPort(port);
    return routed;
  });
}

std::shared_ptr<HttpSession> FakeOrvo::session() const {
  // Made on first use and then shared, so every client from this fake goes through the same
  // session.
  if (!session_) session_ = routedSession(port());
  return session_;
}

PeskClient FakeOrvo::client(const QString& key) const { return PeskClient(key, session()); }

// With a sample revision of 100, a step of 2000 ms, 5 seconds elapsed and 3 writes, this gives 100
// + 2 + 3 = 105. The division drops the unfinished step.
quint64 FakeOrvo::currentRevision() const {
  return sample_.revision + quint64(clock_.elapsed() / revisionEveryMs_) + bumps_;
}

std::optional<FakeResponse> FakeOrvo::answer(const RecordedRequest& request) {
  // Comes first, so once a key is set even scripted answers need it; a request with no
  // Authorization header is refused as well.
  if (key_ && request.header("Authorization") != "Bearer " + key_->toUtf8())
    return error(401, QStringLiteral("unauthorized"));
  // Scripted answers are the server's own: leave them to it.
  if (server_.scripted(request.method, request.path)) return std::nullopt;
  if (!serving_) return std::nullopt;
  return sampleAnswer(request);
}

// Every piece is built when the request comes, so the numbers count up by one from first, whatever
// is written while the stream is open.
FakeResponse FakeOrvo::sampleStream() const {
  const quint64 first = currentRevision();
  // A line starting with a colon is a comment in the event stream format and clients skip it; the
  // current revision follows at once, without waiting a step.
  QList<QPair<int, QByteArray>> pieces{{0, ": bienvenue\n\n" + event(first)}};
  // About an hour of revisions, then the answer ends and the client comes back.
  const int count = std::max(1, 3'600'000 / revisionEveryMs_);
  for (int k = 1; k <= count; ++k) pieces.append({revisionEveryMs_, event(first + quint64(k))});
  return FakeResponse::stream(200, pieces);
}

FakeResponse FakeOrvo::sampleRuns(const RecordedRequest& r) const {
  QList<QJsonObject> runs;
  const QStringList statuses = queryValue(r, "status").split(',', Qt::SkipEmptyParts);
  const auto since = PeskDate::parse(queryValue(r, "since"));
  for (const auto& v : sample_.runs) {
    const QJsonObject run = v.toObject();
    if (hasQueryItem(r, "task_id") && run["task_id"].toString() != queryValue(r, "task_id")) continue;
    if (hasQueryItem(r, "project_id") && run["project_id"].toString() != queryValue(r, "project_id"))
      continue;
    if (!statuses.isEmpty() && !statuses.contains(run["status"].toString())) continue;
    // The comparison is strict, so a run started exactly at since is kept.
    if (since && PeskDate::parse(run["started_at"].toString()) < since) continue;
    runs.append(run);
  }
  if (queryValue(r, "sort") == QLatin1String("cost")) {
    // A stable sort keeps runs of equal cost in the sample's order, so pages do not change between
    // requests. Without sort=cost the sample's order stands.
    std::stable_sort(runs.begin(), runs.end(), [](const QJsonObject& a, const QJsonObject& b) {
      return a["cost_usd"].toDouble() > b["cost_usd"].toDouble();
    });
  }
  // Counted after the filters and before paging, so a client can tell how many pages there are.
  const qsizetype total = runs.size();
  const int limit = hasQueryItem(r, "limit") ? queryValue(r, "limit").toInt() : int(total);
  const int page = std::max(1, hasQueryItem(r, "page") ? queryValue(r, "page").toInt() : 1);
  QJsonArray out;
  // With 12 runs, a limit of 5 and page 3, this starts at index 10 and gives 2 runs, with total
  // still 12. A limit that is not a number reads as 0 and gives an empty page; a page below 1
  // counts as 1.
  for (qsizetype i = qsizetype(page - 1) * limit; i < total && out.size() < limit; ++i)
    out.append(runs[i]);
  return ok({{"runs", out}, {"total", double(total)}});
}

// Orvo takes a task in its creation form only: a name, a trigger, and the executor as one object
// naming its plug-in, with its settings inside. The form Orvo shows a task in (the plug-in's name,
// "executor_config" beside it) is refused.
std::optional<QString> FakeOrvo::refusedTaskForm(const QJsonObject& body) {
  const QJsonValue given = body["executor"];
  const QJsonValue config = given.toObject().value(QStringLiteral("config"));
  if (!body["name"].isString() || !body["trigger"].toObject()["type"].isString())
    return QStringLiteral("invalid task: name and trigger are required");
  // The config may be left out, but when present it must be an object: an explicit null is refused
  // too. An executor given as a plain string, the way a task is read back, fails the first test.
  if (!given.isObject() || given.toObject()["plugin"].toString().isEmpty() ||
      !(config.isUndefined() || config.isObject()))
    return QStringLiteral("invalid task: executor must be an object naming its plugin");
  return std::nullopt;
}

// Writes both views of a task, the row in the list and the detail under its id, which are read by
// separate requests and must agree. The state holds what sits beside the task in the detail, such
// as active or last_run.
void FakeOrvo::storeTask(const QString& id, const QJsonObject& body, const QJsonObject& stamp,
                         QJsonObject state) {
  // Read back as Orvo shows a task: the executor's plugin by name, its settings beside it.
  QJsonObject task = body;
  // Taken out before the stamp goes in, so a body cannot choose its own origin or source; the id
  // is set afterwards for the same reason.
  for (const char* key : {"origin", "source"}) task.remove(key);
  for (auto it = stamp.begin(); it != stamp.end(); ++it) task.insert(it.key(), it.value());
  task["id"] = id;
  const QJsonObject executor = body["executor"].toObject();
  task["executor"] = executor["plugin"].toString();
  task["executor_config"] = executor["config"].toObject();
  const QJsonObject row{{"id", id},
                        {"name", body["name"].toString()},
                        {"trigger_type", body["trigger"].toObject()["type"].toString("manual")},
                        {"tags", body["tags"].toArray()}};
  // A new task goes to the end and a changed one keeps its place. Replacing b in a, b, c removes
  // index 1 and inserts there again. Walking backwards keeps the remaining indexes valid and
  // leaves at on the first match.
  qsizetype at = sample_.taskRows.size();
  for (qsizetype i = sample_.taskRows.size() - 1; i >= 0; --i) {
    if (sample_.taskRows[i].toObject()["id"].toString() != id) continue;
    sample_.taskRows.removeAt(i);
    at = i;
  }
  sample_.taskRows.insert(at, row);
  state.insert("task", task);
  sample_.taskDetails.insert(id, state);
}

QJsonObject FakeOrvo::sampleCosts(const RecordedRequest& r) const {
  // A family's report counts that family's projects only: its total, its family row and its
  // split by model are theirs.
  const QString family = queryValue(r, "family");
  const auto counted = [&](const QJsonObject& row) { return family.isEmpty() || row["family"].toString() == family; };
  QJsonArray projects, families;
  // Ordered by slug, so the families come out in the same order each time.
  QMap<QString, QJsonObject> byFamily;
  double eur = 0, hours = 0;
  qint64 tokens = 0;
  for (const auto& v : sample_.costRows) {
    const QJsonObject row = v.toObject();
    if (!counted(row)) continue;
    projects.append(row);
    eur += row["est_eur"].toDouble();
    hours += row["hours"].toDouble();
    tokens += row["tokens"].toObject()["total"].toInteger();
    const QString slug = row["family"].toString();
    // A project without a family counts in the total and the project list but gets no family row.
    // Two rows of 10 and 5 in one family and one of 3 in none give a total of 18 and a family of
    // 15.
    if (slug.isEmpty()) continue;
    // The starting values serve only the first project of a family. value() returns a copy, so the
    // sums must be inserted again below.
    QJsonObject f = byFamily.value(slug, QJsonObject{{"project_id", slug},
                                                     {"name", row["family_name"]},
                                                     {"family", slug},
                                                     {"family_name", row["family_name"]},
                                                     {"tokens", QJsonObject{{"total", 0}}},
                                                     {"est_eur", 0.0},
                                                     {"hours", 0.0}});
    f["est_eur"] = f["est_eur"].toDouble() + row["est_eur"].toDouble();
    f["hours"] = f["hours"].toDouble() + row["hours"].toDouble();
    f["tokens"] = QJsonObject{{"total", f["tokens"].toObject()["total"].toInteger() +
                                            row["tokens"].toObject()["total"].toInteger()}};
    byFamily.insert(slug, f);
  }
  for (const auto& f : byFamily) families.append(f);
  // Every project spends seven tenths on one model and the rest on the other; nothing spent,
  // no model.
  QJsonArray byModel;
  if (eur > 0) {
    // The second share is what remains, not a separate product, so both add up to the total: 10
    // gives 7 and 3.
    const double main = eur * 0.7;
    byModel = {QJsonObject{{"model", "gpt-5-codex"}, {"est_eur", main}},
               QJsonObject{{"model", "claude-sonnet"}, {"est_eur", eur - main}}};
  }
  // The month is only echoed; the same rows answer for whichever month is asked.
  return {{"month", queryValue(r, "month")},
          {"total", QJsonObject{{"project_id", ""},
                                {"name", "Total"},
                                {"tokens", QJsonObject{{"total", tokens}}},
                                {"est_eur", eur},
                                {"hours", hours}}},
          {"projects", projects},
          {"families", families},
          {"usd_eur", 0.92},
          {"by_model", byModel}};
}

// Tries the routes in turn and gives nothing when none fits. Identifiers are looked up before the
// method in the project and task groups, so an unknown one gets 404 whatever was asked of it.
std::optional<FakeResponse> FakeOrvo::sampleAnswer(const RecordedRequest& r) {
  const QStringList s = segmentsOf(r.path);
  const QByteArray m = r.method;
  // The number of segments must match exactly and * stands for any one segment, so the pattern for
  // a single run does not catch its summary.
  const auto is = [&](const QByteArray& method, std::initializer_list<const char*> pattern) {
    if (m != method || s.size() != qsizetype(pattern.size())) return false;
    int i = 0;
    for (const char* p : pattern) {
      if (qstrcmp(p, "*") != 0 && s[i] != QLatin1String(p)) return false;
      ++i;
    }
    return true;
  };
  // Each route that takes an identifier has it as the fourth segment. A shorter path gives an
  // empty string here instead of reading out of range.
  const QString id = s.value(3);

  if (is("GET", {"health"})) return ok({{"status", "ok"}, {"uptime", "3h12m"}});
  if (is("GET", {"api", "v1", "system", "updates"})) return sampleStream();
  if (is("GET", {"api", "v1", "projects"})) return ok({{"projects", sample_.projects}});
  if (is("GET", {"api", "v1", "families"})) return ok({{"families", sample_.families}});

  if (s.value(0) == "api" && s.value(1) == "v1" && s.value(2) == "projects" && s.size() >= 4) {
    const QJsonObject project = findById(sample_.projects, "id", id);
    if (project.isEmpty()) return error(404, QStringLiteral("project not found"));
    if (is("GET", {"api", "v1", "projects", "*"}))
      return ok({{"project", project}, {"missions", sample_.missions.value(id)}});
    if (is("PATCH", {"api", "v1", "projects", "*"})) {
      // The revision moves but the body is not applied: the answer is the project as the sample
      // holds it.
      ++bumps_;
      return ok({{"project", project}});
    }
    if (is("POST", {"api", "v1", "projects", "*", "missions"})) {
      ++bumps_;
      return ok({{"id", QStringLiteral("m-new-%1").arg(bumps_)}});
    }
    if (is("GET", {"api", "v1", "projects", "*", "runs"})) {
      QJsonArray runs;
      for (const auto& v : sample_.runs)
        if (v.toObject()["project_id"].toString() == id) runs.append(v);
      return ok({{"runs", runs}});
    }
    if (is("GET", {"api", "v1", "projects", "*", "release"})) {
      if (!sample_.releases.contains(id)) return error(404, QStringLiteral("no release recipe"));
      return ok({{"release", sample_.releases.value(id)}});
    }
    // Worked out first because both requests share the branch below and differ only in the job's
    // id and kind.
    const bool check = is("POST", {"api", "v1", "projects", "*", "release", "check"});
    if (check || is("POST", {"api", "v1", "projects", "*", "release"})) {
      if (!sample_.releases.contains(id)) return error(404, QStringLiteral("no release recipe"));
      const QJsonObject release = sample_.releases.value(id);
      // The two values are filled in one pass, so a percent sign in the project's id is left
      // alone. The id depends only on kind and project, so asking again replaces the earlier job;
      // storing it lets the jobs route find it.
      QJsonObject job{{"id", QStringLiteral("job-%1-%2").arg(check ? "check" : "release", id)},
                      {"kind", check ? "check" : "release"},
                      {"status", "running"},
                      {"step", "queued"},
                      {"progress", 0},
                      {"version", release["next"]}};
      sample_.jobs.insert(job["id"].toString(), job);
      return ok({{"job", job}});
    }
  }
  if (is("GET", {"api", "v1", "jobs", "*"})) {
    if (!sample_.jobs.contains(id)) return error(404, QStringLiteral("job not found"));
    return ok({{"job", sample_.jobs.value(id)}});
  }

  if (is("GET", {"api", "v1", "runs"})) return sampleRuns(r);
  if (is("GET", {"api", "v1", "runs", "*", "summary"})) {
    if (!sample_.summaries.contains(id)) return error(404, QStringLiteral("run not found"));
    return ok(sample_.summaries.value(id));
  }
  if (is("GET", {"api", "v1", "runs", "*", "logs", "page"})) {
    if (!sample_.logs.contains(id)) return error(404, QStringLiteral("run not found"));
    return ok(sample_.logs.value(id));
  }

  if (is("GET", {"api", "v1", "approvals"})) return ok({{"approvals", sample_.approvals}});
  // Approving and rejecting do the same to the sample: the approval leaves the list and is
  // returned from the copy taken before. A second decision on it gets 404.
  if (is("POST", {"api", "v1", "approvals", "*", "approve"}) ||
      is("POST", {"api", "v1", "approvals", "*", "reject"})) {
    for (qsizetype i = 0; i < sample_.approvals.size(); ++i) {
      const QJsonObject approval = sample_.approvals[i].toObject();
      if (approval["id"].toString() != id) continue;
      sample_.approvals.removeAt(i);
      ++bumps_;
      return ok(approval);
    }
    return error(404, QStringLiteral("approval not found"));
  }
  if (is("GET", {"api", "v1", "escalations"})) return ok({{"escalations", sample_.escalations}});
  if (is("POST", {"api", "v1", "escalations", "*", "resolve"})) {
    for (qsizetype i = 0; i < sample_.escalations.size(); ++i) {
      if (sample_.escalations[i].toObject()["id"].toString() != id) continue;
      sample_.escalations.removeAt(i);
      ++bumps_;
      return ok({{"status", "resolved"}});
    }
    return error(404, QStringLiteral("escalation not found"));
  }

  if (is("GET", {"api", "v1", "tasks"})) return ok({{"tasks", sample_.taskRows}});
  if (is("POST", {"api", "v1", "tasks"})) {
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // A body that is not valid JSON parses to an empty object and is refused here as well. The
    // refusal comes before bumps_ rises, so a rejected write leaves the revision alone.
    if (const auto refused = refusedTaskForm(body)) return error(400, *refused);
    ++bumps_;
    // Without an id of its own the task takes the new count, so the first write gives task-1. An
    // id already in use replaces that task in its place.
    const QString created = body["id"].toString(QStringLiteral("task-%1").arg(bumps_));
    // Orvo stamps a task made through its API: it writes it down and brings it back after a
    // restart, whatever the body says.
    storeTask(created, body, {{"origin", "api"}, {"source", "runtime"}}, QJsonObject{{"active", true}});
    return ok({{"id", created}, {"status", "created"}});
  }
  if (s.value(2) == "tasks" && s.size() >= 4) {
    if (!sample_.taskDetails.contains(id)) return error(404, QStringLiteral("task not found"));
    // A copy: the branches below change their own version and have to insert it again for later
    // reads to see it.
    const QJsonObject detail = sample_.taskDetails.value(id);
    if (is("GET", {"api", "v1", "tasks", "*"})) return ok(detail);
    if (is("PUT", {"api", "v1", "tasks", "*"})) {
      const QJsonObject before = detail["task"].toObject();
      // Tested before the body is read, so such a task answers 409 even when the body is
      // malformed.
      if (before["origin"].toString() == "tasks.yaml")
        return error(409, QStringLiteral("task is defined in tasks.yaml"));
      const QJsonObject body = QJsonDocument::fromJson(r.body).object();
      if (const auto refused = refusedTaskForm(body)) return error(400, *refused);
      ++bumps_;
      // The new definition under the same identifier; where the task came from and its state stay.
      QJsonObject kept;
      for (const char* key : {"origin", "source"})
        if (before.contains(key)) kept.insert(key, before[key]);
      QJsonObject state = detail;
      state.remove("task");
      storeTask(id, body, kept, state);
      return ok({{"status", "updated"}});
    }
    if (is("DELETE", {"api", "v1", "tasks", "*"})) {
      ++bumps_;
      sample_.taskDetails.remove(id);
      // Walks backwards so that a removal does not shift the rows still to be checked. Runs of the
      // task, with their summaries and logs, stay.
      for (qsizetype i = sample_.taskRows.size() - 1; i >= 0; --i)
        if (sample_.taskRows[i].toObject()["id"].toString() == id) sample_.taskRows.removeAt(i);
      return ok({{"status", "deleted"}});
    }
    if (is("POST", {"api", "v1", "tasks", "*", "activate"}) ||
        is("POST", {"api", "v1", "tasks", "*", "deactivate"})) {
      ++bumps_;
      const bool active = s.value(4) == "activate";
      // Only the flag in the detail changes. The revision moves even when the task already was in
      // that state.
      QJsonObject switched = detail;
      switched["active"] = active;
      sample_.taskDetails.insert(id, switched);
      return ok({{"status", active ? "active" : "inactive"}});
    }
    if (is("POST", {"api", "v1", "tasks", "*", "run"})) {
      ++bumps_;
      // The run starts at once: the task names it, and the runs, its summary and its log know it.
      const QString run = QStringLiteral("run-%1-%2").arg(id).arg(bumps_);
      const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
      const QJsonObject started{{"run_id", run},
                                {"task_id", id},
                                {"status", "running"},
                                {"started_at", now},
                                {"error", ""},
                                {"project_id", detail["task"].toObject()["project_id"].toString()},
                                {"triggered_by", "manual"}};
      // The run goes into four places because each is read by its own request; without the summary
      // or the log entry, those routes would answer 404 for a run the list shows.
      QJsonObject ran = detail;
      ran["last_run"] = QJsonObject{{"run_id", run}, {"status", "running"}, {"started_at", now}};
      sample_.taskDetails.insert(id, ran);
      // Put in front, so an unsorted list starts with the newest run.
      sample_.runs.prepend(started);
      sample_.summaries.insert(run, QJsonObject{{"run", started}, {"assistant_summary", "Je lis les consignes."}});
      sample_.logs.insert(run, QJsonObject{{"logs", QJsonArray{QJsonObject{{"id", 1}, {"ts", now}, {"level", "info"},
                                                                           {"message", "démarrage"}}}},
                                           {"has_more", false}});
      return ok({{"run_id", run}});
    }
  }

  if (is("GET", {"api", "v1", "costs", "by-project"})) return ok(sampleCosts(r));
  if (is("GET", {"api", "v1", "timings"})) return ok({{"timings", sample_.timings}});
  if (is("POST", {"api", "v1", "timings"})) {
    ++bumps_;
    return ok({{"id", double(100 + bumps_)}});
  }
  if (is("GET", {"api", "v1", "renders"})) return ok({{"renders", sample_.renders}});
  // Reading and writing give the same answer: the stored settings, whatever the PUT carried.
  if (is("GET", {"api", "v1", "notify", "settings"}) || is("PUT", {"api", "v1", "notify", "settings"}))
    return ok(sample_.notifySettings);
  if (is("POST", {"api", "v1", "notify", "test"})) {
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // A body with level urgent reports just urgent; without a level, all three are reported as
    // sent.
    const QJsonArray sent = body.contains("level") ? QJsonArray{body["level"]}
                                                   : QJsonArray{"silent", "normal", "urgent"};
    return ok({{"sent", sent}});
  }
  // answer() has already found nothing scripted for this request, so the server's fallback
  // replies.
  return std::nullopt;
}

}  // namespace veldin::test
