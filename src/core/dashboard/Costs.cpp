/*
 * Turns monthly cost reports, runs and budgets into the chart rows, rankings and alerts of a
 * dashboard. A budget key is the text form of a CostTarget: target() reads it back, and
 * CostTarget::line() finds that target's cost in a report, using the result of tree() to know
 * which sub-projects belong to it. trend() and alerts() both rest on that lookup, the first across
 * months, the second across budgets. The splits and run rankings work on their own input and leave
 * out amounts that are not above zero.
 */
#include "core/dashboard/Costs.h"

#include "core/base/Fr.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

namespace veldin {

namespace {
// Shared by key() and target(), so one can read what the other writes. Changing a prefix makes
// alerts() skip the budgets still keyed with the old one.
const QString projectPrefix = QStringLiteral("project");
const QString familyPrefix = QStringLiteral("family");
}  // namespace

QString CostTarget::key() const {
  return (kind == Kind::project ? projectPrefix : familyPrefix) + QLatin1Char(':') + id;
}

std::optional<ProjectCost> CostTarget::line(const CostReport& report,
                                            const ProjectTree& tree) const {
  if (kind == Kind::family) return report.familyCost(id);
  return report.cost(id, tree);
}

size_t qHash(const CostTarget& target, size_t seed) {
  return qHashMulti(seed, int(target.kind), target.id);
}

QString BudgetAlert::sentence() const {
  const double r = ratio();
  // The percentage is rounded down, so 99.6 % reads as 99; from a ratio of exactly 1 the wording
  // changes instead.
  const QString share = r >= 1 ? QStringLiteral("budget dépassé")
                               : QString::number(qint64(std::floor(r * 100))) +
                                     QStringLiteral(" % du budget");
  return name + QStringLiteral(" : ") + share + QStringLiteral(" (") + Fr::euros(spent, 0) +
         QStringLiteral(" sur ") + Fr::euros(budget, 0) + QLatin1Char(')');
}

namespace Costs {

QStringList months(int count, const QDateTime& now, const Calendar& calendar) {
  QStringList keys;
  // With a count of 3 the offsets are -2, -1 and 0. A count of zero or less gives an empty list.
  for (int i = 0; i < count; ++i)
    keys.append(Products::month(calendar.addMonths(now, i - count + 1), calendar));
  return keys;
}

QList<MonthCost> trend(const QList<CostReport>& reports, const QStringList& months,
                       const CostTarget& target, const ProjectTree& tree) {
  QList<MonthCost> points;
  for (const QString& month : months) {
    double eur = 0;
    // If two reports carry the same month, the first one in the list is used.
    const auto report = std::find_if(reports.cbegin(), reports.cend(),
                                     [&](const CostReport& r) { return r.month == month; });
    if (report != reports.cend())
      if (const auto line = target.line(*report, tree)) eur = line->estEUR;
    points.append({month, eur});
  }
  return points;
}

ProjectTree tree(const QList<Project>& projects) {
  QMap<QString, QStringList> children;
  for (const Project& p : projects)
    if (p.parentID) children[*p.parentID].append(p.id);

  // `seen` holds the path from the top: a child already on it would close a loop.
  const std::function<QStringList(const QString&, const QSet<QString>&)> below =
      [&](const QString& id, const QSet<QString>& seen) {
        QStringList out;
        // The path is copied for each branch, so siblings do not block one another. If A and B
        // name each other as parent, A gets [B] and B gets [A], and the descent stops there.
        for (const QString& child : children.value(id)) {
          if (seen.contains(child)) continue;
          out.append(child);
          QSet<QString> path = seen;
          path.insert(id);
          path.insert(child);
          out += below(child, path);
        }
        return out;
      };
  ProjectTree result;
  for (auto it = children.cbegin(); it != children.cend(); ++it) {
    // The parent itself is on the path, so a project that names itself is not below itself.
    const QStringList ids = below(it.key(), {it.key()});
    // A project whose sole child is itself ends with an empty list and gets no entry.
    if (!ids.isEmpty()) result.insert(it.key(), ids);
  }
  return result;
}

QList<Ranked> split(const std::optional<ProjectCost>& line, std::optional<double> usdEUR) {
  QList<Ranked> rows;
  if (!line || !line->sources) return rows;
  const double rate = usdEUR.value_or(1);
  for (auto it = line->sources->cbegin(); it != line->sources->cend(); ++it)
    if (it.value().estUSD > 0)
      rows.append({it.key(), toolName(it.key()), it.value().estUSD * rate});
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Ranked& a, const Ranked& b) { return a.value > b.value; });
  return rows;
}

std::optional<QList<Ranked>> split(const std::optional<QList<CostReport::ModelCost>>& models) {
  // An absent list means there are no model rows to show; a present list without a positive cost
  // gives an empty result instead.
  if (!models) return std::nullopt;
  QList<Ranked> rows;
  for (const auto& m : *models)
    if (m.estEUR > 0)
      rows.append({m.model, m.model.isEmpty() ? QStringLiteral("Modèle non noté") : m.model,
                   m.estEUR});
  return rows;
}

QString toolName(const QString& source) {
  static const QMap<QString, QString> names = {
      {QStringLiteral("claude-code"), QStringLiteral("Claude Code")},
      {QStringLiteral("codex"), QStringLiteral("Codex")},
      {QStringLiteral("opencode"), QStringLiteral("Vemmet")},
      {QStringLiteral("pesk"), QStringLiteral("Orvo")},
  };
  // An unknown source is shown under its own identifier.
  return names.value(source, source);
}

namespace {
QList<RunCost> dearest(QList<RunCost> rows, qsizetype limit) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const RunCost& a, const RunCost& b) { return a.usd > b.usd; });
  // The clamp matters because mid() takes a length of -1 as "up to the end": a negative limit
  // would return the whole list.
  return rows.mid(0, std::max<qsizetype>(limit, 0));
}
}  // namespace

QList<RunCost> topRuns(const QList<Run>& runs, qsizetype limit) {
  QList<RunCost> rows;
  for (const Run& r : runs)
    if (r.costUSD && *r.costUSD > 0) rows.append({r, *r.costUSD});
  return dearest(std::move(rows), limit);
}

QList<RunCost> topRuns(const QList<RunSummary>& summaries, qsizetype limit) {
  QList<RunCost> rows;
  for (const RunSummary& s : summaries)
    if (s.usage && s.usage->costUSD && *s.usage->costUSD > 0)
      rows.append({s.run, *s.usage->costUSD});
  return dearest(std::move(rows), limit);
}

std::optional<CostTarget> target(const QString& key) {
  // Leading colons are skipped and the next colon ends the kind, so the identifier may itself
  // contain colons: "project:a:b" gives the project "a:b".
  qsizetype start = 0;
  while (start < key.size() && key.at(start) == QLatin1Char(':')) ++start;
  const qsizetype colon = key.indexOf(QLatin1Char(':'), start);
  if (colon < 0) return std::nullopt;
  const QString kind = key.mid(start, colon - start);
  const QString id = key.mid(colon + 1);
  if (id.isEmpty()) return std::nullopt;
  if (kind == projectPrefix) return CostTarget::project(id);
  if (kind == familyPrefix) return CostTarget::family(id);
  return std::nullopt;
}

QList<BudgetAlert> alerts(const std::optional<CostReport>& report,
                          const QMap<QString, double>& budgets, const ProjectTree& tree) {
  QList<BudgetAlert> out;
  if (!report) return out;
  for (auto it = budgets.cbegin(); it != budgets.cend(); ++it) {
    const double budget = it.value();
    // Written as a negation so that NaN is refused along with zero and negatives; ratio() divides
    // by this value.
    if (!(budget > 0)) continue;
    const auto t = target(it.key());
    if (!t) continue;
    const auto line = t->line(*report, tree);
    if (!line) continue;
    // The comparison is strict: on a budget of 1000, spending 800 raises nothing and 801 does.
    if (budget * warnAt < line->estEUR) out.append({it.key(), line->name, line->estEUR, budget});
  }
  std::stable_sort(out.begin(), out.end(), [](const BudgetAlert& a, const BudgetAlert& b) {
    return a.ratio() > b.ratio();
  });
  return out;
}

}  // namespace Costs

}  // namespace veldin
