/*
 * Checks how a RoadmapCard is read from and written to JSON, and the texts derived from it. The
 * cycle is the special field: it is held as text but may be a whole number in JSON, in both
 * directions. Optional fields stay out of the JSON when absent, and a key of the wrong type fails
 * the whole card. The last tests cover the marker, the hub identifier and the mission text built
 * on them.
 */
#include "core/reports/Roadmap.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace veldin;

namespace {
RoadmapCard decodeCard(const QByteArray& json) { return JsonValue::decode<RoadmapCard>(json); }

// QJsonObject keeps its keys sorted, so the compact text is stable and can be compared as a
// string. The expected strings below list their keys in that order.
QByteArray encode(const RoadmapCard& card) {
  return QJsonDocument(card.toJson()).toJson(QJsonDocument::Compact);
}
}  // namespace

TEST(RoadmapCard, DecodesItsKeysAndAWholeNumberCycleAsText) {
  EXPECT_EQ(decodeCard(R"({"id":"qim:bug/812","title":"mars 26 · Export PDF","tool":"agenda",
      "lane":"next","cycle":"mars 26","why":"Bug","updated_by":"veldin",
      "updated_at":"2026-03-03T09:15:00Z","extra":1})"),
            (RoadmapCard{"qim:bug/812", "mars 26 · Export PDF", "agenda", "next", "mars 26", "Bug",
                         "veldin", "2026-03-03T09:15:00Z"}));
  // The optional fields have no key here and stay empty without an error.
  const auto numbered = decodeCard(R"({"id":"c","title":"t","tool":"x","cycle":7})");
  EXPECT_EQ(numbered, (RoadmapCard{.id = "c", .title = "t", .tool = "x", .cycle = "7"}));
}

TEST(RoadmapCard, RefusesAMissingOrMistypedRequiredKey) {
  // The cycle must be present and be text or a whole number, so 4.5, null and true are refused.
  // The last entry shows that an optional key may be absent but not mistyped.
  for (const QByteArray json : {
           R"({"id":"c","title":"t","tool":"x","cycle":4.5})",
           R"({"id":"c","title":"t","tool":"x","cycle":null})",
           R"({"id":"c","title":"t","tool":"x","cycle":true})",
           R"({"id":"c","title":"t","tool":"x"})",
           R"({"id":"c","title":"t","cycle":"3"})",
           R"({"id":"c","title":"t","tool":"x","cycle":"3","lane":3})",
       }) {
    SCOPED_TRACE(json.constData());
    EXPECT_THROW(decodeCard(json), DecodingError);
  }
}

TEST(RoadmapCard, WritesACycleThatReadsAsAnIntegerAsANumber) {
  // Sign and leading zeros are lost: "007" is written as 7 and would read back as "7". A leading
  // space, a lone sign or a value beyond 64 bits keeps the cycle as quoted text, so nothing is
  // rounded.
  const struct {
    const char* cycle;
    const char* written;
  } cases[] = {
      {"7", "7"},
      {"+5", "5"},
      {"007", "7"},
      {"-3", "-3"},
      {"mars 26", "\"mars 26\""},
      {"", "\"\""},
      {"+", "\"+\""},
      {" 7", "\" 7\""},
      {"99999999999999999999", "\"99999999999999999999\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cycle);
    const RoadmapCard card{.id = "c", .title = "t", .tool = "x", .cycle = QString::fromUtf8(c.cycle)};
    EXPECT_EQ(encode(card),
              QByteArray(R"({"cycle":)") + c.written + R"(,"id":"c","title":"t","tool":"x"})");
  }
  // Absent fields are left out, present ones written under their snake_case keys, and a card
  // reads back as it was written.
  const RoadmapCard full{"qim:bug/1", "t", "x", "done", "12", "Idée", "veldin", "2026-03-03T09:15:00Z"};
  EXPECT_EQ(encode(full), QByteArray(R"({"cycle":12,"id":"qim:bug/1","lane":"done","title":"t",)"
                                     R"("tool":"x","updated_at":"2026-03-03T09:15:00Z",)"
                                     R"("updated_by":"veldin","why":"Idée"})"));
  // The cycle "12" goes out as the number 12 and comes back as text, so the two cards are equal.
  EXPECT_EQ(decodeCard(encode(full)), full);
}

TEST(RoadmapCard, MarkerAndHubIdentifier) {
  const RoadmapCard hub{.id = "qim:bug/812"};
  EXPECT_EQ(hub.marker(), QStringLiteral("roadmap:qim:bug/812"));
  EXPECT_EQ(hub.tessaretID(), QStringLiteral("812"));
  // Only an id that starts with "qim:bug/" has a hub identifier; a local card has none.
  EXPECT_EQ(RoadmapCard{.id = "local-3"}.tessaretID(), std::nullopt);
}

TEST(Roadmap, MissionBodyStartsWithTheMarkerAndAddsTheReasonWhenPresent) {
  RoadmapCard card{.id = "qim:bug/812", .title = "mars 26 · Export PDF", .tool = "agenda",
                   .cycle = "mars 26", .why = QStringLiteral("Bug · signalé par Didozov")};
  using Body = QMap<QString, QString>;
  EXPECT_EQ(Roadmap::missionBody(card),
            (Body{{"title", "mars 26 · Export PDF"},
                  {"description", "roadmap:qim:bug/812 · cycle mars 26\n\nBug · signalé par Didozov"}}));
  // An empty reason still counts as present and leaves the blank line after the cycle. Only
  // reset() removes it.
  card.why = QString();
  EXPECT_EQ(Roadmap::missionBody(card)["description"],
            QStringLiteral("roadmap:qim:bug/812 · cycle mars 26\n\n"));
  card.why.reset();
  EXPECT_EQ(Roadmap::missionBody(card)["description"],
            QStringLiteral("roadmap:qim:bug/812 · cycle mars 26"));
}
