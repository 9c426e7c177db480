/*
 * Reads a timing from Orvo's JSON, with the project alone allowed to be missing.
 */
#include "core/dashboard/Timing.h"

namespace veldin {

Timing Timing::decode(const JsonValue& v) {
  Timing t;
  t.projectID = v.opt<QString>("project_id");
  t.kind = v.get<QString>("kind");
  t.ms = v.get<qint64>("ms");
  t.startedAt = v.get<QDateTime>("started_at");
  return t;
}

}  // namespace veldin
