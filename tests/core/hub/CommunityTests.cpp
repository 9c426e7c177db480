/*
 * Decodes community spaces and topics from JSON and looks up the space that belongs to a project.
 * Decoding is strict here: a missing required field or a value of the wrong type throws
 * DecodingError for the whole list, while optional fields may be absent or null and unknown keys
 * are ignored. The lookup tries the project's hub product first and its name second, with case and
 * accents set aside.
 */
#include "core/hub/Community.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {

// Fields not named here keep their defaults, which is what a reply without the optional keys must
// decode to. The anonymous namespace matters, as another test file has its own function of this
// name.
CommunitySpace space(qint64 id, const QString& alias, const QString& title,
                     std::optional<QString> releaseAlias = std::nullopt) {
  CommunitySpace s;
  s.id = id;
  s.alias = alias;
  s.title = title;
  s.releaseAlias = std::move(releaseAlias);
  return s;
}

// Any project record with a name and a hub product will do.
struct Project {
  QString id;
  QString name;
  std::optional<QString> hubProduct;
};

}  // namespace

TEST(CommunitySpace, DecodesEveryFieldAndLeavesOptionalsAbsent) {
  // "extra" and "total" are unknown keys and must not disturb decoding. The second space has a
  // null release_alias, which has to read the same as an absent one.
  const auto list = JsonValue::decode<CommunitySpaceList>(R"({"spaces":[
    {"id":3,"alias":"lumen","title":"Lumen","release_alias":"lumen-app","current_version":"2.1",
     "release_date":"2026-03-01","download_url":"https://f.example/dl","doc_url":"https://f.example/doc",
     "open":4,"parent_id":1,"extra":true},
    {"id":4,"alias":"orbe","title":"Orbe","release_alias":null}
  ],"total":2})");
  ASSERT_EQ(list.spaces.size(), 2);
  EXPECT_EQ(list.spaces[0], (CommunitySpace{3, "lumen", "Lumen", "lumen-app", "2.1", "2026-03-01",
                                            "https://f.example/dl", "https://f.example/doc", 4, 1}));
  EXPECT_EQ(list.spaces[1], space(4, "orbe", "Orbe"));
  // A space with a parent uses the parent's folder, here 1. Without a parent it uses its own id,
  // here 4.
  EXPECT_EQ(list.spaces[0].docFolder(), 1);
  EXPECT_EQ(list.spaces[1].docFolder(), 4);
  EXPECT_TRUE(JsonValue::decode<CommunitySpaceList>(R"({"spaces":[]})").spaces.isEmpty());
}

TEST(CommunitySpace, OneMalformedSpaceFailsTheWholeList) {
  // Each body has one fault, and some also hold a correct space or correct fields that are lost
  // with it. An optional field may be left out, but "open" given as text is an error, not an
  // absence.
  for (const char* body : {
           R"({})",
           R"({"spaces":{}})",
           R"({"spaces":[{"id":1,"alias":"a","title":"A"},{"id":2,"title":"B"}]})",
           R"({"spaces":[{"id":"1","alias":"a","title":"A"}]})",
           R"({"spaces":[{"id":1,"alias":"a","title":"A","open":"4"}]})",
           R"({"spaces":[{"id":1,"alias":null,"title":"A"}]})",
           R"({"spaces":[{"id":1.5,"alias":"a","title":"A"}]})",
       }) {
    SCOPED_TRACE(body);
    EXPECT_THROW(JsonValue::decode<CommunitySpaceList>(body), DecodingError);
  }
}

TEST(CommunityTopic, DecodesWithOptionalsAbsentAndLabelsItsKind) {
  const auto list = JsonValue::decode<CommunityTopicList>(R"({"topics":[
    {"id":7,"title":"Plantage","url":"https://f.example/t/7","type":"bug","status":"open",
     "votes":3,"replies":2,"created":"2026-03-01 10:00:00","space":"lumen"},
    {"id":8,"title":"Mode sombre","type":"idee","status":"open"}
  ]})");
  ASSERT_EQ(list.topics.size(), 2);
  EXPECT_EQ(list.topics[0], (CommunityTopic{7, "Plantage", "https://f.example/t/7", "bug", "open", 3,
                                            2, "2026-03-01 10:00:00", "lumen"}));
  EXPECT_EQ(list.topics[1], (CommunityTopic{8, "Mode sombre", std::nullopt, "idee", "open",
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  // The topic lacks its status, which is required, unlike the url, votes, replies, created and
  // space left out above.
  EXPECT_THROW(JsonValue::decode<CommunityTopicList>(R"({"topics":[{"id":1,"title":"t","type":"bug"}]})"),
               DecodingError);

  // Codes match exactly, and an unknown one is shown as sent. "Idee" with a capital therefore
  // stays without its accent, while "idee" becomes "Idée".
  const struct {
    const char* type;
    const char* label;
  } labels[] = {{"bug", "Bug"}, {"idee", "Idée"}, {"question", "Question"},
                {"Bug", "Bug"}, {"Idee", "Idee"}, {"annonce", "annonce"}};
  for (const auto& l : labels) {
    CommunityTopic t;
    t.type = QString::fromUtf8(l.type);
    EXPECT_EQ(t.kindLabel(), QString::fromUtf8(l.label)) << l.type;
  }
}

TEST(CommunitySpace, OfFindsTheSpaceByHubProductThenByName) {
  // Space 2 has "lumen-app" as release alias and space 4 has it as alias, apart from case, so a
  // lookup can hit both.
  const QList<CommunitySpace> spaces{
      space(1, "atelier", "Atelier"),
      space(2, "lumen", "Éclairage", "lumen-app"),
      space(3, "orbe", "Orbe Studio"),
      space(4, "Lumen-App", "Lumen bis"),
  };
  // The first pass compares the hub product with the alias and release alias of the spaces, in
  // list order: "lumen-app" gives space 2, ahead of space 4. The second pass compares the name
  // with alias and title, and runs only if the first found nothing. So the product "orbe" gives
  // space 3 even though the name "Atelier" fits space 1. A product that is a lone combining accent
  // folds to nothing and is passed over.
  const struct {
    const char* what;
    std::optional<QString> hubProduct;
    QString name;
    std::optional<qint64> expected;
  } cases[] = {
      {"alias apart from case and accents", QStringLiteral("LÚMEN"), "x", 2},
      {"release alias, no earlier alias match", QStringLiteral("lumen-app"), "x", 2},
      {"first pass beats an earlier space of the second pass", QStringLiteral("orbe"), "Atelier", 3},
      {"hub product naming no space falls back to the name", QStringLiteral("inconnu"),
       QStringLiteral("ORBE studio"), 3},
      {"name against the alias", std::nullopt, QStringLiteral("ATELIER"), 1},
      {"name against the title, accents aside", std::nullopt, QStringLiteral("eclairage"), 2},
      {"hub product folding to nothing is ignored", QStringLiteral("\u0301"), QStringLiteral("orbe"), 3},
      {"nothing matches", std::nullopt, QStringLiteral("Autre"), std::nullopt},
      {"empty name matches nothing", std::nullopt, QString(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = CommunitySpace::of(Project{"p", c.name, c.hubProduct}, spaces);
    // Once both sides agree on whether there is a result, the expected id can be dereferenced
    // below.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
      EXPECT_EQ(found->id, *c.expected);
    }
  }
  EXPECT_FALSE(CommunitySpace::of(Project{"p", "Orbe", QStringLiteral("orbe")}, {}).has_value());
}

TEST(CommunitySpace, OfMatchesCanonicallyEquivalentNames) {
  // The same name typed on two machines: one composed, one decomposed.
  const QList<CommunitySpace> spaces{space(9, "cafe-app", QStringLiteral("Caf\u00E9"))};
  const auto found = CommunitySpace::of(Project{"p", QStringLiteral("Cafe\u0301"), std::nullopt}, spaces);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, 9);
}
