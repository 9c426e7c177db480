/*
 * Computes the dashboard's figures from one input snapshot, then words them as short sentences.
 * compute() first indexes the projects, settles which ones are in the family's view and derives
 * its time bounds from `now`; the later sections all lean on that preparation. Blockers come after
 * the project, approval and escalation lists because they are built from them. Some figures, such
 * as automations, sandbox and budgets, ignore the family on purpose of their input and cover the
 * whole snapshot. headline(), approvalsLine() and needsAttention() read the finished fields alone,
 * so they make sense after compute() has filled them.
 */
#include "core/dashboard/Dashboard.h"

#include "core/base/Text.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace veldin {

namespace {

// Read in both directions, by rawValue() and fromRaw(), so each text has to stay unique.
const RawText<Blocker::Kind> kindTexts[] = {
    {Blocker::Kind::blocked, "Bloqué"},
    {Blocker::Kind::stalled, "À l’arrêt"},
    {Blocker::Kind::cron, "Automatisme en échec"},
    {Blocker::Kind::approval, "Approbation en retard"},
};

// Durations here are in milliseconds, the unit of ms(); the two thresholds declared in Dashboard
// are in seconds and need a conversion before comparing.
constexpr qint64 second = 1000;
constexpr qint64 day = 86'400 * second;
constexpr qint64 week = 7 * day;

const QString active = QStringLiteral("active");
const QString success = QStringLiteral("success");

qint64 ms(const QDateTime& d) { return d.toMSecsSinceEpoch(); }

// A half-open window [from, to) of instants in milliseconds.
struct Window {
  qint64 from, to;
  bool holds(qint64 t) const { return from <= t && t < to; }
};

// A run of the view, its start read once.
struct SeenRun {
  qint64 at;
  // Points into the input's run list, which has to outlive this record.
  const Run* run;
  bool failed;
};

// The euros of one report in the family's view.
double eur(const std::optional<CostReport>& report, const std::optional<QString>& family,
           const QSet<QString>& sandbox) {
  if (!report) return 0;
  // Without a family the report's own total is taken as it stands, with no sandbox filter; with
  // one, the sum is rebuilt from the project rows.
  if (!family) return report->total.estEUR;
  double sum = 0;
  for (const ProjectCost& row : report->projects)
    if (row.family == family && !sandbox.contains(row.projectID)) sum += row.estEUR;
  return sum;
}

// The member pointer selects the figure to rank by, so one function serves both euros and hours.
// Rows at zero are dropped before the cut to five, and ties keep the report's order.
QList<Ranked> top(const QList<const ProjectCost*>& rows, double ProjectCost::*field) {
  QList<const ProjectCost*> kept;
  for (const ProjectCost* r : rows)
    if (r->*field > 0) kept.append(r);
  std::stable_sort(kept.begin(), kept.end(), [&](const ProjectCost* a, const ProjectCost* b) {
    return a->*field > b->*field;
  });
  QList<Ranked> out;
  for (const ProjectCost* r : kept.mid(0, 5)) out.append({r->projectID, r->name, r->*field});
  return out;
}

QList<Ranked> perFamily(const CostReport& report, const QSet<QString>& sandbox) {
  QHash<QString, QString> names;
  if (report.families)
    for (const ProjectCost& row : *report.families) {
      const QString key = row.family.value_or(QString());
      if (!names.contains(key)) names.insert(key, row.name);
    }
  double sandboxEUR = 0;
  QList<Ranked> groups;
  // Maps a family to its index in `groups`. An index stays valid when the list grows, where a
  // pointer to a row might not.
  QHash<QString, qsizetype> at;
  for (const ProjectCost& row : report.projects) {
    // Tested before the family, so a sandbox project's cost goes to the sandbox row and is not
    // counted a second time under its family.
    if (sandbox.contains(row.projectID)) {
      sandboxEUR += row.estEUR;
      continue;
    }
    const QString key = row.family.value_or(QStringLiteral("autres"));
    if (key == QLatin1String("creation")) continue;
    auto it = at.constFind(key);
    if (it == at.cend()) {
      // The name comes from the report's family row if there is one, then from the first project
      // row met for that family, then from the key itself.
      const QString name = names.contains(key) ? names.value(key) : row.familyName.value_or(key);
      it = at.insert(key, groups.size());
      groups.append({key, name, 0});
    }
    groups[*it].value += row.estEUR;
  }
  QList<Ranked> rows{{QStringLiteral("bac-a-sable"), QStringLiteral("Bac à sable"), sandboxEUR}};
  rows += groups;
  // Also removes the sandbox row, added unconditionally above, when nothing was spent there.
  rows.removeIf([](const Ranked& r) { return !(r.value > 0); });
  std::stable_sort(rows.begin(), rows.end(), [](const Ranked& a, const Ranked& b) {
    const bool aSandbox = a.id == QLatin1String("bac-a-sable");
    const bool bSandbox = b.id == QLatin1String("bac-a-sable");
    // The sandbox row leads whatever its amount: sandbox 5, A 40 and B 90 come out as sandbox, B,
    // A.
    if (aSandbox != bSandbox) return aSandbox;
    return a.value > b.value;
  });
  return rows;
}

}  // namespace

QString rawValue(Blocker::Kind kind) { return rawText(kindTexts, kind); }

template <>
std::optional<Blocker::Kind> fromRaw<Blocker::Kind>(const QString& text) {
  return fromRawText(kindTexts, text);
}

// The global qualifier is needed: inside this namespace the local qHash overloads hide Qt's
// version for int.
size_t qHash(Blocker::Kind kind, size_t seed) { return ::qHash(int(kind), seed); }

Dashboard Dashboard::compute(const DashboardInput& input, const std::optional<QString>& family,
                             const QDateTime& now, const Calendar& calendar) {
  Dashboard d;
  Calendar cal = calendar;
  // Weeks start on Monday here whatever the caller's calendar says; the change is made on a copy.
  cal.firstWeekday = Qt::Monday;

  // --- Preparation ------------------------------------------------------------------------
  const QSet<QString> sandbox = Products::sandboxIDs(input.projects);
  // Holds pointers into input.projects, and the first project wins when an identifier appears
  // twice.
  QHash<QString, const Project*> byID;
  byID.reserve(input.projects.size());
  for (const Project& p : input.projects)
    if (!byID.contains(p.id)) byID.insert(p.id, &p);
  // The identifiers that pass the family test, found once; a sandbox project is in no family.
  QSet<QString> inFamily;
  if (family)
    for (auto it = byID.cbegin(); it != byID.cend(); ++it)
      if (!sandbox.contains(it.key()) && it.value()->family == family) inFamily.insert(it.key());
  // Without a family everything passes, including items with no project. With one, an item without
  // a project, or naming an unknown or sandbox project, is left out.
  const auto inView = [&](const std::optional<QString>& id) {
    return !family || (id && inFamily.contains(*id));
  };

  const qint64 t = ms(now);
  const qint64 today = ms(cal.startOfDay(now));
  const qint64 weekStart = ms(cal.startOfWeek(now));
  const QDateTime monthStart = cal.startOfMonth(now);
  const QDate firstOfMonth = cal.date(monthStart);
  const qint64 m0 = ms(monthStart);
  const qint64 m1 = ms(cal.startOfDay(firstOfMonth.addMonths(1)));
  // One second before the month starts lies in the previous month, whatever its length: from 1
  // March this lands in February, and startOfMonth gives 1 February.
  const qint64 previousMonth = ms(cal.startOfMonth(monthStart.addMSecs(-second)));

  QList<SeenRun> runs;
  runs.reserve(input.runs.size());
  for (const Run& r : input.runs)
    if (inView(r.projectID)) runs.append({ms(r.startedAt), &r, isFailureStatus(r.status)});

  QList<const Approval*> approvals;
  for (const Approval& a : input.approvals)
    if (inView(a.projectID)) approvals.append(&a);
  QList<const Escalation*> escalations;
  for (const Escalation& e : input.escalations)
    if (inView(e.projectID)) escalations.append(&e);

  // --- Runs -------------------------------------------------------------------------------
  const Window todayW{today, t}, todayBefore{today - week, t - week};
  // Each earlier window is the current one moved back seven days, so a part-finished week is
  // compared with the same stretch of the week before: on a Wednesday at noon, Monday to Wednesday
  // noon in both. Sharing a bound, as last7 and before7 do, counts no run twice because the end is
  // excluded.
  const Window last7{t - week, t}, before7{t - 2 * week, t - week};
  const Window last24{t - day, t}, before24{t - week - day, t - week};
  const Window thisWeek{weekStart, t}, lastWeek{weekStart - week, t - week};
  int ok7 = 0, ko7 = 0, okBefore = 0, koBefore = 0;
  double agentNow = 0, agentBefore = 0;
  for (const SeenRun& r : runs) {
    const bool ok = r.run->status == success;
    if (todayW.holds(r.at)) d.runsToday.value += 1;
    if (todayBefore.holds(r.at)) d.runsToday.previous += 1;
    if (last7.holds(r.at)) {
      d.runs7d.value += 1;
      ok7 += ok;
      ko7 += r.failed;
    }
    if (before7.holds(r.at)) {
      d.runs7d.previous += 1;
      okBefore += ok;
      koBefore += r.failed;
    }
    if (r.failed && last24.holds(r.at)) d.failed24h.value += 1;
    if (r.failed && before24.holds(r.at)) d.failed24h.previous += 1;
    if (r.run->inProgress()) ++d.runningNow;
    // A run's whole duration goes to the window holding its start, even if it ran past the end; a
    // missing duration counts as zero.
    const double hours = double(r.run->durationMs.value_or(0)) / 3'600'000.0;
    if (thisWeek.holds(r.at)) agentNow += hours;
    if (lastWeek.holds(r.at)) agentBefore += hours;
  }
  // Runs that neither succeeded nor failed stay out of the rate: 18 successes, 2 failures and 5
  // others give 0.9, while runs7d shows 25. With no outcome at all the rate stays empty rather
  // than 0.
  if (ok7 + ko7 > 0) d.successRate = double(ok7) / double(ok7 + ko7);
  if (okBefore + koBefore > 0) d.previousSuccessRate = double(okBefore) / double(okBefore + koBefore);
  d.agentHours = {agentNow, agentBefore};

  // The 14 bars, each day from its own first instant (days are not all 24 hours long).
  std::array<qint64, 15> bounds;
  const QDate todayDate = cal.date(now);
  // Fifteen bounds close fourteen bars: index 0 is 13 days ago, 13 is today and 14 is tomorrow,
  // the end of today's bar.
  for (int i = 0; i < 15; ++i) bounds[std::size_t(i)] = ms(cal.startOfDay(todayDate.addDays(i - 13)));
  std::array<DayRuns, 14> bars;
  for (int i = 0; i < 14; ++i) bars[std::size_t(i)].day = cal.startOfDay(todayDate.addDays(i - 13));
  for (const SeenRun& r : runs) {
    // This check keeps the slot below within 0 to 13.
    if (r.at < bounds.front() || r.at >= bounds.back()) continue;
    // upper_bound finds the first bound after the run, so the bar is the one before it. A run from
    // yesterday morning finds index 13 and lands in bar 12; one at exactly midnight today finds 14
    // and lands in bar 13.
    const auto slot = std::size_t(std::upper_bound(bounds.begin(), bounds.end(), r.at) -
                                  bounds.begin() - 1);
    if (r.run->status == success) ++bars[slot].success;
    if (r.failed) ++bars[slot].failed;
  }
  d.runsPerDay = QList<DayRuns>(bars.begin(), bars.end());

  // --- Projects, approvals, escalations, renders -------------------------------------------
  QList<const Project*> projects;
  for (const Project& p : input.projects)
    if (!p.isCreative() && inView(p.id)) projects.append(&p);
  for (const Project* p : projects)
    if (p->status == active) ++d.activeProjects;

  d.approvalsWaiting = int(approvals.size());
  // An approval whose date can't be parsed still counts as waiting, but can't become the oldest.
  for (const Approval* a : approvals)
    if (const auto c = PeskDate::parse(a->createdAt))
      if (!d.oldestApproval || *c < *d.oldestApproval) d.oldestApproval = c;
  d.escalationsWaiting = int(escalations.size());

  if (input.renders)
    for (Render r : *input.renders) {
      // The name is always set again from the project list, and cleared when the project is
      // unknown. The loop works on copies, so the input is untouched.
      const Project* p = r.projectID ? byID.value(*r.projectID) : nullptr;
      r.projectName = p ? std::optional<QString>(p->name) : std::nullopt;
      d.renders.append(std::move(r));
    }

  // --- Euros and hours ---------------------------------------------------------------------
  d.eurMonth = {eur(input.costs, family, sandbox), eur(input.lastMonthCosts, family, sandbox)};
  // A straight-line projection: 200 € after 10 days of a 30-day month gives 600 €. At the very
  // first instant of the month nothing has elapsed, and the guard avoids dividing by zero.
  const double elapsed = m1 > m0 ? double(t - m0) / double(m1 - m0) : 0;
  d.eurProjection = elapsed > 0 ? d.eurMonth.value / elapsed : 0;

  double humanNow = 0, humanBefore = 0;
  for (const Timing& timing : input.timings) {
    if (timing.kind != Timing::human || !inView(timing.projectID)) continue;
    const qint64 at = ms(timing.startedAt);
    if (thisWeek.holds(at)) humanNow += double(timing.ms) / 3'600'000.0;
    if (lastWeek.holds(at)) humanBefore += double(timing.ms) / 3'600'000.0;
  }
  d.humanHours = {humanNow, humanBefore};

  // --- Releases: a product's date counts once, however many projects name the product -----
  QSet<QPair<QString, qint64>> released;
  for (auto it = input.releases.cbegin(); it != input.releases.cend(); ++it) {
    if (!inView(it.key())) continue;
    const Project* p = byID.value(it.key());
    // A project without a hub product gets a key of its own, so its dates are not merged with
    // another project's.
    const QString product = p && p->hubProduct ? *p->hubProduct : QStringLiteral("project:") + it.key();
    for (const QDateTime& date : it.value()) {
      const qint64 at = ms(date);
      if (released.contains({product, at})) continue;
      released.insert({product, at});
      // Unlike the run windows, this one includes `now` itself. The earlier figure covers the
      // whole previous month, not just the same number of days.
      if (m0 <= at && at <= t) d.releasesMonth.value += 1;
      if (previousMonth <= at && at < m0) d.releasesMonth.previous += 1;
    }
  }

  // --- Automations -------------------------------------------------------------------------
  for (const ScheduledTask& task : input.tasks) {
    // Paused is tested first, so a paused task whose last run failed is not counted as failing;
    // the blockers below leave it out too. A task that has never run counts as OK.
    if (task.active == false)
      ++d.automationsPaused;
    else if (task.lastRun && task.lastRun->failed())
      ++d.automationsFailing;
    else
      ++d.automationsOK;
  }

  // --- Sandbox -----------------------------------------------------------------------------
  for (const Project& p : input.projects)
    if (sandbox.contains(p.id) && !p.isCreative()) ++d.sandboxProjects;
  // Reads the unfiltered runs, since a family's view has no sandbox projects and would always give
  // zero.
  for (const Run& r : input.runs)
    if (r.projectID && sandbox.contains(*r.projectID) && ms(r.startedAt) >= t - week)
      ++d.sandboxRuns7d;
  if (input.costs) {
    QList<const ProjectCost*> source;
    for (const ProjectCost& row : input.costs->projects) {
      const bool inSandbox = sandbox.contains(row.projectID);
      if (inSandbox) d.sandboxEUR += row.estEUR;
      // With no family chosen, sandbox rows compete in the top lists too; with one, they are
      // excluded.
      if (!family || (!inSandbox && row.family == family)) source.append(&row);
    }
    // Covers every family in the report even when the view is limited to one.
    d.eurPerFamily = perFamily(*input.costs, sandbox);
    d.topByEUR = top(source, &ProjectCost::estEUR);
    d.topByHours = top(source, &ProjectCost::hours);
  }

  // --- Blockers ----------------------------------------------------------------------------
  QList<QString> groupOrder;
  QHash<QString, QList<const Escalation*>> groups;
  QSet<QString> escalated;
  for (const Escalation* e : escalations) {
    // Must come before the next line, whose operator[] creates the entry. The separate order list
    // is needed because QHash has no fixed iteration order.
    if (!groups.contains(e->projectID)) groupOrder.append(e->projectID);
    groups[e->projectID].append(e);
    escalated.insert(e->projectID);
  }
  for (const QString& projectID : groupOrder) {
    const auto& group = groups[projectID];
    const Escalation* oldest = group.first();
    for (const Escalation* e : group)
      if (e->createdAt < oldest->createdAt) oldest = e;
    // One line stands for all of a project's escalations, dated by the oldest. Three of them on
    // one project give its name followed by " (3 escalades)".
    QString title = oldest->projectName.value_or(oldest->title());
    if (group.size() >= 2)
      title += QStringLiteral(" (") + QString::number(group.size()) + QStringLiteral(" escalades)");
    d.blockers.append({QStringLiteral("e:") + oldest->id, Blocker::Kind::blocked, title,
                       oldest->createdAt, Blocker::Project{oldest->projectID}});
  }
  for (const Project* p : projects) {
    // An escalated project already has its blocked line, so it is not listed again as stalled.
    if (p->status != active || escalated.contains(p->id) || !p->updatedAt) continue;
    const auto updated = PeskDate::parse(*p->updatedAt);
    // Milliseconds are turned into seconds to match the threshold. Exactly seven days is not yet
    // stalled.
    if (updated && double(t - ms(*updated)) / 1000.0 > stalledAfter)
      d.blockers.append({QStringLiteral("p:") + p->id, Blocker::Kind::stalled, p->name, updated,
                         Blocker::Project{p->id}});
  }
  for (const ScheduledTask& task : input.tasks)
    if (task.active != false && task.lastRun && task.lastRun->failed())
      d.blockers.append({QStringLiteral("t:") + task.id, Blocker::Kind::cron, task.name,
                         task.lastRun->startedAt, Blocker::Automations{}});
  for (const Approval* a : approvals) {
    const auto created = PeskDate::parse(a->createdAt);
    if (created && double(t - ms(*created)) / 1000.0 > approvalLateAfter)
      d.blockers.append({QStringLiteral("a:") + a->id, Blocker::Kind::approval, a->title, created,
                         Blocker::Today{}});
  }
  std::stable_sort(d.blockers.begin(), d.blockers.end(), [](const Blocker& a, const Blocker& b) {
    // Undated blockers go last, and two undated ones compare as equal, which keeps the ordering
    // valid for the sort.
    if (!a.date || !b.date) return a.date.has_value() && !b.date.has_value();
    return *a.date < *b.date;
  });

  // --- Hub, forum, security ----------------------------------------------------------------
  if (input.bugs) {
    int open = 0;
    for (const Bug& bug : *input.bugs) {
      if (!bug.isOpen()) continue;
      // Open ideas are not counted as bugs, yet they still go on to the list of reports to handle.
      if (!bug.isIdea) {
        ++open;
        if (bug.isSevere()) ++d.severeBugs;
      }
      Report report(bug);
      // Filtered after the counts: a bug already handed to an agent leaves the list but remains in
      // openBugs and severeBugs.
      if (!input.taken.contains(report.ref.tag())) d.toHandle.append(std::move(report));
    }
    // Set just when the bugs were read, so a failed read stays empty and differs from zero open
    // bugs.
    d.openBugs = open;
  }
  if (input.ideas)
    for (const CommunityTopic& topic : *input.ideas) {
      Report report(topic);
      if (!input.taken.contains(report.ref.tag())) d.toHandle.append(std::move(report));
    }
  std::stable_sort(d.toHandle.begin(), d.toHandle.end(), &Report::attentionOrder);
  if (input.security)
    for (const KestromAlert& alert : *input.security)
      if (alert.urgent() && !alert.note) ++d.urgentFlaws;

  // --- Budgets and roadmap -----------------------------------------------------------------
  d.budgetAlerts = Costs::alerts(input.costs, input.budgets, Costs::tree(input.projects));
  if (!input.cards.isEmpty()) d.cycle = input.cards.first().cycle;
  // Built from the unfiltered escalations, because the cards are not limited to the family;
  // `escalated` above knows just those in view.
  QSet<QString> anyEscalated;
  for (const Escalation& e : input.escalations) anyEscalated.insert(e.projectID);
  d.cards = Roadmap::states(input.cards, input.projects, input.missions, input.releaseChecks,
                            anyEscalated);
  return d;
}

// --- Sentences -------------------------------------------------------------------------------

namespace {
QString counted(qint64 n, const char* one, const char* many) {
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}
}  // namespace

QString Dashboard::headline() const {
  int blocked = 0, cron = 0, ready = 0;
  for (const Blocker& b : blockers) {
    blocked += b.kind == Blocker::Kind::blocked;
    cron += b.kind == Blocker::Kind::cron;
  }
  for (const CardState& c : cards) ready += c.status == CardState::Status::ready;
  int bugs = 0, severe = 0, ideas = 0;
  for (const Report& r : toHandle) {
    if (r.isIdea()) {
      ++ideas;
    } else {
      ++bugs;
      if (r.isSevere()) ++severe;
    }
  }

  QStringList parts;
  // Zero counts add nothing, so the sentence names just what is waiting, in the order of the calls
  // below.
  const auto add = [&](qint64 n, const char* one, const char* many, QString suffix = {}) {
    if (n >= 1) parts.append(counted(n, one, many) + suffix);
  };
  add(approvalsWaiting, "approbation t’attend", "approbations t’attendent");
  add(qint64(failed24h.value), "échec à regarder", "échecs à regarder");
  add(blocked, "projet bloqué", "projets bloqués");
  add(cron, "automatisme en échec", "automatismes en échec");
  add(urgentFlaws, "faille urgente (Sécurité)", "failles urgentes (Sécurité)");
  // The severe count comes from the reports still to handle, not from severeBugs, so it can't
  // exceed the number before it: "3 bugs à traiter (1 grave)".
  add(bugs, "bug à traiter", "bugs à traiter",
      severe >= 1 ? QStringLiteral(" (") + counted(severe, "grave", "graves") + QLatin1Char(')')
                  : QString());
  add(ideas, "idée à traiter", "idées à traiter");
  add(ready, "carte prête à publier", "cartes prêtes à publier");

  if (parts.isEmpty()) {
    const qint64 n = qint64(runsToday.value);
    if (n < 1) return QStringLiteral("Rien ne t’attend aujourd’hui.");
    return QStringLiteral("Tout roule : ") + counted(n, "run", "runs") +
           QStringLiteral(" aujourd’hui, rien ne t’attend.");
  }
  QString body = Text::joinedList(parts);
  // Indexing the first character relies on `parts` not being empty, which the early return above
  // ensures.
  body[0] = body[0].toUpper();
  return body + QLatin1Char('.');
}

std::optional<QString> Dashboard::approvalsLine() const {
  const int a = approvalsWaiting, e = escalationsWaiting;
  if (a + e < 1) return std::nullopt;
  QStringList parts;
  if (a >= 1) parts.append(counted(a, "approbation", "approbations"));
  if (e >= 1) parts.append(counted(e, "escalade", "escalades"));
  return parts.join(QStringLiteral(" et ")) +
         (a + e == 1 ? QStringLiteral(" t’attend") : QStringLiteral(" t’attendent")) +
         QStringLiteral(" dans « Approbations ».");
}

bool Dashboard::needsAttention() const {
  if (approvalsWaiting > 0 || failed24h.value > 0.0) return true;
  // Stalled projects don't count here, nor do cards ready to publish, so headline() can list
  // something while this returns false. Late approvals are already covered by approvalsWaiting.
  for (const Blocker& b : blockers)
    if (b.kind == Blocker::Kind::blocked || b.kind == Blocker::Kind::cron) return true;
  return !toHandle.isEmpty() || urgentFlaws > 0;
}

}  // namespace veldin
