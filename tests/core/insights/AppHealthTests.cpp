/*
 * Checks how projects, update feeds, release names, release checks and bugs are joined into one
 * health row per application, and how a row turns into alerts and an age label. The checks are
 * first reduced to a single tests state, which the row carries and the alerts read. Everything is
 * passed in as plain values, including the current time and the calendar, so results do not depend
 * on the machine. Missing data stays distinct from zero along the whole path.
 */
#include "core/insights/AppHealth.h"

#include "core/dashboard/Appcast.h"
#include "core/hub/Bugs.h"
#include "core/orvo/models/Projects.h"
#include "core/orvo/models/Releases.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// A missing hub product and an empty one are separate inputs, and both keep the project out of the
// rows.
Project project(QString id, QString name, std::optional<QString> hub,
                std::optional<QString> parent = std::nullopt) {
  Project p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.hubProduct = std::move(hub);
  p.parentID = std::move(parent);
  return p;
}

Bug bug(QString product, QString status, QString gravity, bool idea = false) {
  Bug b;
  b.project = std::move(product);
  b.status = std::move(status);
  b.gravity = std::move(gravity);
  b.isIdea = idea;
  return b;
}

// The second member stays empty because the tests state is decided by name, status and output.
ReleaseGate gate(QString name, QString status, QString output = {}) {
  return {std::move(name), {}, std::move(status), std::move(output)};
}

QDateTime utc(const char* text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

}  // namespace

TEST(TestsState, FirstTestCheckDecides) {
  // A check counts as a test when its name contains "test" in whatever case. The first such check
  // settles the state even when it is still running, so a later failing one is not looked at.
  const struct {
    const char* name;
    QList<ReleaseGate> gates;
    TestsState state;
  } cases[] = {
      {"none", {}, TestsState::unknown()},
      {"no test check", {gate("build", "fail")}, TestsState::unknown()},
      {"passed", {gate("lint", "fail"), gate("UnitTests", "pass")}, TestsState::passed()},
      {"failed", {gate("test-suite", "fail", "2 échecs")}, TestsState::failed("2 échecs")},
      {"first decides nothing", {gate("Tests", "running"), gate("e2e-test", "fail", "x")},
       TestsState::unknown()},
      {"status compared exactly", {gate("TESTS", "Pass")}, TestsState::unknown()},
  };
  for (const auto& c : cases) EXPECT_EQ(TestsState::of(c.gates), c.state) << c.name;
  // The failure text takes part in equality, though the label leaves it out.
  EXPECT_NE(TestsState::failed("a"), TestsState::failed("b"));
  EXPECT_EQ(TestsState::failed("a").label(), "Tests en échec");
  EXPECT_EQ(TestsState::passed().label(), "Tests verts");
  EXPECT_EQ(TestsState::unknown().label(), "Tests pas encore lancés");
}

TEST(AppHealth, RowsFromProjectsFeedsReleasesAndBugs) {
  // Four of these eight give a row. Sub has a parent, Empty and None have no product, and Lib is
  // turned down by the isApp predicate.
  const QList<Project> projects = {
      project("p10", "App 10", "app10"),
      project("sub", "Sub", "app2", "p2"),
      project("p2", "App 2", "app2"),
      project("empty", "Empty", ""),
      project("none", "None", std::nullopt),
      project("lib", "Lib", "lib"),
      project("p2b", "App 2", "app2"),
      project("rel", "Rel", "rel"),
  };
  const QDateTime date = utc("2025-01-10T10:00:00Z");
  // The first feed entry supplies version and date, so app2 shows 2.1 and not its released 1.9.
  // The empty feed of rel falls back to the released 1.4, which comes without a date.
  const QMap<QString, QList<AppcastVersion>> versions = {
      {"app2", {{"2.1", date}, {"2.0", utc("2025-01-01T10:00:00Z")}}},
      {"app10", {{"10.0", std::nullopt}}},
      {"rel", {}}};
  const QMap<QString, QString> released = {{"rel", "1.4"}, {"app2", "1.9"}, {"app10", ""}};
  const QMap<QString, QList<ReleaseGate>> gates = {{"app2", {gate("tests", "fail", "boom")}}};
  // Seven of these name app2 or a variant in case or accent; three of them count as open and two
  // of those as severe. The low bug of rel is open but not severe.
  const QList<Bug> bugs = {bug("APP2", "new", "high"),        bug("âpp2", "in_progress", "critical"),
                           bug("app2", "new", "High"),        bug("app2", "resolved", "high"),
                           bug("app2", "closed", "critical"), bug("app2", "new", "high", true),
                           bug("app2", "reopened", "high"),   bug("rel", "new", "low")};
  const auto isApp = [](const QString& product) { return product != "lib"; };

  const auto rows = AppHealth::compute(projects, versions, released, gates, bugs, isApp);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], (AppHealth{"app2", "App 2", "p2", "2.1", date, 3, 2, TestsState::failed("boom")}));
  EXPECT_EQ(rows[1].projectID, "p2b");  // same product, same name: kept apart, in order
  // App 10 comes after App 2 although it is first in the input: digits in names are ordered as
  // numbers, not as text.
  EXPECT_EQ(rows[2], (AppHealth{"app10", "App 10", "p10", "10.0", std::nullopt, 0, 0, TestsState::unknown()}));
  EXPECT_EQ(rows[3], (AppHealth{"rel", "Rel", "rel", "1.4", std::nullopt, 1, 0, TestsState::unknown()}));
  EXPECT_EQ(rows[0].alerts(), (QStringList{"tests en échec", "2 bugs graves"}));
  EXPECT_EQ(rows[3].alerts(), QStringList{});

  // Without a bug list the counts are unknown, not zero, and raise no alert. An empty release name
  // counts as no version.
  const auto noBugs = AppHealth::compute(projects, {}, {{"rel", ""}}, {}, std::nullopt, isApp);
  EXPECT_EQ(noBugs[3].openBugs, std::nullopt);
  EXPECT_EQ(noBugs[3].severeBugs, std::nullopt);
  EXPECT_EQ(noBugs[3].version, std::nullopt);
  EXPECT_EQ(noBugs[3].alerts(), QStringList{"rien de publié"});
  // A list that is present but empty does give zero.
  const auto emptyBugs = AppHealth::compute(projects, {}, {}, {}, QList<Bug>{}, isApp);
  EXPECT_EQ(emptyBugs[0].openBugs, 0);
  EXPECT_EQ(emptyBugs[0].severeBugs, 0);
}

TEST(AppHealth, AlertsInOrder) {
  AppHealth row;
  row.tests = TestsState::failed("x");
  row.severeBugs = 2;
  // The order is fixed: tests, severe bugs, then a missing version, which is how a fresh row
  // starts out.
  EXPECT_EQ(row.alerts(), (QStringList{"tests en échec", "2 bugs graves", "rien de publié"}));
  row.severeBugs = 1;
  row.tests = TestsState::passed();
  row.version = "1.0";
  EXPECT_EQ(row.alerts(), QStringList{"1 bug grave"});
}

TEST(AppHealth, AgeByCalendarDays) {
  const Calendar paris = Calendar::paris();
  // Days are counted between Paris dates, not in spans of 24 hours: a release two minutes old is
  // already "hier" once midnight has passed. A date in the future reads as today instead of giving
  // a negative count. From 1 January to 13 March is 30 + 28 + 13 = 71 days.
  const QDateTime now = utc("2025-03-12T23:01:00Z");  // 00:01 on 13 March in Paris
  const struct {
    std::optional<QDateTime> releasedAt;
    std::optional<const char*> label;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {utc("2025-03-12T22:59:00Z"), "hier"},  // 23:59 the day before, in Paris
      {utc("2025-03-12T23:00:30Z"), "aujourd’hui"},
      {utc("2025-03-20T10:00:00Z"), "aujourd’hui"},
      {utc("2025-03-10T08:00:00Z"), "il y a 3 jours"},
      {utc("2025-01-01T08:00:00Z"), "il y a 71 jours"},
  };
  for (const auto& c : cases) {
    AppHealth row;
    row.releasedAt = c.releasedAt;
    EXPECT_EQ(row.ageLabel(now, paris),
              c.label ? std::optional<QString>(QString::fromUtf8(*c.label)) : std::nullopt);
  }
}
