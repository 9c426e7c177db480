/*
 * Feeds hand-built inputs to Dashboard::compute and compares the figures it returns. The current
 * instant and the calendar are arguments, so a test can place an event exactly on the edge of a
 * window or one second past it. The cases cover record comparison, periods across a clock change,
 * empty input, scoping by family, releases, blockers and the reports to handle. The family test
 * computes the same input twice, with and without a family, to show which figures the choice
 * changes.
 */
#include "DashboardFixtures.h"

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {
const Calendar cal = Calendar::paris();

Dashboard compute(const DashboardInput& input, const QDateTime& now,
                  std::optional<QString> family = std::nullopt) {
  return Dashboard::compute(input, family, now, cal);
}
}  // namespace

TEST(DashboardRecords, KindsTrendsAndTargets) {
  // The stored label has the typographic apostrophe and is matched exactly, so the same words with
  // a plain apostrophe are not recognised.
  EXPECT_EQ(fromRaw<Blocker::Kind>(QStringLiteral("À l’arrêt")), Blocker::Kind::stalled);
  EXPECT_EQ(fromRaw<Blocker::Kind>(QStringLiteral("À l'arrêt")), std::nullopt);
  for (auto k : {Blocker::Kind::blocked, Blocker::Kind::stalled, Blocker::Kind::cron,
                 Blocker::Kind::approval})
    EXPECT_EQ(fromRaw<Blocker::Kind>(rawValue(k)), k);
  EXPECT_EQ((Trend{3, 5}).delta(), -2);

  // Targets compare by content: two reports with the same id but another gravity are different
  // targets.
  Report a(bug("1", "new", "high")), b = a;
  b.gravity = "low";
  EXPECT_EQ(Blocker::Target(a), Blocker::Target(a));
  EXPECT_NE(Blocker::Target(a), Blocker::Target(b));
  EXPECT_NE(Blocker::Target(Blocker::Project{"x"}), Blocker::Target(Blocker::Today{}));

  EXPECT_EQ(Dashboard(), Dashboard());
  // No open bugs and an unknown number of bugs are different states, and the comparison must see
  // it.
  Dashboard changed;
  changed.openBugs = 0;
  EXPECT_NE(changed, Dashboard());
}

// Wednesday 2 April 2025, 10:00 in Paris: the clocks went forward on Sunday 30 March.
TEST(DashboardCompute, ADaylightSavingWeekCountsInstantsAndLocalDays) {
  const QDateTime now = paris(2025, 4, 2, 10);
  DashboardInput in;
  in.runs = {
      run("today", "success", paris(2025, 4, 2, 0), {}, 3'600'000),
      run("now", "success", now),                                 // [T0, now): left out
      run("weekAgo", "failure", utc(2025, 3, 25, 22, 30)),        // 23:30 on the 25th, Paris
      run("yesterday", "failed", paris(2025, 4, 1, 11)),          // "failed" is a failure too
      run("weekAgoDay", "timeout", paris(2025, 3, 26, 9)),  // exactly 604,800 s ago: this week
      run("sunday", "success", utc(2025, 3, 30, 21, 30), {}, 1'800'000),  // 23:30 Sunday
      run("monday", "success", utc(2025, 3, 30, 22, 30), {}, 7'200'000),  // 00:30 Monday
      run("lastSunday", "running", utc(2025, 3, 23, 22, 30), {}, 600'000),  // last week
      run("old", "cancelled", paris(2025, 3, 19, 12)),
  };
  in.timings = {
      {std::nullopt, Timing::human, 5'400'000, paris(2025, 3, 31, 9)},
      {std::nullopt, QStringLiteral("agent"), 5'400'000, paris(2025, 3, 31, 9)},
      {std::nullopt, Timing::human, 1'800'000, paris(2025, 3, 24, 9)},
  };
  const Dashboard d = compute(in, now);

  // The run at 10:00 sharp is left out, because the window ends just before now. It still shows in
  // today's bar below.
  EXPECT_EQ(d.runsToday, (Trend{1, 1}));
  // The earlier figure does not come from the 24 hours just before, which hold no run here. It
  // comes from the same 24 hours one week back, where the failure of 25 March at 23:30 falls; the
  // timeout of 26 March at 09:00 sits exactly on the excluded end.
  EXPECT_EQ(d.failed24h, (Trend{1, 1}));
  EXPECT_EQ(d.runs7d, (Trend{5, 3}));  // from 26 March 09:00 (one week of seconds) to now
  EXPECT_EQ(d.successRate, 3.0 / 5.0);
  // Three runs ended badly, were cancelled or are still running in the earlier week, so the rate
  // is 0 out of 3, a real zero and not an absent value.
  EXPECT_EQ(d.previousSuccessRate, 0.0);
  // A run counts as running whatever its age: this one started ten days ago.
  EXPECT_EQ(d.runningNow, 1);
  // Hours count from Monday 00:00: one hour today plus two on Monday. The earlier figure covers
  // the same stretch moved back by a week of seconds, so it opens at 23:00 on Sunday 23 March,
  // because of the clock change, and takes in the ten minutes of 23:30.
  EXPECT_EQ(d.agentHours, (Trend{3, 1.0 / 6.0}));  // Monday 00:30 counts, Sunday 23:30 not
  EXPECT_EQ(d.humanHours, (Trend{1.5, 0.5}));

  ASSERT_EQ(d.runsPerDay.size(), 14);
  EXPECT_EQ(d.runsPerDay.first().day, paris(2025, 3, 20));
  EXPECT_EQ(d.runsPerDay.last().day, paris(2025, 4, 2));
  // The pair of -1 means that no bar exists for the day, unlike 0 and 0, which is a day without
  // runs.
  const auto bar = [&](int month, int day) {
    for (const DayRuns& r : d.runsPerDay)
      if (r.day == paris(2025, month, day)) return std::pair{r.success, r.failed};
    return std::pair{-1, -1};
  };
  EXPECT_EQ(d.runsPerDay[10].day, paris(2025, 3, 30));  // a 23-hour day
  EXPECT_EQ(d.runsPerDay[11].day.secsTo(d.runsPerDay[10].day), -23 * 3600);
  EXPECT_EQ(bar(3, 30), std::pair(1, 0));
  EXPECT_EQ(bar(3, 31), std::pair(1, 0));
  EXPECT_EQ(bar(3, 25), std::pair(0, 1));
  EXPECT_EQ(bar(4, 2), std::pair(2, 0));  // the run at `now` is today's bar
  EXPECT_EQ(bar(3, 19), std::pair(-1, -1));
}

TEST(DashboardCompute, AnEmptyInputGivesDefaultsAndFourteenBars) {
  // Midnight on the 1st is the first instant of the month: no time has passed, and a projection
  // dividing by the elapsed share must give 0 here, not a division by zero.
  const QDateTime now = paris(2025, 3, 1, 0);
  const Dashboard d = compute({}, now);
  EXPECT_EQ(d.runsPerDay.size(), 14);
  EXPECT_EQ(d.runsPerDay.last(), (DayRuns{paris(2025, 3, 1), 0, 0}));
  EXPECT_EQ(d.eurProjection, 0);
  EXPECT_EQ(d.successRate, std::nullopt);
  EXPECT_EQ(d.openBugs, std::nullopt);
  // Comparing the whole record checks that the figures not named above also keep their defaults;
  // the bars are copied because they exist even without runs.
  Dashboard expected;
  expected.runsPerDay = d.runsPerDay;
  EXPECT_EQ(d, expected);
}

namespace {
// Two families, a sandbox project carrying a family slug, a creative project, an unlinked
// project without family, and a second project publishing the same hub product as A.
DashboardInput studio(const QDateTime& now) {
  DashboardInput in;
  // No hub product, yet a family slug: this is what makes S a sandbox project, and its figures
  // must stay out of the family wesk.
  Project sandbox = project("S", "wesk");
  Project creative = project("C", "creation", "c");
  Project a2 = project("A2", "wesk", "wesk");
  a2.parentID = "A";
  in.projects = {project("A", "wesk", "wesk"), project("B", "zarni", "zarni"), sandbox, creative,
                 a2, project("X", std::nullopt, "x")};
  in.projects[0].status = "active";
  in.projects[1].status = "active";
  // The run "n" belongs to no project, so it counts in the overall figures but in no family.
  // "s-old" is ten days old and falls outside the seven-day figures.
  in.runs = {run("a", "success", now.addSecs(-3600), "A"), run("b", "failure", now.addSecs(-3600), "B"),
             run("s", "success", now.addSecs(-3600), "S"), run("n", "success", now.addSecs(-3600)),
             run("s-old", "success", now.addDays(-10), "S")};
  in.approvals = {approval("1", iso(now.addSecs(-7200)), "A"), approval("2", "hier", "B")};
  in.escalations = {escalation("e1", "B", now.addSecs(-60))};
  CostReport costs;
  costs.month = "2025-03";
  // The rows add up to 75, so a month figure of 100 can only come from this total.
  costs.total.estEUR = 100;
  const auto row = [](QString id, double eur, std::optional<QString> family, double hours = 0) {
    ProjectCost c;
    c.projectID = id;
    c.name = QStringLiteral("Projet ") + id;
    c.estEUR = eur;
    c.hours = hours;
    c.family = family;
    return c;
  };
  costs.projects = {row("A", 30, "wesk", 2), row("B", 20, "zarni"), row("S", 12, "wesk"),
                    row("X", 8, std::nullopt, 5), row("C", 5, "creation"), row("Z", 0, "zarni", 1)};
  costs.families = QList<ProjectCost>{row("", 30, "wesk"), row("", 20, "zarni")};
  costs.families->first().name = "Wesk";
  (*costs.families)[1].name = "Zarni";
  in.costs = costs;
  in.timings = {{"A", Timing::human, 3'600'000, now.addSecs(-60)},
                {std::nullopt, Timing::human, 3'600'000, now.addSecs(-60)}};
  // A and A2 share one product and one date, which must count once: two dates for wesk plus one
  // for zarni make 3.
  in.releases = {{"A", {now.addDays(-1), now.addDays(-2)}}, {"A2", {now.addDays(-1)}},
                 {"B", {now.addDays(-3)}}};
  Render render;
  render.id = "r";
  render.projectID = "B";
  in.renders = QList<Render>{render};
  return in;
}
}  // namespace

TEST(DashboardCompute, TheFamilyScopesOnlyItsFigures) {
  const QDateTime now = paris(2025, 3, 16, 12);  // halfway through March, near enough
  const DashboardInput in = studio(now);
  const Dashboard all = compute(in, now);
  const Dashboard wesk = compute(in, now, QStringLiteral("wesk"));

  const struct {
    const char* figure;
    double all, wesk;
  } figures[] = {
      {"runs7d", all.runs7d.value, wesk.runs7d.value},
      {"failed24h", all.failed24h.value, wesk.failed24h.value},
      {"activeProjects", double(all.activeProjects), double(wesk.activeProjects)},
      {"approvalsWaiting", double(all.approvalsWaiting), double(wesk.approvalsWaiting)},
      {"escalationsWaiting", double(all.escalationsWaiting), double(wesk.escalationsWaiting)},
      {"eurMonth", all.eurMonth.value, wesk.eurMonth.value},
      {"humanHours", all.humanHours.value, wesk.humanHours.value},
      {"releasesMonth", all.releasesMonth.value, wesk.releasesMonth.value},
      {"sandboxRuns7d", double(all.sandboxRuns7d), double(wesk.sandboxRuns7d)},
      {"sandboxProjects", double(all.sandboxProjects), double(wesk.sandboxProjects)},
      {"sandboxEUR", all.sandboxEUR, wesk.sandboxEUR},
  };
  // Rows pair up with the figures above by position, overall first and then wesk. The loop runs
  // over the figures, so a figure added there needs its row here, or the read goes past the end.
  const double expected[][2] = {{4, 1}, {1, 0}, {2, 1}, {2, 1}, {1, 0}, {100, 30},
                                // A and A2 publish one product: its date counts once
                                {2, 1}, {3, 2}, {1, 1}, {1, 1}, {12, 12}};
  for (std::size_t i = 0; i < std::size(figures); ++i) {
    SCOPED_TRACE(figures[i].figure);
    EXPECT_EQ(figures[i].all, expected[i][0]);
    EXPECT_EQ(figures[i].wesk, expected[i][1]);
  }
  // The split by family is the same under both scopes. S goes to the sandbox line and not to wesk,
  // and X, which has no family, makes up the 8 of "autres".
  const QList<Ranked> families = {{"bac-a-sable", "Bac à sable", 12}, {"wesk", "Wesk", 30},
                                  {"zarni", "Zarni", 20}, {"autres", "autres", 8}};
  EXPECT_EQ(all.eurPerFamily, families);
  EXPECT_EQ(wesk.eurPerFamily, families);
  EXPECT_EQ(all.topByEUR.size(), 5);
  EXPECT_EQ(all.topByEUR.first(), (Ranked{"A", "Projet A", 30}));
  EXPECT_EQ(wesk.topByEUR, (QList<Ranked>{{"A", "Projet A", 30}}));
  // B, S and C have no hours and are left out of the ranking.
  EXPECT_EQ(all.topByHours,
            (QList<Ranked>{{"X", "Projet X", 5}, {"A", "Projet A", 2}, {"Z", "Projet Z", 1}}));
  // The other approval has the unreadable date "hier": it counts as waiting but cannot be the
  // oldest.
  EXPECT_EQ(all.oldestApproval, now.addSecs(-7200));
  // The spending is divided by the elapsed share of the month. March 2025 lasts 743 hours because
  // of the clock change, and 372 have passed, so 100 projects to about 199.7.
  EXPECT_NEAR(all.eurProjection, 100 / ((now.toSecsSinceEpoch() - paris(2025, 3, 1).toSecsSinceEpoch()) /
                                        double(31 * 86400 - 3600)), 1e-9);
  // Renders ignore the family: the one of B shows under wesk too, with its project name looked up.
  ASSERT_EQ(wesk.renders.size(), 1);
  EXPECT_EQ(wesk.renders[0].projectName, "Projet B");
  EXPECT_EQ(all.blockers.size(), 1);  // B's escalation
  EXPECT_TRUE(wesk.blockers.isEmpty());
}

TEST(DashboardCompute, ReleasesOfTheMonthIncludeItsFirstInstant) {
  const QDateTime now = paris(2025, 4, 10, 12);
  DashboardInput in;
  in.projects = {project("A", {}, "wesk")};
  in.releases = {{"A", {paris(2025, 4, 1), paris(2025, 4, 1).addSecs(-1), paris(2025, 3, 1),
                        paris(2025, 2, 28), now, now.addSecs(1)}}};
  // This month takes 1 April at 00:00 and the release at now itself, but not the one a second
  // later. The earlier figure covers the whole of March, from its first instant to its last
  // second, and leaves out 28 February.
  EXPECT_EQ(compute(in, now).releasesMonth, (Trend{2, 2}));
}

TEST(DashboardCompute, BlockersInterleaveByDate) {
  const QDateTime now = paris(2025, 3, 20, 12);
  DashboardInput in;
  Project stalled = project("P"), fresh = project("Q"), escalatedOld = project("E"),
          paused = project("R");
  stalled.status = fresh.status = escalatedOld.status = "active";
  paused.status = "paused";
  // One second beyond seven days makes an active project stalled; the one at exactly seven days is
  // not, and a paused project is not either, however old.
  stalled.updatedAt = iso(now.addSecs(-604'801));
  fresh.updatedAt = iso(now.addSecs(-604'800));  // exactly seven days: not stalled
  escalatedOld.updatedAt = iso(now.addDays(-30));
  paused.updatedAt = iso(now.addDays(-30));
  in.projects = {stalled, fresh, escalatedOld, paused};
  // The three escalations of E merge into one blocker, dated by the oldest. E is also idle for
  // thirty days, but the escalation takes the place of a second, stalled entry.
  in.escalations = {escalation("e2", "E", now.addDays(-3), {}, "intro\n# Choisir la base \n"),
                    escalation("e1", "E", now.addDays(-5), {}, "pas de titre"),
                    escalation("e3", "F", now.addDays(-9), QStringLiteral("Forge")),
                    escalation("e4", "E", now.addDays(-5))};
  ScheduledTask failing, off, neverRun;
  // A failing task blocks from the date of its last run. The same task switched off counts as
  // paused and does not block, and a task that has not run yet counts as fine.
  failing.id = "t1";
  failing.name = "Sauvegarde";
  failing.lastRun = ScheduledTask::LastRun{std::nullopt, "timeout", now.addDays(-6)};
  off = failing;
  off.id = "t2";
  off.active = false;
  neverRun.id = "t3";
  in.tasks = {failing, off, neverRun};
  // An approval blocks once it has waited more than a day: 86,401 seconds do, 86,400 do not. The
  // third date is not in a form that can be read, so it counts as waiting without blocking.
  in.approvals = {approval("late", iso(now.addSecs(-86'401))), approval("ontime", iso(now.addSecs(-86'400))),
                  approval("unread", "2025-03-01 10:00:00")};

  const Dashboard d = compute(in, now);
  QStringList ids, titles;
  for (const Blocker& b : d.blockers) ids << b.id, titles << b.title;
  // Oldest first, whatever the kind: nine, seven, six, five days and then one day ago.
  EXPECT_EQ(ids, (QStringList{"e:e3", "p:P", "t:t1", "e:e1", "a:late"}));
  EXPECT_EQ(titles, (QStringList{"Forge", "Projet P", "Sauvegarde", "Escalade (3 escalades)",
                                 "Approuver late"}));
  EXPECT_EQ(d.blockers[3].target, Blocker::Target(Blocker::Project{"E"}));
  EXPECT_EQ(d.blockers[3].date, now.addDays(-5));
  EXPECT_EQ(d.blockers[2].target, Blocker::Target(Blocker::Automations{}));
  EXPECT_EQ(d.blockers[4].target, Blocker::Target(Blocker::Today{}));
  EXPECT_EQ(d.approvalsWaiting, 3);
  EXPECT_EQ((std::tuple{d.automationsOK, d.automationsFailing, d.automationsPaused}),
            (std::tuple{1, 1, 1}));

  // With a single escalation the title is the first heading of its document, trimmed. Above, the
  // document of e1 had no heading, hence the general word and the count.
  in.escalations = {escalation("e2", "E", now.addDays(-3), {}, "intro\n# Choisir la base \n")};
  const Dashboard one = compute(in, now);
  ASSERT_EQ(one.blockers[2].id, "e:e2");
  EXPECT_EQ(one.blockers[2].title, "Choisir la base");
}

TEST(DashboardCompute, ReportsToHandleBugsAndFlaws) {
  const QDateTime now = paris(2025, 3, 20, 12);
  DashboardInput in;
  // Bugs 1, 2, 3, 6 and 7 are open; the resolved one and the idea do not count. Of these, 2, 3 and
  // 7 are critical or high.
  in.bugs = QList<Bug>{bug("1", "new", "low", now.addDays(-1)),
                       bug("2", "in_progress", "critical", now.addDays(-3)),
                       bug("3", "new", "critical", now.addDays(-2)),
                       bug("4", "resolved", "critical"),
                       bug("5", "new", "high", now, true),  // an idea
                       bug("6", "new", "medium"),
                       bug("7", "new", "high", now)};
  CommunityTopic topic;
  topic.id = 9;
  topic.type = "idee";
  topic.status = "closed";
  in.ideas = QList<CommunityTopic>{topic};
  // A report already taken leaves the list to handle but stays in the count of open bugs.
  in.taken = {"qim:bug/7"};
  const Dashboard d = compute(in, now);
  EXPECT_EQ(d.openBugs, 5);
  EXPECT_EQ(d.severeBugs, 3);
  QStringList refs;
  for (const Report& r : d.toHandle) refs << r.ref.tag();
  // Gravity comes first, then the newest: bug 3 is a day younger than bug 2. The idea ranks with
  // its own gravity, and the topic falls between medium and low.
  EXPECT_EQ(refs, (QStringList{"qim:bug/3", "qim:bug/2", "qim:bug/5", "qim:bug/6", "qim:topic/9",
                               "qim:bug/1"}));

  // Without a bug list the count is unknown rather than 0, and the topic alone remains to handle.
  in.bugs.reset();
  const Dashboard noHub = compute(in, now);
  EXPECT_EQ(noHub.openBugs, std::nullopt);
  EXPECT_EQ(noHub.toHandle.size(), 1);
}
