/*
 * Decodes a month's cost report from JSON and answers lookups in it by scanning its rows. The
 * lookup over a project tree calls the single-project one for each identifier and adds up the rows
 * it finds. Results are copies, so summing never changes the report.
 */
#include "core/orvo/models/CostReports.h"

#include <limits>

namespace veldin {

ProjectCost::Tokens ProjectCost::Tokens::decode(const JsonValue& v) {
  return {v.get<qint64>("total")};
}

ProjectCost::Source ProjectCost::Source::decode(const JsonValue& v) {
  return {v.get<double>("est_usd")};
}

ProjectCost ProjectCost::decode(const JsonValue& v) {
  ProjectCost c;
  c.projectID = v.get<QString>("project_id");
  c.name = v.get<QString>("name");
  c.tokens = v.get<Tokens>("tokens");
  c.estEUR = v.get<double>("est_eur");
  c.hours = v.get<double>("hours");
  c.family = v.opt<QString>("family");
  c.familyName = v.opt<QString>("family_name");
  c.sources = v.opt<QMap<QString, Source>>("sources");
  return c;
}

CostReport::ModelCost CostReport::ModelCost::decode(const JsonValue& v) {
  return {v.get<QString>("model"), v.get<double>("est_eur")};
}

CostReport CostReport::decode(const JsonValue& v) {
  CostReport r;
  r.month = v.get<QString>("month");
  r.total = v.get<ProjectCost>("total");
  r.projects = v.get<QList<ProjectCost>>("projects");
  r.families = v.opt<QList<ProjectCost>>("families");
  r.usdEUR = v.opt<double>("usd_eur");
  r.byModel = v.opt<QList<ModelCost>>("by_model");
  return r;
}

std::optional<ProjectCost> CostReport::cost(const QString& projectID) const {
  for (const auto& row : projects)
    if (row.projectID == projectID) return row;
  return std::nullopt;
}

std::optional<ProjectCost> CostReport::familyCost(const QString& slug) const {
  // A report without a family list and a slug that matches no row give the same empty answer.
  if (!families) return std::nullopt;
  for (const auto& row : *families)
    if (row.family == slug) return row;
  return std::nullopt;
}

namespace {
// Clamps to the limit of the type instead of overflowing. A sum can only overflow when both
// operands have the same sign, so the sign of b tells which limit was passed.
qint64 saturatingAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
}  // namespace

std::optional<ProjectCost> CostReport::cost(const QString& projectID,
                                            const QMap<QString, QStringList>& tree) const {
  // The project goes first so that its own row, if there is one, leads the merge. The check below
  // also drops the project itself if the tree lists it.
  QStringList ids{projectID};
  for (const auto& below : tree.value(projectID))
    if (!ids.contains(below)) ids.append(below);

  QList<ProjectCost> rows;
  for (const auto& id : ids)
    if (auto row = cost(id)) rows.append(std::move(*row));
  if (rows.isEmpty()) return std::nullopt;

  // The first row gives the name and the family, even when it is a sub-project's.
  ProjectCost merged = rows.first();
  merged.projectID = projectID;
  // Starts at 1 because row 0 is already in the copy.
  for (qsizetype i = 1; i < rows.size(); ++i) {
    const ProjectCost& row = rows.at(i);
    merged.tokens.total = saturatingAdd(merged.tokens.total, row.tokens.total);
    merged.estEUR += row.estEUR;
    merged.hours += row.hours;
    // The split stays absent unless at least one row has one.
    if (!row.sources) continue;
    if (!merged.sources) merged.sources.emplace();
    // A tool not yet in the map is inserted at 0 dollars before the addition: {x: 1} and {x: 2, y:
    // 3} give {x: 3, y: 3}.
    for (auto it = row.sources->constBegin(); it != row.sources->constEnd(); ++it)
      (*merged.sources)[it.key()].estUSD += it.value().estUSD;
  }
  return merged;
}

}  // namespace veldin
