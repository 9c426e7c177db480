// How the dashboard's pure step grows with the runs: the medians of Dashboard::compute, of its
// sentences and of the morning digest over one deterministic studio (200 projects with
// sub-projects and a sandbox, costs, 5,000 timings, tasks, bugs, security alerts, roadmap cards
// and feed dates) with 10,000 and then 20,000 runs, and the ratio of the two.
#include "core/dashboard/Dashboard.h"
#include "core/dashboard/Morning.h"
#include "support/Bench.h"

#include <QTimeZone>

#include <cstdio>

using namespace veldin;

namespace {

// A fixed instant in UTC: the dates below are offsets from it and it is also passed to compute, so
// the data and the result do not depend on the day the bench is run.
const QDateTime now = QDateTime(QDate(2026, 3, 18), QTime(9, 30), QTimeZone::utc());

QString iso(const QDateTime& d) { return d.toString(Qt::ISODateWithMs); }

// Only the list of runs follows runCount; the other lists keep their size. What changes between
// studio(10000) and studio(20000) is therefore the runs alone, and every value comes from the
// index, with no random source.
DashboardInput studio(int runCount) {
  DashboardInput in;
  const QStringList families = {"wesk", "zarni", "tobrin", "dorvik", "creation"};
  for (int i = 0; i < 200; ++i) {
    Project p;
    p.id = QStringLiteral("proj-%1").arg(i);
    p.name = QStringLiteral("Projet %1").arg(i);
    p.status = i % 3 ? QStringLiteral("active") : QStringLiteral("paused");
    // Multiplying by 7 before the modulus scatters the ages between 0 and 399 hours, so the list
    // is not sorted by update: proj-57 is 399 hours old, proj-58 is 6.
    p.updatedAt = iso(now.addSecs(-3600LL * (i * 7 % 400)));
    // This test comes before the sandbox one, so proj-199 becomes a sub-project of the sandbox
    // project proj-198. Sub-projects get neither a family nor a product of their own.
    if (i % 10 == 9) {
      // A sub-project of the project before it.
      p.parentID = QStringLiteral("proj-%1").arg(i - 1);
    } else if (i >= 190) {
      // The sandbox: no hub link anywhere in these trees.
    } else {
      p.family = families[i % families.size()];
      // The modulus makes projects share products: proj-0, proj-60, proj-120 and proj-180 all
      // carry product-0.
      p.hubProduct = QStringLiteral("product-%1").arg(i % 60);  // some products have two projects
    }
    in.projects.append(p);
  }
  for (int i = 0; i < runCount; ++i) {
    Run r;
    r.runID = QStringLiteral("run-%1").arg(i);
    r.taskID = QStringLiteral("task-%1").arg(i % 40);
    // Failure is tested first, so a run divisible by both 11 and 17, such as run-187, is a failure
    // and not a running one.
    r.status = i % 11 == 0 ? QStringLiteral("failure")
               : i % 17 == 0 ? QStringLiteral("running")
                             : QStringLiteral("success");
    // The runs go back from now over 14 days (1,209,600 s) whatever their number: one about every
    // 121 s for 10,000, every 60 s for 20,000. Doubling thus makes the same period denser instead
    // of longer. The 64-bit product matters, since 19,999 × 1,209,600 does not fit in 32 bits.
    r.startedAt = now.addSecs(-qint64(i) * 1'209'600 / runCount);
    // One run in 23 keeps no project, to cover runs that belong to none.
    if (i % 23) r.projectID = QStringLiteral("proj-%1").arg(i % 200);
    r.durationMs = 1000 + i % 90'000;
    r.costUSD = 0.01 * (i % 300);
    in.runs.append(r);
  }
  // One timing every ten minutes reaches back almost 35 days, into the month before.
  for (int i = 0; i < 5000; ++i)
    in.timings.append({QStringLiteral("proj-%1").arg(i % 200), i % 2 ? Timing::human : "agent",
                       600'000, now.addSecs(-qint64(i) * 600)});
  for (int i = 0; i < 40; ++i) {
    ScheduledTask t;
    t.id = QStringLiteral("task-%1").arg(i);
    t.name = QStringLiteral("Automatisme %1").arg(i);
    // Every fourth task has no last run. Among the others, multiples of 5 end in a timeout: task-5
    // does, while task-20 has no last run at all.
    if (i % 4) t.lastRun = ScheduledTask::LastRun{std::nullopt, i % 5 ? "success" : "timeout",
                                                  now.addSecs(-3600 * i)};
    if (i % 9 == 0) t.active = false;
    in.tasks.append(t);
  }
  for (int i = 0; i < 30; ++i) {
    Approval a;
    a.id = QStringLiteral("ap-%1").arg(i);
    a.title = QStringLiteral("Approuver %1").arg(i);
    a.createdAt = iso(now.addSecs(-7200LL * i));
    a.projectID = QStringLiteral("proj-%1").arg(i * 3);
    in.approvals.append(a);
    Escalation e;
    e.id = QStringLiteral("es-%1").arg(i);
    // The modulus piles 30 escalations onto 12 projects, two or three for each.
    e.projectID = QStringLiteral("proj-%1").arg(i % 12);
    e.createdAt = now.addSecs(-5400LL * i);
    e.document = QStringLiteral("# Question %1\n").arg(i);
    in.escalations.append(e);
  }
  CostReport costs;
  costs.month = "2026-03";
  for (int i = 0; i < 200; ++i) {
    ProjectCost c;
    c.projectID = in.projects[i].id;
    c.name = in.projects[i].name;
    c.estEUR = (i * 37) % 120;
    c.hours = (i * 13) % 40;
    c.family = in.projects[i].family;
    costs.total.estEUR += c.estEUR;
    costs.projects.append(c);
  }
  // The list has to be assigned before the loop below, which appends to it through the arrow.
  costs.families = QList<ProjectCost>();
  for (const QString& f : families) {
    ProjectCost c;
    c.family = f;
    c.name = f.toUpper();
    c.estEUR = 500;
    costs.families->append(c);
  }
  in.costs = costs;
  in.lastMonthCosts = costs;
  // Budgets go to every third project from proj-0 to proj-177, some above the cost and some below:
  // proj-3 costs 111 for a budget of 41, proj-0 costs 0 for 40. The key's prefix tells a project's
  // budget from a family's.
  for (int i = 0; i < 60; ++i) in.budgets.insert(QStringLiteral("project:proj-%1").arg(i * 3), 40 + i);
  in.budgets.insert("family:wesk", 300);
  for (int i = 0; i < 190; ++i) {
    if (!in.projects[i].hubProduct) continue;
    QList<QDateTime> dates;
    // Twenty dates five days apart, newest first, shifted by up to four days: proj-7 gets 2, 7, 12
    // and so on up to 97 days ago.
    for (int k = 0; k < 20; ++k) dates.append(now.addDays(-(k * 5 + i % 5)));
    in.releases.insert(in.projects[i].id, dates);
  }
  QList<Bug> bugs;
  for (int i = 0; i < 300; ++i) {
    Bug b;
    b.id = QString::number(i);
    b.title = QStringLiteral("Bug %1").arg(i);
    b.status = i % 4 ? QStringLiteral("new") : QStringLiteral("resolved");
    // Gravity and status share the same modulus, so the resolved bugs are the low ones and the new
    // ones are medium, high or critical.
    b.gravity = QStringList{"low", "medium", "high", "critical"}[i % 4];
    b.isIdea = i % 7 == 0;
    b.created = now.addSecs(-3600LL * i);
    bugs.append(b);
  }
  in.bugs = bugs;
  in.ideas = QList<CommunityTopic>();
  // These keys have the form of the cards' first field below; the multiples of 3 up to 27 appear
  // in both.
  for (int i = 0; i < 40; i += 3) in.taken.insert(QStringLiteral("qim:bug/%1").arg(i));
  QList<KestromAlert> alerts;
  for (int i = 0; i < 50; ++i) {
    KestromFinding f;
    f.host = "host";
    f.name = QStringLiteral("pkg-%1").arg(i);
    f.severity = i % 5 ? "high" : "critical";
    f.kev = i % 11 == 0;
    alerts.append({{f}, now, i % 3 ? std::nullopt : std::optional<QString>("vu")});
  }
  in.security = alerts;
  for (int i = 0; i < 30; ++i)
    in.cards.append({QStringLiteral("qim:bug/%1").arg(i), QStringLiteral("mars 26 · Carte %1").arg(i),
                     QStringLiteral("product-%1").arg(i), std::nullopt, "mars 26"});
  return in;
}

}  // namespace

int main() {
  bench::steadyAllocator();
  const Calendar calendar = Calendar::paris();
  bench::title("Dashboard: compute, sentences and the morning digest");
  double medians[2] = {};
  int slot = 0;
  for (const int count : {10000, 20000}) {
    // Built outside the timed lambdas, so that making the data does not count.
    const DashboardInput input = studio(count);
    const double compute = bench::medianMs(21, [&] {
      bench::keep(Dashboard::compute(input, std::nullopt, now, calendar));
    });
    const double family = bench::medianMs(21, [&] {
      bench::keep(Dashboard::compute(input, QStringLiteral("wesk"), now, calendar));
    });
    // Computed once beforehand, so that the next figure holds the sentences without the compute
    // step.
    const Dashboard d = Dashboard::compute(input, std::nullopt, now, calendar);
    const double sentences = bench::medianMs(21, [&] {
      bench::keep(d.headline());
      bench::keep(d.approvalsLine());
      bench::keep(d.needsAttention());
    });
    const double morning = bench::medianMs(21, [&] {
      bench::keep(Morning::compute(input, std::nullopt, now, calendar).summary());
    });
    const std::string n = std::to_string(count) + " runs";
    bench::row("compute, all products, " + n, compute);
    bench::row("compute, one family, " + n, family);
    bench::row("sentences, " + n, sentences);
    bench::row("morning digest, " + n, morning);
    // The one-family figure is left out of the sum. Slot 0 must be the 10,000 runs and slot 1 the
    // 20,000, as the ratio at the end divides the second by the first.
    medians[slot++] = compute + sentences + morning;
    bench::row("together, " + n, compute + sentences + morning);
  }
  // Work proportional to the runs would give about 2, and work in their square about 4; the fixed
  // part of the studio pulls the ratio towards 1.
  bench::ratio("20,000 runs against 10,000", medians[1] / medians[0]);
  return 0;
}
