/*
 * Checks the decoding of projects, families and project details, the values derived from a
 * project, and the parsing of links typed by the user or given as "qim:" references. Decoding
 * tests compare whole objects, so a field that is lost or swapped shows up, and failure tests give
 * full JSON texts with the error kind and coding path expected. Derived values are tested on
 * projects built in memory, without any JSON. The detail tests add missions and subtasks, with
 * their order and defaults.
 */
#include "DecodeCases.h"

#include "support/Collect.h"

#include <QJsonValue>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

TEST(Project, DecodesEveryKeyAndLeavesTheRestAbsent) {
  // The mission id is the largest 64-bit signed integer. Read through a double it would become
  // 9223372036854775808, so this also proves that integers are decoded exactly. The "unknown" key
  // must not disturb decoding.
  const auto full = PeskDate::decode<Project>(R"({
    "id":"p1","name":"Tobrin","description":"d","project_type":"suite","status":"active",
    "parent_id":"p0","subtask_count":5,"completed_count":2,"updated_at":"2026-03-01T08:00:00Z",
    "app_source":"veldin","family":"outils","family_name":"Outils","family_source":"override",
    "hub_product":"tobrin","hub_mission_id":9223372036854775807,"client_company_id":-3,
    "brand_slug":"qim","unknown":[1,2]})");
  // The values are given by position, so this list has to follow the order of the members in
  // Project; two neighbours of the same type swapped there would compile and fail only here.
  const Project expected{"p1", "Tobrin", "d", "suite", "active", "p0", 5, 2,
                         "2026-03-01T08:00:00Z", "veldin", "outils", "Outils", "override",
                         "tobrin", 9223372036854775807LL, -3, "qim"};
  EXPECT_EQ(full, expected);
  EXPECT_EQ(qHash(full), qHash(expected));

  // A null optional key reads like a missing one, and an empty name is accepted because the key is
  // present.
  const auto bare = PeskDate::decode<Project>(R"({"id":"p2","name":"","status":null,"family":null})");
  EXPECT_EQ(bare, (Project{.id = "p2", .name = ""}));
  EXPECT_EQ(bare.health(false), Project::Health::planned);
  EXPECT_FALSE(bare.progress());
  EXPECT_FALSE(bare.isLinked());
  EXPECT_FALSE(bare.isSuite());
  EXPECT_FALSE(bare.isCreative());
  EXPECT_FALSE(bare.familyOverride());
}

TEST(Project, RefusesMissingNullAndMistypedKeys) {
  // An empty path means the top-level object, where a missing key is reported. 2.5 for a count is
  // a number that is not whole, hence corrupted data, while "42" for an id is a string and is not
  // converted.
  expectFailures<Project>({
      {R"({"name":"a"})", Kind::keyNotFound, ""},
      {R"({"id":null,"name":"a"})", Kind::valueNotFound, "id"},
      {R"({"id":7,"name":"a"})", Kind::typeMismatch, "id"},
      {R"({"id":"a"})", Kind::keyNotFound, ""},
      {R"({"id":"a","name":"a","subtask_count":2.5})", Kind::dataCorrupted, "subtask_count"},
      {R"({"id":"a","name":"a","hub_mission_id":"42"})", Kind::typeMismatch, "hub_mission_id"},
      {R"({"id":"a","name":"a","status":true})", Kind::typeMismatch, "status"},
      {R"({"id":"a","name":"a","updated_at":1772352000})", Kind::typeMismatch, "updated_at"},
  });
  // One bad project fails the whole list.
  expectFailures<QList<Project>>({
      {R"([{"id":"a","name":"a"},{"id":"b","name":"b","brand_slug":3}])", Kind::typeMismatch,
       "Index 1.brand_slug"},
      {R"([{"id":"a","name":"a"},{"id":"b"}])", Kind::keyNotFound, "Index 1"},
  });
}

TEST(Project, HealthFollowsEscalationThenExactStatus) {
  // Escalation is looked at first, so a completed project that is escalated is blocked, not done.
  // Without it, the status must match exactly: "Active" and the unknown "archived" both fall back
  // to planned, as does no status at all.
  const struct {
    std::optional<QString> status;
    bool escalated;
    Project::Health health;
  } cases[] = {
      {std::nullopt, false, Project::Health::planned},
      {"active", false, Project::Health::running},
      {"Active", false, Project::Health::planned},
      {"paused", false, Project::Health::paused},
      {"completed", false, Project::Health::done},
      {"completed", true, Project::Health::blocked},
      {std::nullopt, true, Project::Health::blocked},
      {"archived", false, Project::Health::planned},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.value_or("<none>").toStdString());
    EXPECT_EQ((Project{.id = "p", .name = "p", .status = c.status}).health(c.escalated), c.health);
  }
  // The raw values are the French labels themselves, so renaming a label also changes what fromRaw
  // accepts.
  for (const auto h : {Project::Health::blocked, Project::Health::running, Project::Health::paused,
                       Project::Health::planned, Project::Health::done})
    EXPECT_EQ(fromRaw<Project::Health>(rawValue(h)), h);
  EXPECT_EQ(rawValue(Project::Health::planned), QStringLiteral("À planifier"));
  EXPECT_EQ(rawValue(Project::Health::done), QStringLiteral("Terminé"));
  // The lookup respects case, so the lower-case form finds nothing, and neither does a null
  // string.
  EXPECT_FALSE(fromRaw<Project::Health>(QStringLiteral("bloqué")));
  EXPECT_FALSE(fromRaw<Project::Health>(QString()));
}

TEST(Project, DerivedValues) {
  // Starts from a project with just an id and a name, applies one edit and returns it, so each
  // check below depends on the fields named in its lambda.
  auto with = [](auto edit) {
    Project p{.id = "p", .name = "p"};
    edit(p);
    return p;
  };
  // No subtasks means no progress text, rather than "0/0". In the next check the completed count
  // is absent and is shown as 0.
  EXPECT_FALSE(with([](Project& p) { p.subtaskCount = 0; }).progress());
  EXPECT_EQ(with([](Project& p) { p.subtaskCount = 4; }).progress(), QStringLiteral("0/4"));
  EXPECT_EQ(with([](Project& p) { p.subtaskCount = 5, p.completedCount = 2; }).progress(),
            QStringLiteral("2/5"));

  // Empty text does not link a project, but the number 0 does: numeric ids count by being present,
  // texts by having content.
  EXPECT_FALSE(with([](Project& p) { p.hubProduct = ""; }).isLinked());
  EXPECT_FALSE(with([](Project& p) { p.brandSlug = ""; }).isLinked());
  EXPECT_TRUE(with([](Project& p) { p.hubMissionID = 0; }).isLinked());
  EXPECT_TRUE(with([](Project& p) { p.clientCompanyID = 0; }).isLinked());
  EXPECT_TRUE(with([](Project& p) { p.hubProduct = "wesk"; }).isLinked());
  EXPECT_TRUE(with([](Project& p) { p.brandSlug = "qim"; }).isLinked());

  // An override needs both the source "override" and a family to name, so a source alone gives
  // nothing, and a family from another source is not an override.
  EXPECT_FALSE(with([](Project& p) { p.familySource = "override"; }).familyOverride());
  EXPECT_EQ(with([](Project& p) { p.familySource = "override", p.family = "creation"; })
                .familyOverride(),
            QStringLiteral("creation"));
  EXPECT_FALSE(with([](Project& p) { p.familySource = "auto", p.family = "outils"; })
                   .familyOverride());

  EXPECT_TRUE(with([](Project& p) { p.projectType = "suite"; }).isSuite());
  EXPECT_FALSE(with([](Project& p) { p.projectType = "Suite"; }).isSuite());

  // The two tests for creative work differ: the family slug must match exactly, while the app
  // source is compared without regard to case.
  EXPECT_TRUE(with([](Project& p) { p.family = "creation"; }).isCreative());
  EXPECT_FALSE(with([](Project& p) { p.family = "Creation"; }).isCreative());
  EXPECT_TRUE(with([](Project& p) { p.appSource = "Kovasti-Studio"; }).isCreative());
  EXPECT_TRUE(with([](Project& p) { p.appSource = "ROVEV"; }).isCreative());
  EXPECT_FALSE(with([](Project& p) { p.appSource = "veldin"; }).isCreative());
}

TEST(Family, DecodesAndNamesItsSpecialSlugs) {
  // A null project count is stored as absent, not as zero.
  const auto families = PeskDate::decode<QList<Family>>(
      R"([{"slug":"outils","name":"Outils","projects":3},{"slug":"jeux","name":"Jeux","projects":null}])");
  EXPECT_EQ(families, (QList<Family>{{"outils", "Outils", 3}, {"jeux", "Jeux", std::nullopt}}));
  expectFailures<Family>({
      {R"({"name":"Outils"})", Kind::keyNotFound, ""},
      {R"({"slug":"o","name":null})", Kind::valueNotFound, "name"},
      {R"({"slug":"o","name":"O","projects":"3"})", Kind::typeMismatch, "projects"},
  });
  // Pinned because grouping uses these slugs: creative projects are left out by the first, and the
  // other two appear as group slugs.
  EXPECT_EQ(Family::creation, QStringLiteral("creation"));
  EXPECT_EQ(Family::other, QStringLiteral("autres"));
  EXPECT_EQ(Family::sandbox, QStringLiteral("bac-a-sable"));
}

TEST(ProjectLink, ParseAcceptsSafeValuesAndReferences) {
  using K = ProjectLink::Kind;
  // The longest name accepted: 64 characters pass, and the last case adds one more and is refused.
  const QString letters64(64, u'a');
  // The kind column is the one selected by the user; it decides how plain text is read, and a
  // "qim:" reference overrides it, so "qim:brand/studio-qim" gives a brand even with product
  // selected. Ids are trimmed and read as decimal, so "0042" is 42; zero, negatives and
  // 9223372036854775808, one past the 64-bit limit, are refused. A reference with a bad value, an
  // unsupported type or an extra slash is refused too, not taken as a plain name.
  const struct {
    QString text;
    K kind;
    std::optional<ProjectLink> expected;
  } cases[] = {
      {" 42 \n", K::mission, ProjectLink::mission(42)},
      {"0042", K::company, ProjectLink::company(42)},
      {"9223372036854775807", K::mission, ProjectLink::mission(9223372036854775807LL)},
      {"9223372036854775808", K::mission, std::nullopt},
      {"0", K::mission, std::nullopt},
      {"-5", K::company, std::nullopt},
      {"42a", K::mission, std::nullopt},
      {"4.2", K::mission, std::nullopt},
      {"tobrin", K::product, ProjectLink::product("tobrin")},
      {"Qim_brand-2.0", K::brand, ProjectLink::brand("Qim_brand-2.0")},
      {"qim:brand/studio-qim", K::product, ProjectLink::brand("studio-qim")},
      {"qim:mission/17", K::product, ProjectLink::mission(17)},
      {"qim:company/8", K::brand, ProjectLink::company(8)},
      {"qim:mission/abc", K::brand, std::nullopt},
      // The sheet offers "Produit", so its reference form links a product too.
      {"qim:product/tobrin", K::mission, ProjectLink::product("tobrin")},
      {"qim:pesk-project/p1", K::product, std::nullopt},
      {"qim:report/12", K::mission, std::nullopt},
      {"qim:tobrin", K::product, std::nullopt},
      {"qim:brand/a/b", K::brand, std::nullopt},
      {"..", K::product, std::nullopt},
      {"..", K::mission, std::nullopt},
      {".", K::brand, std::nullopt},
      {"", K::product, std::nullopt},
      {"   ", K::product, std::nullopt},
      {"ma marque", K::brand, std::nullopt},
      {"café", K::product, std::nullopt},
      {letters64, K::brand, ProjectLink::brand(letters64)},
      {letters64 + u'a', K::brand, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(ProjectLink::parse(c.text, c.kind), c.expected);
  }
}

TEST(ProjectLink, KindsAndTheFieldTheyWrite) {
  using K = ProjectLink::Kind;
  // The order is checked as well as the content, so reordering the kinds fails here.
  EXPECT_EQ(ProjectLink::allCases(), (QList<K>{K::mission, K::company, K::brand, K::product}));
  const struct {
    K kind;
    const char* label;
  } labels[] = {{K::mission, "Mission"}, {K::company, "Client"}, {K::brand, "Marque"},
                {K::product, "Produit"}};
  for (const auto& l : labels) {
    EXPECT_EQ(rawValue(l.kind), QString::fromUtf8(l.label));
    EXPECT_EQ(fromRaw<K>(QString::fromUtf8(l.label)), l.kind);
  }
  // Raw values are the capitalised labels, not the lower-case words used in "qim:" references.
  EXPECT_FALSE(fromRaw<K>(QStringLiteral("mission")));

  // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold; passing through
  // one would give 9007199254740992 and write the id of another mission.
  EXPECT_EQ(ProjectLink::mission(9007199254740993LL).field(),
            std::make_pair(QStringLiteral("hub_mission_id"), QJsonValue(9007199254740993LL)));
  EXPECT_EQ(ProjectLink::mission(9007199254740993LL).field().second.toInteger(),
            9007199254740993LL);
  EXPECT_EQ(ProjectLink::company(8).field(),
            std::make_pair(QStringLiteral("client_company_id"), QJsonValue(qint64(8))));
  EXPECT_EQ(ProjectLink::brand("qim").field(),
            std::make_pair(QStringLiteral("brand_slug"), QJsonValue(QStringLiteral("qim"))));
  EXPECT_EQ(ProjectLink::product("wesk").field(),
            std::make_pair(QStringLiteral("hub_product"), QJsonValue(QStringLiteral("wesk"))));
  // The same text under another kind is another link, so equality has to compare the kind as well.
  EXPECT_NE(ProjectLink::brand("x"), ProjectLink::product("x"));
}

TEST(ProjectDetail, DecodesMissionsInPlanOrder) {
  // Missions are given out of order on purpose. Sorting by sort_order puts -1 first, then the null
  // one, which counts as 0, and m1a and m1b, which share 1, keep the order of the answer.
  const auto detail = PeskDate::decode<ProjectDetail>(R"({
    "project":{"id":"p","name":"P"},
    "missions":[
      {"id":"m3","title":"c","sort_order":3,"status":"running","description":"roadmap:7 · cycle x",
       "subtasks":[{"id":"s2","title":"b","status":"done","role":"dev","last_run_id":"r9",
                    "completed_at":"hier"},{"id":"s1","title":"a","status":"pending"}]},
      {"id":"m1a","title":"a","sort_order":1},
      {"id":"none","title":"zero","sort_order":null},
      {"id":"m1b","title":"b","sort_order":1},
      {"id":"neg","title":"neg","sort_order":-1},
      {"id":"m2","title":"b","sort_order":2}
    ]})");
  EXPECT_EQ(detail.project, (Project{.id = "p", .name = "P"}));
  EXPECT_EQ(ids(detail.missions), (QStringList{"neg", "none", "m1a", "m1b", "m2", "m3"}));
  // A mission with nothing but an id and a title gets empty texts, order 0 and no subtasks instead
  // of absent values.
  EXPECT_EQ(detail.missions[1], (Mission{"none", "zero", "", 0, {}, ""}));
  const Mission& m3 = detail.missions.last();
  EXPECT_EQ(m3.description, QStringLiteral("roadmap:7 · cycle x"));
  // Subtasks are not sorted: s2 stays before s1 as sent. The completion time is kept as plain
  // text, so "hier" passes although it is no date.
  EXPECT_EQ(m3.subtasks, (QList<Subtask>{{"s2", "b", "dev", "done", "r9", "hier"},
                                         {"s1", "a", std::nullopt, "pending", std::nullopt,
                                          std::nullopt}}));

  for (const char* json : {R"({"project":{"id":"p","name":"P"}})",
                           R"({"project":{"id":"p","name":"P"},"missions":null})"})
    EXPECT_TRUE(PeskDate::decode<ProjectDetail>(json).missions.isEmpty()) << json;
}

TEST(ProjectDetail, RefusesBrokenMembers) {
  // A missing key is reported at the object that lacks it, and a null or mistyped value at the
  // member itself, so the last two cases differ by the final "status" in the path. A mission may
  // omit its status but not give a number for it, whereas a subtask must have one.
  expectFailures<ProjectDetail>({
      {R"({"missions":[]})", Kind::keyNotFound, ""},
      {R"({"project":{"id":"p"}})", Kind::keyNotFound, "project"},
      {R"({"project":"p"})", Kind::typeMismatch, "project"},
      {R"({"project":{"id":"p","name":"P"},"missions":[{"title":"t"}]})", Kind::keyNotFound,
       "missions.Index 0"},
      {R"({"project":{"id":"p","name":"P"},"missions":[{"id":"m","title":"t","sort_order":1.5}]})",
       Kind::dataCorrupted, "missions.Index 0.sort_order"},
      {R"({"project":{"id":"p","name":"P"},"missions":[{"id":"m","title":"t","status":4}]})",
       Kind::typeMismatch, "missions.Index 0.status"},
      {R"({"project":{"id":"p","name":"P"},"missions":[{"id":"m","title":"t",
          "subtasks":[{"id":"s","title":"t"}]}]})",
       Kind::keyNotFound, "missions.Index 0.subtasks.Index 0"},
      {R"({"project":{"id":"p","name":"P"},"missions":[{"id":"m","title":"t",
          "subtasks":[{"id":"s","title":"t","status":null}]}]})",
       Kind::valueNotFound, "missions.Index 0.subtasks.Index 0.status"},
  });
}
