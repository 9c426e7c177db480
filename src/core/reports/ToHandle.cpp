/*
 * Sorts waiting reports into per-project groups and finds the report to show after a step through
 * the visible list. The functions hold no state, so callers pass the list on each call.
 */
#include "core/reports/ToHandle.h"

#include <algorithm>

namespace veldin::ToHandle {

QString noProject() { return QStringLiteral("Sans projet"); }

QList<Group> grouped(const QList<Report>& reports) {
  QList<Group> groups;
  // The linear search keeps first-seen order: projects B, A, B give groups B (two reports), then
  // A.
  for (const Report& report : reports) {
    const QString name = report.project.isEmpty() ? noProject() : report.project;
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.project == name; });
    if (it == groups.end()) groups.append({name, {report}});
    else it->reports.append(report);
  }
  return groups;
}

std::optional<ReportRef> step(const std::optional<ReportRef>& current, qint64 offset,
                              const QList<ReportRef>& shown) {
  if (shown.isEmpty()) return std::nullopt;
  const qsizetype i = current ? shown.indexOf(*current) : -1;
  if (i < 0) return offset < 0 ? shown.last() : shown.first();
  // Held to the ends; computed without overflow for any offset.
  const qint64 last = shown.size() - 1;
  // With three shown, index 1 and offset 5, 5 > 2 - 1 gives target 2.
  qint64 target;
  if (offset >= 0) target = offset > last - i ? last : i + offset;
  else target = offset < -i ? 0 : i + offset;
  return shown.at(target);
}

}  // namespace veldin::ToHandle
