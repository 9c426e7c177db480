/*
 * Builds runs, run summaries and log pages from JSON answers, and tells failed runs and runs in
 * progress by their status. A summary contains a whole Run, so its decoding passes through
 * Run::decode; checks, usage and log lines likewise come from the nested types' own decode. The
 * status stays Orvo's raw text, and the two tests read it afresh at each call.
 */
#include "core/orvo/Models.h"
#include "core/orvo/models/Runs.h"

#include "core/orvo/models/Enums.h"

namespace veldin {

Run Run::decode(const JsonValue& v) {
  Run r;
  r.runID = v.get<QString>("run_id");
  r.taskID = v.get<QString>("task_id");
  r.status = v.get<QString>("status");
  r.startedAt = v.get<QDateTime>("started_at");
  r.error = v.get<QString>("error");
  r.projectID = v.opt<QString>("project_id");
  r.triggeredBy = v.opt<QString>("triggered_by");
  r.finishedAt = v.opt<QDateTime>("finished_at");
  r.durationMs = v.opt<qint64>("duration_ms");
  r.exitCode = v.opt<qint64>("exit_code");
  r.costUSD = v.opt<double>("cost_usd");
  r.model = v.opt<QString>("model");
  return r;
}

bool Run::failed() const {
  return isFailureStatus(status);
}

bool Run::inProgress() const {
  // Exact and case-sensitive, so "Running" gives false, as does a status not named here.
  return status == QLatin1String("pending") || status == QLatin1String("running");
}

RunSummary::Check RunSummary::Check::decode(const JsonValue& v) {
  return {v.get<QString>("command"), v.get<QString>("status"), v.opt<QString>("summary")};
}

RunSummary::Usage RunSummary::Usage::decode(const JsonValue& v) {
  return {v.opt<qint64>("total_tokens"), v.opt<double>("cost_usd")};
}

RunSummary RunSummary::decode(const JsonValue& v) {
  RunSummary s;
  s.run = v.get<Run>("run");
  s.provider = v.opt<QString>("provider");
  s.assistantSummary = v.opt<QString>("assistant_summary");
  s.changedFiles = v.opt<QStringList>("changed_files");
  s.checks = v.opt<QList<Check>>("checks");
  s.usage = v.opt<Usage>("usage");
  s.failureReason = v.opt<QString>("failure_reason");
  s.branch = v.opt<QString>("branch");
  s.commit = v.opt<QString>("commit");
  return s;
}

size_t qHash(const RunSummary::Check& check, size_t seed) {
  // Covers the three fields that == compares, so equal checks hash alike; the hash of command and
  // status seeds that of the summary.
  return qHashOptional(check.summary, qHashMulti(seed, check.command, check.status));
}

LogPage::Line LogPage::Line::decode(const JsonValue& v) {
  return {v.get<qint64>("id"), v.get<QDateTime>("ts"), v.get<QString>("level"),
          v.get<QString>("message")};
}

LogPage LogPage::decode(const JsonValue& v) {
  return {v.opt<QList<Line>>("logs"), v.opt<bool>("has_more")};
}

}  // namespace veldin
