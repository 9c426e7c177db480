/*
 * Exercises the cost calculations on small reports built by hand: month keys, the project tree,
 * target keys, monthly trends, splits by tool and by model, dearest runs and budget alerts. The
 * builders fill the few fields these calculations need and leave the others at their defaults. A
 * project tree maps an id to the projects below it, and both the trend and the alerts use it to
 * add the costs of those projects to their parent. The last test fixes the French wording of an
 * alert down to its no-break spaces.
 */
#include "core/dashboard/Costs.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// The narrow space separates thousands and the wider one comes before the euro sign. They look
// alike in a literal, hence the names.
const QString nnbsp = QStringLiteral("\u202F");
const QString nbsp = QStringLiteral("\u00A0");

Project project(QString id, std::optional<QString> parent = std::nullopt) {
  Project p;
  p.id = id;
  p.name = id.toUpper();
  p.parentID = std::move(parent);
  return p;
}

// The name derives from the id, so a family row built with an empty id is called "Nom " with a
// trailing space, and the alert test expects exactly that.
ProjectCost row(QString id, double eur, std::optional<QString> family = std::nullopt) {
  ProjectCost c;
  c.projectID = id;
  c.name = QStringLiteral("Nom ") + id;
  c.estEUR = eur;
  c.family = std::move(family);
  return c;
}

CostReport report(QString month, QList<ProjectCost> projects,
                  std::optional<QList<ProjectCost>> families = std::nullopt) {
  CostReport r;
  r.month = std::move(month);
  r.projects = std::move(projects);
  r.families = std::move(families);
  return r;
}

Run run(QString id, std::optional<double> usd) {
  Run r;
  r.runID = id;
  r.costUSD = usd;
  return r;
}

// Noon by default, so the local date and the UTC date are the same; tests of a day or month edge
// pass their own hour.
QDateTime paris(int y, int m, int d, int h = 12) {
  return QDateTime(QDate(y, m, d), QTime(h, 0), Calendar::paris().timeZone).toUTC();
}

}  // namespace

TEST(Costs, MonthsEndWithTheMonthOfNow) {
  const Calendar cal = Calendar::paris();
  EXPECT_EQ(Costs::months(3, paris(2025, 2, 15), cal),
            (QStringList{"2024-12", "2025-01", "2025-02"}));
  // February has no 31st: stepping back a month from 31 March must give February and not spill
  // over into March again.
  EXPECT_EQ(Costs::months(2, paris(2025, 3, 31), cal), (QStringList{"2025-02", "2025-03"}));
  EXPECT_TRUE(Costs::months(0, paris(2025, 3, 31), cal).isEmpty());
  // 23:30 UTC on 31 January is already February in Paris.
  EXPECT_EQ(Costs::months(1, QDateTime(QDate(2025, 1, 31), QTime(23, 30), QTimeZone::utc()), cal),
            QStringList{"2025-02"});
  EXPECT_EQ(Costs::months(1, paris(999, 6, 1), cal), QStringList{"0999-06"});
}

TEST(Costs, TreeListsEveryProjectBelowAndStopsLoops) {
  // An entry lists everything below a project, not just its direct children: C is below A through
  // B. In the loop, the walk from A reaches B and stops on coming back to A. A project with
  // nothing below it gets no entry, while an unknown parent still gets one.
  const struct {
    const char* name;
    QList<Project> projects;
    ProjectTree tree;
  } cases[] = {
      {"nested",
       {project("A"), project("B", "A"), project("C", "B"), project("D", "A")},
       {{"A", {"B", "C", "D"}}, {"B", {"C"}}}},
      {"loop", {project("A", "B"), project("B", "A")}, {{"A", {"B"}}, {"B", {"A"}}}},
      // A project naming itself as its parent is not below itself.
      {"self", {project("A", "A"), project("B", "A")}, {{"A", {"B"}}}},
      {"unknown parent", {project("B", "X")}, {{"X", {"B"}}}},
      {"flat", {project("A"), project("B")}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Costs::tree(c.projects), c.tree);
  }
}

TEST(Costs, TargetKeysReadBack) {
  // The kind ends at the first colon that has text before it, and what follows is the id, further
  // colons included: "family:a:b" gives the family "a:b". An empty id, a missing colon, another
  // letter case or an unknown kind gives no target.
  const struct {
    QString key;
    std::optional<CostTarget> target;
  } cases[] = {
      {"project:x", CostTarget::project("x")},
      {"family:a:b", CostTarget::family("a:b")},
      {":project:x", CostTarget::project("x")},
      {"project:a/b", CostTarget::project("a/b")},
      {"project:", std::nullopt},
      {"project", std::nullopt},
      {"Project:x", std::nullopt},
      {"team:x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    EXPECT_EQ(Costs::target(c.key), c.target);
  }
  for (const auto& t : {CostTarget::project("p1"), CostTarget::family("wesk")})
    EXPECT_EQ(Costs::target(t.key()), t);
  EXPECT_NE(CostTarget::project("x"), CostTarget::family("x"));
  EXPECT_NE(qHash(CostTarget::project("x")), qHash(CostTarget::family("x")));
}

TEST(Costs, TrendGivesOnePointPerMonthKey) {
  const ProjectTree tree = {{"A", {"B"}}};
  // The reports come newest first and none covers December; the month list alone sets the order
  // and the number of points. For A, February gives 10 plus 5 for B below it, so 15, and January
  // gives 0 because C is not below A. The family figure comes from the family rows, and January
  // has none.
  const QList<CostReport> reports = {
      report("2025-02", {row("A", 10), row("B", 5)}, QList<ProjectCost>{row("", 40, "wesk")}),
      report("2025-01", {row("C", 3)}),
  };
  const QStringList months = {"2024-12", "2025-01", "2025-02"};
  EXPECT_EQ(Costs::trend(reports, months, CostTarget::project("A"), tree),
            (QList<MonthCost>{{"2024-12", 0}, {"2025-01", 0}, {"2025-02", 15}}));
  EXPECT_EQ(Costs::trend(reports, months, CostTarget::family("wesk"), tree),
            (QList<MonthCost>{{"2024-12", 0}, {"2025-01", 0}, {"2025-02", 40}}));
  EXPECT_EQ(Costs::trend({}, {"2025-01"}, CostTarget::family("wesk"), tree),
            (QList<MonthCost>{{"2025-01", 0}}));
}

TEST(Costs, SplitsByToolAndByModel) {
  ProjectCost line = row("A", 10);
  // The second argument scales the figures: claude-code goes from 5 to 2.5 at 0.5, and stays at 5
  // without a factor. Sources at zero or below are left out.
  line.sources = QMap<QString, ProjectCost::Source>{
      {"codex", {2}}, {"claude-code", {5}}, {"pesk", {0}}, {"Claude", {-1}}, {"opencode", {1}}};
  EXPECT_EQ(Costs::split(line, 0.5),
            (QList<Ranked>{{"claude-code", "Claude Code", 2.5}, {"codex", "Codex", 1},
                           {"opencode", "Vemmet", 0.5}}));
  EXPECT_EQ(Costs::split(line, std::nullopt).first().value, 5);
  EXPECT_TRUE(Costs::split(std::optional<ProjectCost>{}, 1.0).isEmpty());
  EXPECT_TRUE(Costs::split(row("A", 1), 1.0).isEmpty());

  using Model = CostReport::ModelCost;
  // An absent list stays absent, whereas a list holding nothing but zeros becomes an empty one, so
  // callers can tell "not known" from "nothing spent".
  EXPECT_EQ(Costs::split(std::optional<QList<Model>>{}), std::nullopt);
  EXPECT_EQ(Costs::split(QList<Model>{{"b", 1}, {"", 2}, {"a", 0}, {"c", 3}}),
            (QList<Ranked>{{"b", "b", 1}, {"", "Modèle non noté", 2}, {"c", "c", 3}}));
  EXPECT_EQ(Costs::split(QList<Model>{{"a", 0}}), QList<Ranked>{});
  // Tool names match by exact case, and a name that is not known comes back unchanged.
  EXPECT_EQ(Costs::toolName("Claude-Code"), "Claude-Code");
  EXPECT_EQ(Costs::toolName("claude"), "claude");
}

TEST(Costs, TopRunsKeepOnlyPositiveCostsDearestFirst) {
  // Runs a and f both cost 1; the tie keeps their input order, and the limit of 4 then cuts
  // nothing else, since b, d and e have no positive cost.
  const QList<veldin::Run> runs = {run("a", 1), run("b", std::nullopt), run("c", 3), run("d", 0),
                           run("e", -2), run("f", 1), run("g", 2)};
  QStringList ids;
  for (const auto& r : Costs::topRuns(runs, 4)) ids << r.id();
  EXPECT_EQ(ids, (QStringList{"c", "g", "a", "f"}));
  EXPECT_TRUE(Costs::topRuns(runs, 0).isEmpty());

  // For summaries the cost in the usage decides, not the one on the run: "f" and "n" carry 9 on
  // the run but are left out, one for a zero usage and the other for having none.
  RunSummary paid, free, none;
  paid.run = run("p", std::nullopt);
  paid.usage = RunSummary::Usage{std::nullopt, 0.4};
  free.run = run("f", 9);
  free.usage = RunSummary::Usage{12, 0};
  none.run = run("n", 9);
  EXPECT_EQ(Costs::topRuns(QList<RunSummary>{free, none, paid}, 5),
            (QList<RunCost>{{paid.run, 0.4}}));
}

TEST(Costs, AlertsRiseStrictlyAboveEightyPercent) {
  const CostReport month = report("2025-02", {row("A", 80), row("B", 50), row("C", 125)},
                                  QList<ProjectCost>{row("", 90, "wesk")});
  const ProjectTree tree = {{"B", {"C"}}};
  const QMap<QString, double> budgets = {
      {"project:A", 100},     // exactly 80 %: nothing
      {"project:B", 200},     // B and C: 175 of 200
      {"family:wesk", 60},    // beyond
      {"family:zarni", 1},    // no line: nothing
      {"project:Z", -5},      // no budget
      {"team:A", 1},          // no target
  };
  const auto alerts = Costs::alerts(month, budgets, tree);
  ASSERT_EQ(alerts.size(), 2);
  EXPECT_EQ(alerts[0], (BudgetAlert{"family:wesk", "Nom ", 90, 60}));
  EXPECT_EQ(alerts[1], (BudgetAlert{"project:B", "Nom B", 175, 200}));
  EXPECT_EQ(alerts[1].id(), "project:B");
  EXPECT_TRUE(Costs::alerts(std::nullopt, budgets, tree).isEmpty());
  // 80 out of 99.99 is about 80.01 %, just over the threshold that 80 out of 100 only touches.
  EXPECT_EQ(Costs::alerts(month, {{"project:A", 99.99}}, tree).size(), 1);
}

TEST(Costs, AlertSentences) {
  const QString eur = nbsp + QStringLiteral("€");
  EXPECT_EQ((BudgetAlert{"k", "Wesk", 850, 1000}).sentence(),
            QStringLiteral("Wesk : 85 % du budget (850") + eur + QStringLiteral(" sur 1") + nnbsp +
                QStringLiteral("000") + eur + ")");
  EXPECT_EQ((BudgetAlert{"k", "Wesk", 1234.6, 1000}).sentence(),
            QStringLiteral("Wesk : budget dépassé (1") + nnbsp + QStringLiteral("235") + eur +
                QStringLiteral(" sur 1") + nnbsp + QStringLiteral("000") + eur + ")");
  // The share is cut, not rounded: 99.9 % shows as 99 %, so a budget that is not yet used up never
  // reads as 100 %.
  EXPECT_EQ((BudgetAlert{"k", "X", 999, 1000}).sentence(),
            QStringLiteral("X : 99 % du budget (999") + eur + QStringLiteral(" sur 1") + nnbsp +
                QStringLiteral("000") + eur + ")");
  // Spending exactly the budget already takes the "dépassé" wording.
  EXPECT_TRUE((BudgetAlert{"k", "X", 100, 100}).sentence().contains("budget dépassé"));
  // Half a euro goes to the even neighbour.
  EXPECT_EQ((BudgetAlert{"k", "X", 2.5, 3}).sentence(),
            QStringLiteral("X : 83 % du budget (2") + eur + QStringLiteral(" sur 3") + eur + ")");
}
