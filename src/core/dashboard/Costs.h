#pragma once
// What the studio's agents cost: budget targets, the months of a history, a target's trend,
// the sub-project tree, the splits by tool and by model, the dearest runs and budget alerts.
// Pure functions of their arguments.
#include "core/base/Calendar.h"
#include "core/orvo/Models.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace veldin {

// A project's identifier → the identifiers of every project below it, children before their
// own children. A project without sub-projects has no entry.
using ProjectTree = QMap<QString, QStringList>;

// What a budget is attached to: a project or a family.
struct CostTarget {
  enum class Kind { project, family };
  Kind kind = Kind::project;
  QString id{};  // the Orvo project identifier or the family slug

  static CostTarget project(QString id) { return {Kind::project, std::move(id)}; }
  static CostTarget family(QString slug) { return {Kind::family, std::move(slug)}; }

  // "project:<identifier>" or "family:<slug>": the key of its budget.
  QString key() const;
  // Its cost line in a month's report: a family's row, or a project's row summed with the rows
  // of every project below it.
  std::optional<ProjectCost> line(const CostReport& report, const ProjectTree& tree) const;

  friend bool operator==(const CostTarget&, const CostTarget&) = default;
};

size_t qHash(const CostTarget& target, size_t seed = 0);

// One month of a target's trend.
struct MonthCost {
  QString month{};  // "2026-03"
  double eur = 0;

  friend bool operator==(const MonthCost&, const MonthCost&) = default;
};

// A run and what it cost, in dollars (above 0).
struct RunCost {
  Run run{};
  double usd = 0;

  QString id() const { return run.runID; }
  friend bool operator==(const RunCost&, const RunCost&) = default;
};

// A target that spent beyond its alert threshold this month.
struct BudgetAlert {
  QString key{};
  QString name{};
  double spent = 0;   // euros
  double budget = 0;  // euros a month, above 0

  QString id() const { return key; }
  double ratio() const { return spent / budget; }
  // "Wesk : 85 % du budget (850 € sur 1 000 €)", "… : budget dépassé (…)".
  QString sentence() const;

  friend bool operator==(const BudgetAlert&, const BudgetAlert&) = default;
};

// One row of a bar chart.
struct Ranked {
  QString id{};
  QString name{};
  double value = 0;

  friend bool operator==(const Ranked&, const Ranked&) = default;
};

namespace Costs {

// The share of a budget beyond which it alerts.
inline constexpr double warnAt = 0.8;

// The month keys of the `count` months ending with the month of `now`, oldest first.
QStringList months(int count, const QDateTime& now, const Calendar& calendar);
// The target's euros for each month key, 0 where no report or no line is found.
QList<MonthCost> trend(const QList<CostReport>& reports, const QStringList& months,
                       const CostTarget& target, const ProjectTree& tree);
// The sub-project tree of the projects; parent loops end, and no project is below itself.
ProjectTree tree(const QList<Project>& projects);
// A cost line by tool, in euros (dollars × the report's rate; unchanged without one), dearest
// first.
QList<Ranked> split(const std::optional<ProjectCost>& line, std::optional<double> usdEUR);
// A month by model, in the report's order; nothing when the report has no model rows.
std::optional<QList<Ranked>> split(const std::optional<QList<CostReport::ModelCost>>& models);
// The display name of a cost source ("claude-code" gives "Claude Code").
QString toolName(const QString& source);
// The dearest runs, by their own cost or by their summary's usage; runs without a positive cost
// are left out, equal costs keep their order.
QList<RunCost> topRuns(const QList<Run>& runs, qsizetype limit);
QList<RunCost> topRuns(const QList<RunSummary>& summaries, qsizetype limit);
// The target of a budget key; nothing for anything but "project:<id>" or "family:<slug>".
std::optional<CostTarget> target(const QString& key);
// The budgets spent beyond `warnAt` this month, the largest ratio first.
QList<BudgetAlert> alerts(const std::optional<CostReport>& report,
                          const QMap<QString, double>& budgets, const ProjectTree& tree);

}  // namespace Costs

}  // namespace veldin
