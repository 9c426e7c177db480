#pragma once
// Every figure of the dashboard, computed in one pure step from one snapshot of what the
// studio's services said: the snapshot (DashboardInput), the figures (Dashboard) and the small
// records that carry them.
#include "core/base/Calendar.h"
#include "core/dashboard/Appcast.h"
#include "core/dashboard/Costs.h"
#include "core/dashboard/Timing.h"
#include "core/hub/Bugs.h"
#include "core/hub/Community.h"
#include "core/insights/SecurityWatch.h"
#include "core/orvo/Models.h"
#include "core/orvo/models/Enums.h"
#include "core/reports/Report.h"
#include "core/reports/Roadmap.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace veldin {

// Everything the dashboard needs. The Orvo client fills the Orvo side (runs, projects,
// approvals, escalations, tasks, costs, timings, taken references, renders and the release
// dates of the update feeds) and the roadmap cycle; the dashboard's model sets the hub, forum,
// security and budget side. An absent optional part is a read that failed.
struct DashboardInput {
  QList<Run> runs{};
  QList<Project> projects{};
  QList<Approval> approvals{};
  QList<Escalation> escalations{};
  QList<ScheduledTask> tasks{};
  std::optional<CostReport> costs{};
  std::optional<CostReport> lastMonthCosts{};
  QList<Timing> timings{};
  // Orvo project identifier → the publication dates of its hub product's update feed.
  QMap<QString, QList<QDateTime>> releases{};
  QList<RoadmapCard> cards{};
  QMap<QString, QList<Mission>> missions{};
  QMap<QString, ReleaseInfo> releaseChecks{};
  std::optional<QList<Bug>> bugs{};
  std::optional<QList<CommunityTopic>> ideas{};
  QSet<QString> taken{};  // report references already handed to an agent (ReportRef::tag)
  std::optional<QList<KestromAlert>> security{};
  QMap<QString, double> budgets{};  // euros a month by budget key
  std::optional<QList<Render>> renders{};
};

// A figure with the value of the comparable earlier period. Counts are whole reals.
struct Trend {
  double value = 0;
  double previous = 0;

  double delta() const { return value - previous; }
  friend bool operator==(const Trend&, const Trend&) = default;
};

// One bar of the runs chart.
struct DayRuns {
  QDateTime day{};  // the first instant of the day
  int success = 0;
  int failed = 0;

  const QDateTime& id() const { return day; }
  friend bool operator==(const DayRuns&, const DayRuns&) = default;
};

// Something that holds work up, with where to go to act on it.
struct Blocker {
  enum class Kind { blocked, stalled, cron, approval };

  // The places a line of the dashboard leads to, the cases of Target.
  struct Project {
    QString id;  // an Orvo project: the products screen on it
    friend bool operator==(const Project&, const Project&) = default;
  };
  struct Today {  // the approvals screen
    friend bool operator==(const Today&, const Today&) = default;
  };
  struct Automations {
    friend bool operator==(const Automations&, const Automations&) = default;
  };
  struct Sandbox {  // the products screen
    friend bool operator==(const Sandbox&, const Sandbox&) = default;
  };
  struct Bugs {
    friend bool operator==(const Bugs&, const Bugs&) = default;
  };
  struct Costs {
    friend bool operator==(const Costs&, const Costs&) = default;
  };
  // A report opens its sheet.
  using Target = std::variant<Project, Report, Today, Automations, Sandbox, Bugs, Costs>;

  QString id{};  // "e:", "p:", "t:" or "a:" and the source's identifier
  Kind kind = Kind::blocked;
  QString title{};
  std::optional<QDateTime> date{};
  Target target{};

  friend bool operator==(const Blocker&, const Blocker&) = default;
};

// "Bloqué", "À l’arrêt", "Automatisme en échec", "Approbation en retard".
QString rawValue(Blocker::Kind kind);
template <>
std::optional<Blocker::Kind> fromRaw<Blocker::Kind>(const QString& text);
size_t qHash(Blocker::Kind kind, size_t seed = 0);

struct Dashboard : AppcastReader {
  Trend runsToday{};
  Trend runs7d{};
  std::optional<double> successRate{};
  std::optional<double> previousSuccessRate{};
  Trend failed24h{};
  int approvalsWaiting = 0;
  std::optional<QDateTime> oldestApproval{};
  int escalationsWaiting = 0;
  int runningNow = 0;
  int activeProjects = 0;
  Trend eurMonth{};
  double eurProjection = 0;
  Trend humanHours{};
  Trend agentHours{};
  Trend releasesMonth{};
  int automationsOK = 0;
  int automationsFailing = 0;
  int automationsPaused = 0;
  QList<DayRuns> runsPerDay{};  // 14 days, today last
  QList<Ranked> eurPerFamily{};
  QList<Ranked> topByEUR{};
  QList<Ranked> topByHours{};
  QList<Blocker> blockers{};  // oldest first
  int sandboxProjects = 0;
  double sandboxEUR = 0;
  int sandboxRuns7d = 0;
  std::optional<QString> cycle{};
  QList<CardState> cards{};
  std::optional<int> openBugs{};
  int urgentFlaws = 0;
  int severeBugs = 0;
  QList<Report> toHandle{};
  QList<BudgetAlert> budgetAlerts{};
  QList<Render> renders{};

  // Seconds: an active project not updated for longer is stalled; an approval waiting longer is
  // late.
  static constexpr double stalledAfter = 604'800;
  static constexpr double approvalLateAfter = 86'400;

  // Every figure for all products (no family) or for one family slug.
  static Dashboard compute(const DashboardInput& input, const std::optional<QString>& family,
                           const QDateTime& now, const Calendar& calendar);

  // What waits for the user today, in one sentence.
  QString headline() const;
  // The approvals and escalations waiting in « Approbations »; nothing when none waits.
  std::optional<QString> approvalsLine() const;
  // Something needs the user: an approval, a recent failure, a blocked project or a failing
  // automation, a report to handle, an urgent security flaw.
  bool needsAttention() const;

  friend bool operator==(const Dashboard&, const Dashboard&) = default;
};

}  // namespace veldin
