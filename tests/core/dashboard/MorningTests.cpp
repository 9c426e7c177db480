/*
 * Pins down how the morning recap is built from a DashboardInput, an optional last-seen date, the
 * current time and a Paris calendar. The evening and the last-seen date give the start of the
 * window, compute() fills lists of lines for failures, releases, bugs and approvals, and summary()
 * turns the counts into one French sentence. The lists don't share the same limits: bugs ignore
 * the end of the window, and approvals ignore its start. The last-seen date is kept in Defaults
 * between launches.
 */
#include "core/dashboard/Morning.h"

#include "DashboardFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {
const Calendar cal = Calendar::paris();
}

TEST(Morning, EveningIsTheLatestEightPmAtOrBefore) {
  const struct {
    QDateTime before, evening;
  } cases[] = {
      {paris(2025, 3, 20, 20), paris(2025, 3, 20, 20)},
      {paris(2025, 3, 20, 19, 59, 59), paris(2025, 3, 19, 20)},
      {paris(2025, 3, 20, 23, 30), paris(2025, 3, 20, 20)},
      {paris(2025, 3, 30, 7, 30), paris(2025, 3, 29, 20)},  // the night the clocks go forward
      {paris(2025, 1, 1, 0, 10), paris(2024, 12, 31, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(iso(c.before).toStdString());
    EXPECT_EQ(Morning::evening(c.before, cal), c.evening);
  }
}

TEST(Morning, TheWindowStartsAtTheLaterOfSeenAndTheEvening) {
  const QDateTime now = paris(2025, 3, 20, 9);
  const struct {
    std::optional<QDateTime> seen, since;
  } cases[] = {
      {std::nullopt, paris(2025, 3, 19, 20)},
      {paris(2025, 3, 20, 6), paris(2025, 3, 20, 6)},
      {paris(2025, 3, 19, 19), paris(2025, 3, 19, 20)},
  };
  // At 09:00 on the 20th the evening is 20:00 on the 19th. Seen at 06:00 on the 20th is later and
  // wins; seen at 19:00 on the 19th is earlier, so the evening wins.
  for (const auto& c : cases) EXPECT_EQ(Morning::compute({}, c.seen, now, cal).since, c.since);
  // At 21:00 the evening has already moved to the same day, so the window is one hour long.
  EXPECT_EQ(Morning::compute({}, std::nullopt, paris(2025, 3, 20, 21), cal).since,
            paris(2025, 3, 20, 20));
}

TEST(Morning, RunsReleasesBugsAndApprovalsOfTheNight) {
  const QDateTime now = paris(2025, 3, 20, 7, 30);
  const QDateTime since = paris(2025, 3, 19, 20);
  DashboardInput in;
  in.projects = {project("A", {}, "wesk"), project("A2", {}, "wesk"), project("B", {}, "zarni")};
  in.projects.append(project("A", {}, "other"));  // a second "A": the first name stays
  in.projects.last().name = "Autre";
  // Both ends of the window are included: r1 sits exactly on its start and counts, while early and
  // late miss it by one second. The statuses timeout, failed and failure count as failures; a run
  // still running is neither a success nor a failure.
  in.runs = {run("early", "success", since.addSecs(-1)), run("r1", "success", since),
             run("r2", "timeout", paris(2025, 3, 20, 3), "A"),
             run("r3", "failed", paris(2025, 3, 20, 1), "nobody"),
             run("r4", "failure", paris(2025, 3, 20, 1)), run("r5", "running", paris(2025, 3, 20, 2)),
             run("late", "success", now.addSecs(1))};
  // The bounds are inclusive here too, so B keeps now and loses the second after it. ghost matches
  // no project, so its id serves as title, and its extra 250 ms end up as .25 in the line id.
  in.releases = {{"A", {since, paris(2025, 3, 20, 2)}},
                 {"A2", {paris(2025, 3, 20, 2)}},  // the same version of the same product
                 {"B", {now, now.addSecs(1)}},
                 {"ghost", {QDateTime::fromMSecsSinceEpoch(paris(2025, 3, 20, 4).toMSecsSinceEpoch() + 250, QTimeZone::utc())}}};
  // Bug 5 lies exactly on the start and counts. Bug 2 is left out by its status, 3 by its last
  // flag and 4 for want of a date.
  in.bugs = QList<Bug>{bug("1", "new", "low", paris(2025, 3, 20, 8)),  // after now: listed
                       bug("2", "confirmed", "low", paris(2025, 3, 20, 1)),
                       bug("3", "new", "low", paris(2025, 3, 20, 1), true),
                       bug("4", "new", "low"), bug("5", "in_progress", "low", since)};

  const Morning m = Morning::compute(in, std::nullopt, now, cal);
  EXPECT_EQ(m.ok, 1);
  // Oldest first; r3 and r4 share an instant and come in input order. An unknown project and none
  // at all give the same title.
  const QList<Morning::Line> failed = {
      {"r:r3", "Sans projet", paris(2025, 3, 20, 1), Blocker::Today{}},
      {"r:r4", "Sans projet", paris(2025, 3, 20, 1), Blocker::Today{}},
      {"r:r2", "Projet A", paris(2025, 3, 20, 3), Blocker::Today{}}};
  EXPECT_EQ(m.failed, failed);
  QStringList releases;
  for (const auto& l : m.releases) releases << l.id + " " + l.title;
  const QString s = QString::number(since.toSecsSinceEpoch());
  EXPECT_EQ(releases,
            (QStringList{"v:A:" + s + ".0 Projet A",
                         "v:A:" + QString::number(paris(2025, 3, 20, 2).toSecsSinceEpoch()) + ".0 Projet A",
                         "v:ghost:" + QString::number(paris(2025, 3, 20, 4).toSecsSinceEpoch()) + ".25 ghost",
                         "v:B:" + QString::number(now.toSecsSinceEpoch()) + ".0 Projet B"}));
  EXPECT_EQ(m.releases.last().target, Blocker::Target(Blocker::Project{"B"}));
  QStringList bugs;
  for (const auto& l : m.bugs) bugs << l.id;
  EXPECT_EQ(bugs, (QStringList{"b:5", "b:1"}));
  EXPECT_EQ(m.summary(),
            "Cette nuit : 1 run réussi, 3 échecs, 4 sorties et 2 nouveaux bugs.");
  EXPECT_FALSE(m.isEmpty());
}

TEST(Morning, ApprovalsAreComparedWithSeenItself) {
  const QDateTime now = paris(2025, 3, 20, 9);
  DashboardInput in;
  in.approvals = {approval("new", iso(paris(2025, 3, 20, 8))),
                  approval("unread", "pas une date"),
                  approval("old", iso(paris(2025, 3, 18, 8))),
                  approval("fraction", "2025-03-20T06:30:00.500Z")};
  QStringList ids;
  for (const auto& l : Morning::compute(in, std::nullopt, now, cal).approvals) ids << l.id;
  // With no last-seen date nothing is filtered, so even the approval from two days earlier is
  // listed. 06:30:00.500Z is just past 07:30 in Paris, hence fraction before new; a date that
  // can't be read sorts last.
  EXPECT_EQ(ids, (QStringList{"a:old", "a:fraction", "a:new", "a:unread"}));
  ids.clear();
  // The limit is 09:00 on the 19th as given, not the 20:00 at which the window starts. Only old is
  // before it, and the unreadable date is kept.
  for (const auto& l : Morning::compute(in, paris(2025, 3, 19, 9), now, cal).approvals) ids << l.id;
  EXPECT_EQ(ids, (QStringList{"a:fraction", "a:new", "a:unread"}));
}

TEST(Morning, SummaryForms) {
  Morning m;
  EXPECT_TRUE(m.isEmpty());
  EXPECT_EQ(m.summary(), "Rien de neuf cette nuit.");
  m.ok = 1;
  EXPECT_FALSE(m.isEmpty());
  EXPECT_EQ(m.summary(), "Cette nuit : 1 run réussi.");
  m.ok = 0;
  // Blank lines will do, since the sentence depends on how many there are. Groups with a zero
  // count are left out, the last two are joined by "et", and the verb follows the number of
  // approvals.
  m.releases = {Morning::Line{}};
  m.approvals = {Morning::Line{}};
  EXPECT_EQ(m.summary(), "Cette nuit : 1 sortie et 1 approbation t’attend.");
  m.ok = 12;
  m.failed = {Morning::Line{}};
  m.bugs = {Morning::Line{}, Morning::Line{}};
  m.approvals.append(Morning::Line{});
  EXPECT_EQ(m.summary(),
            "Cette nuit : 12 runs réussis, 1 échec, 1 sortie, 2 nouveaux bugs et 2 approbations "
            "t’attendent.");
}

TEST(Morning, SeenIsKeptAsADate) {
  QTemporaryDir dir;
  Defaults d = Defaults::iniFile(dir.filePath("d.ini"));
  EXPECT_EQ(Morning::seen(d), std::nullopt);
  Morning::setSeen(d, paris(2025, 3, 20, 9));
  // Sync first, because the next line reads through a second Defaults opened on the same path.
  d.sync();
  EXPECT_EQ(Morning::seen(Defaults::iniFile(dir.filePath("d.ini"))), paris(2025, 3, 20, 9));
  // Text that isn't a date reads like a missing value, and compute() then starts from the evening.
  d.setValue(Morning::seenKey, QStringLiteral("hier"));
  EXPECT_EQ(Morning::seen(d), std::nullopt);
}
