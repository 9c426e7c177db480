/*
 * Checks how a flat list of projects becomes a sorted tree, how its root nodes fall into family
 * groups, and which projects land in the sandbox. Projects are built by hand with few fields set,
 * so that a result can be traced to one cause. Trees and groups are turned into short strings such
 * as "master(child) solo", which lets one comparison cover order, nesting and titles together. The
 * last test covers the month key of an instant in the Paris calendar.
 */
#include "DecodeCases.h"

#include <gtest/gtest.h>

#include "support/Collect.h"

using namespace veldin;
using namespace veldin::test;

namespace {

// The id doubles as the name. No link field is set, so a project made here counts as unlinked
// until a test sets one.
Project project(const char* id, std::optional<QString> parent = std::nullopt,
                std::optional<QString> family = std::nullopt) {
  return Project{.id = id, .name = QString::fromUtf8(id), .parentID = parent, .family = family};
}
// A non-empty hub product is enough to count as linked, which keeps the project out of the sandbox
// group.
Project linked(Project p) {
  p.hubProduct = p.id;
  return p;
}

// "a(b c(d)) e": each node, its children in brackets.
QString shape(const QList<ProductNode>& nodes) {
  QStringList parts;
  for (const auto& n : nodes) {
    QString part = n.id();
    // Brackets appear whenever the list of children exists, even if empty: a leaf prints "a",
    // while a node holding an empty list would print "a()" and fail the comparison.
    if (n.children) part += u'(' + shape(*n.children) + u')';
    parts << part;
  }
  return parts.join(u' ');
}

// Writes a group as slug[name]:nodes and joins groups with " | ", for instance "b[Bêta]:b1 |
// a[Alpha]:a1", so the order of the groups is checked too.
QString groupsShape(const QList<FamilyGroup>& groups) {
  QStringList parts;
  for (const auto& g : groups) parts << g.slug + u'[' + g.name + QStringLiteral("]:") + shape(g.nodes);
  return parts.join(u" | ");
}

}  // namespace

TEST(Products, SortedPutsSuitesThenUnfinishedThenLatest) {
  // A null status or date leaves that field absent, which is not the same as an empty string.
  auto p = [](const char* id, bool suite, const char* status, const char* updated) {
    Project out{.id = id, .name = id};
    if (suite) out.projectType = "suite";
    if (status) out.status = status;
    if (updated) out.updatedAt = updated;
    return out;
  };
  // Each rule outranks the next: suiteOld leads although it is completed and oldest, and doneLater
  // comes last although its date is the latest. A project without status counts as unfinished, one
  // without a date follows the dated ones, and tieA and tieB, equal in everything compared, keep
  // their input order.
  const QList<Project> input{
      p("today", false, "active", "2026-03-10T00:00:00Z"),
      p("doneLater", false, "completed", "2026-03-11T00:00:00Z"),
      p("suiteOld", true, "completed", "2020-01-01T00:00:00Z"),
      p("noDate", false, nullptr, nullptr),
      p("tieA", false, "paused", "2026-03-01T00:00:00Z"),
      p("tieB", false, "paused", "2026-03-01T00:00:00Z"),
      p("statusless", false, nullptr, "2026-03-05T00:00:00Z"),
  };
  EXPECT_EQ(ids(Products::sorted(input)), (QStringList{"suiteOld", "today", "statusless", "tieA",
                                                       "tieB", "noDate", "doneLater"}));
}

TEST(Products, TreePlacesChildrenAndDropsCreativeWorkAndCycles) {
  Project creative = project("art");
  // This app source marks the project as creative work, so it is dropped, but its child underArt
  // must survive as a root.
  creative.appSource = "kovasti-studio";
  Project masterA = project("master");
  masterA.projectType = "suite";
  Project childOld = project("childOld", "master");
  childOld.updatedAt = "2026-01-01T00:00:00Z";
  Project childNew = project("childNew", "master");
  childNew.updatedAt = "2026-02-01T00:00:00Z";
  // A parent that is not in the list ("gone") leaves its child at the root. A project that is its
  // own parent, the two that point at each other and the one hanging below them never reach a
  // root, so all four vanish. childOld comes before its master here, so placement cannot depend on
  // parents being listed first.
  const QList<Project> input{
      childOld,
      project("underArt", "art"),
      creative,
      project("orphan", "gone"),
      project("self", "self"),
      project("loopA", "loopB"),
      project("loopB", "loopA"),
      project("belowLoop", "loopA"),
      masterA,
      childNew,
      project("grandchild", "childOld"),
      project("lone"),
      project("creationFamily", std::nullopt, "creation"),
  };
  const auto nodes = Products::tree(input);
  EXPECT_EQ(shape(nodes), QStringLiteral("master(childNew childOld(grandchild)) underArt orphan lone"));
  EXPECT_FALSE(nodes.last().children.has_value());  // absent, not empty
  // The ids run depth first: a node, then its children in sorted order, each followed by its own
  // descendants.
  EXPECT_EQ(nodes.first().allIDs(), (QStringList{"master", "childNew", "childOld", "grandchild"}));

  EXPECT_TRUE(Products::tree({}).isEmpty());
  EXPECT_TRUE(Products::grouped({}, {{"outils", "Outils", 1}}).isEmpty());
  EXPECT_TRUE(Products::sandboxIDs({}).isEmpty());
}

TEST(Products, RepeatedIdentifierNeverNestsAProjectInItself) {
  // Orvo should never list one identifier twice; if it does, the tree still ends.
  const auto nodes = Products::tree({project("a"), project("a", "a"), project("b", "a")});
  // Three entries give two nodes: "a" appears once although one entry names "a" as its parent, and
  // "b" still hangs below it.
  EXPECT_EQ(shape(nodes), QStringLiteral("a(b)"));
}

TEST(Products, AnyLinkedLooksAtTheWholeSubtree) {
  // Zero is a mission id like any other: the presence of the value makes the link, not its size.
  Project childWithMission = project("child", "master", "jeux");
  childWithMission.hubMissionID = 0;
  const QList<Project> input{project("master", std::nullopt, "outils"), childWithMission,
                             project("solo")};
  const auto nodes = Products::tree(input);
  ASSERT_EQ(nodes.size(), 2);
  EXPECT_TRUE(nodes[0].anyLinked());
  EXPECT_FALSE(nodes[1].anyLinked());
  // The child's link covers its master as well, so neither is in the sandbox, while solo has no
  // link anywhere in its subtree.
  EXPECT_EQ(Products::sandboxIDs(input), (QSet<QString>{"solo"}));
  // The child's own family does not move it out of its master's group.
  EXPECT_EQ(groupsShape(Products::grouped(input, {})),
            QStringLiteral("bac-a-sable[Bac à sable]:solo | outils[outils]:master(child)"));

  Project brandMaster = project("brand", std::nullopt, "outils");
  brandMaster.brandSlug = "qim";
  const QList<Project> branded{brandMaster, project("sub1", "brand"), project("sub2", "brand")};
  // The link works downwards too: the master's brand keeps both unlinked children out of the
  // sandbox.
  EXPECT_TRUE(Products::sandboxIDs(branded).isEmpty());
  EXPECT_EQ(groupsShape(Products::grouped(branded, {{"outils", "Outils", std::nullopt}})),
            QStringLiteral("outils[Outils]:brand(sub1 sub2)"));
}

TEST(Products, GroupsFollowOrvosFamiliesThenOtherSlugsThenAutres) {
  // Slug "z" is not in the family list below, so its group takes its title from the project's
  // family name. Slug "y" has neither and shows the bare slug.
  Project z = linked(project("z1", std::nullopt, "z"));
  z.familyName = "Zèbre";
  const QList<Project> input{
      linked(project("noFamily")),
      z,
      linked(project("y1", std::nullopt, "y")),
      linked(project("a1", std::nullopt, "a")),
      linked(project("b1", std::nullopt, "b")),
      project("unlinkedInC", std::nullopt, "c"),
      linked(project("creative", std::nullopt, "creation")),
      project("sandbox1"),
  };
  // Groups follow this list, so "b" precedes "a", and the first of the two "b" entries gives the
  // title. "autres" stands first here yet its group comes last, "c" gets no group because its one
  // project is unlinked and goes to the sandbox, and creative work is left out.
  const QList<Family> families{{"autres", "Divers", std::nullopt},
                               {"b", "Bêta", std::nullopt},
                               {"a", "Alpha", std::nullopt},
                               {"b", "Doublon", std::nullopt},
                               {"c", "Gamma", std::nullopt},
                               {"creation", "Création", std::nullopt}};
  EXPECT_EQ(groupsShape(Products::grouped(input, families)),
            QStringLiteral("bac-a-sable[Bac à sable]:unlinkedInC sandbox1 | b[Bêta]:b1 | "
                           "a[Alpha]:a1 | y[y]:y1 | z[Zèbre]:z1 | autres[Divers]:noFamily"));
  const auto sandbox = Products::sandboxIDs(input);
  EXPECT_EQ(sandbox, (QSet<QString>{"unlinkedInC", "sandbox1"}));
}

TEST(Products, AutresGroupTitle) {
  Project named = linked(project("n"));
  named.familyName = "Sans famille";
  // The title comes from the family list when it has "autres", from the project's family name when
  // the list is empty, and is "Autres" when there is neither.
  const struct {
    QList<Project> projects;
    QList<Family> families;
    const char* expected;
  } cases[] = {
      {{linked(project("x"))}, {{"autres", "Divers", std::nullopt}}, "autres[Divers]:x"},
      {{named}, {}, "autres[Sans famille]:n"},
      {{linked(project("x"))}, {}, "autres[Autres]:x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(groupsShape(Products::grouped(c.projects, c.families)), QString::fromUtf8(c.expected));
  }
}

TEST(Products, MonthKeyInTheCalendarsZone) {
  const Calendar paris = Calendar::paris();
  // Paris is one hour ahead of UTC in winter, so 23:30 on 28 February is 00:30 on 1 March. By 31
  // March the offset is two hours: 21:59:59 UTC is still the last second of March, and one second
  // later is April. Year 999 shows that the year is padded to four digits.
  const struct {
    QDateTime instant;
    const char* key;
  } cases[] = {
      {utc(2026, 3, 15, 12), "2026-03"},
      {utc(2026, 2, 28, 23, 30), "2026-03"},  // already March in Paris
      {utc(2026, 3, 31, 21, 59, 59), "2026-03"},
      {utc(2026, 3, 31, 22), "2026-04"},  // summer time: midnight is 22:00 UTC
      {utc(2025, 12, 31, 23), "2026-01"},
      {utc(999, 6, 1, 12), "0999-06"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Products::month(c.instant, paris), QString::fromUtf8(c.key));
  }
}
