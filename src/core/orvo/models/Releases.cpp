/*
 * Reads a product's release state, its checks and its jobs from JSON, and answers questions about
 * them by comparing their status and kind texts. ReleaseInfo::decode takes in the gates and the
 * optional job through their own decode functions, and the hash functions nest in the same way.
 */
#include "core/orvo/models/Releases.h"

#include "core/orvo/models/Enums.h"

namespace veldin {

bool ReleaseGate::passed() const { return status == QLatin1String("pass"); }

ReleaseGate ReleaseGate::decode(const JsonValue& v) {
  return {v.get<QString>("name"), v.get<QString>("label"), v.get<QString>("status"),
          v.get<QString>("output")};
}

bool ReleaseJob::finished() const {
  // Any other status, including one not known here, counts as unfinished.
  return status == QLatin1String("done") || status == QLatin1String("failed");
}

bool ReleaseJob::isPublish() const { return kind == QLatin1String("release"); }

ReleaseJob ReleaseJob::decode(const JsonValue& v) {
  return {v.get<QString>("id"),      v.get<QString>("kind"),
          v.get<QString>("status"),  v.get<QString>("step"),
          v.get<qint64>("progress"), v.opt<QString>("error"),
          v.opt<QString>("version"), v.opt<QList<ReleaseGate>>("gates"),
          v.opt<QString>("log")};
}

bool ReleaseInfo::canPublish(const QList<ReleaseGate>& gates, bool running) {
  // all_of is true for an empty list, so without this test a product with no checks could be
  // published.
  if (running || gates.isEmpty()) return false;
  return std::all_of(gates.begin(), gates.end(), [](const ReleaseGate& g) { return g.passed(); });
}

ReleaseInfo ReleaseInfo::decode(const JsonValue& v) {
  // Filled by position: the first six members are all QString, so swapping two of them would still
  // compile.
  return {v.get<QString>("product"),    v.get<QString>("name"),
          v.get<QString>("project_id"), v.get<QString>("version"),
          v.get<QString>("released"),   v.get<QString>("next"),
          v.get<bool>("bumped"),        v.get<QList<ReleaseGate>>("gates"),
          v.opt<QString>("error"),      v.opt<QString>("released_error"),
          v.opt<ReleaseJob>("job")};
}

size_t qHash(const ReleaseGate& g, size_t seed) {
  return qHashMulti(seed, g.name, g.label, g.status, g.output);
}

size_t qHash(const ReleaseJob& j, size_t seed) {
  seed = qHashMulti(seed, j.id, j.kind, j.status, j.step, j.progress);
  seed = qHashOptional(j.error, seed);
  seed = qHashOptional(j.version, seed);
  seed = qHashOptional(j.gates, seed);
  return qHashOptional(j.log, seed);
}

size_t qHash(const ReleaseInfo& i, size_t seed) {
  seed = qHashMulti(seed, i.product, i.name, i.projectID, i.version, i.released, i.next, i.bumped);
  seed = qHash(i.gates, seed);
  seed = qHashOptional(i.error, seed);
  seed = qHashOptional(i.releasedError, seed);
  return qHashOptional(i.job, seed);
}

QString ReleaseItem::id() const {
  // The prefix keeps a product name apart from a project identifier with the same text.
  return hasProject() ? projectID : QStringLiteral("app:") + product;
}

}  // namespace veldin
