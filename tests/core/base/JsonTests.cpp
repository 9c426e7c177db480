/*
 * Checks how JSON text becomes typed values and how failures are reported. JsonValue::decode
 * parses the text and hands the root to the type's own decode, which pulls its members out by key.
 * Each value knows its coding path from the root, so a DecodingError can say where the fault lies
 * as well as its kind. The rest covers paths that outlive their parents, key lookup in objects of
 * different sizes, and sorted output.
 */
#include "core/base/Json.h"

#include <gtest/gtest.h>

using namespace veldin;
using Kind = DecodingError::Kind;

namespace {

// A record with one member for each way of reading: required, optional, and with a fallback.
struct Sample {
  QString name;
  bool enabled = false;
  int count = 0;
  std::optional<QString> note;
  QList<qint64> ids;
  friend bool operator==(const Sample&, const Sample&) = default;

  static Sample decode(const JsonValue& v) {
    // A braced list is evaluated left to right, so with several faults the first in this order is
    // reported. The plain get needs its key, opt turns an absent or null member into nullopt, and
    // the get with a second argument uses it when the key is absent. A present member of the wrong
    // type still throws in the last two.
    return {v.get<QString>("name"), v.get<bool>("enabled"), v.get<int>("count"),
            v.opt<QString>("note"), v.get<QList<qint64>>("ids", {})};
  }
};

DecodingError decodeError(const QByteArray& json) {
  try {
    JsonValue::decode<Sample>(json);
  } catch (const DecodingError& e) {
    return e;
  }
  // Reached only if decoding succeeds. The failure is recorded without stopping, and a stand-by
  // error is returned so that the caller's table can go on.
  ADD_FAILURE() << "decoded without error: " << json.constData();
  return DecodingError(Kind::dataCorrupted, {}, {});
}

}  // namespace

TEST(Json, DecodesARecordWithRequiredAndOptionalMembers) {
  // 9007199254740993 is 2^53 + 1, which no double can hold, so the ids must be read as integers.
  // The unknown key extra is ignored.
  const auto s = JsonValue::decode<Sample>(
      R"({"name":"a","enabled":true,"count":3,"note":null,"ids":[1,9007199254740993],"extra":{}})");
  EXPECT_EQ(s, (Sample{"a", true, 3, std::nullopt, {1, 9007199254740993LL}}));
  const auto noted = JsonValue::decode<Sample>(R"({"name":"","enabled":false,"count":-2,"note":""})");
  EXPECT_EQ(noted.note, QString(""));  // present and empty is not absent
  EXPECT_TRUE(noted.ids.isEmpty());
}

TEST(Json, FailuresCarryKindPathAndDescription) {
  // A missing key is reported at the object that lacks it, hence the empty path at the root; a
  // null or mistyped member is reported at its own path. 1.5 and 3000000000 are of the right JSON
  // type but do not fit an int, whose maximum is 2147483647, so they are dataCorrupted and not
  // typeMismatch.
  const struct {
    const char* json;
    Kind kind;
    const char* path;
  } cases[] = {
      {R"({"enabled":true,"count":1})", Kind::keyNotFound, ""},
      {R"({"name":null,"enabled":true,"count":1})", Kind::valueNotFound, "name"},
      {R"({"name":1,"enabled":true,"count":1})", Kind::typeMismatch, "name"},
      {R"({"name":"a","enabled":1,"count":1})", Kind::typeMismatch, "enabled"},
      {R"({"name":"a","enabled":"true","count":1})", Kind::typeMismatch, "enabled"},
      {R"({"name":"a","enabled":true,"count":1.5})", Kind::dataCorrupted, "count"},
      {R"({"name":"a","enabled":true,"count":3000000000})", Kind::dataCorrupted, "count"},
      {R"({"name":"a","enabled":true,"count":"1"})", Kind::typeMismatch, "count"},
      {R"({"name":"a","enabled":true,"count":1,"note":5})", Kind::typeMismatch, "note"},
      {R"({"name":"a","enabled":true,"count":1,"ids":[1,"2"]})", Kind::typeMismatch, "ids.Index 1"},
      {R"({"name":"a","enabled":true,"count":1,"ids":[null]})", Kind::valueNotFound, "ids.Index 0"},
      {R"({"name":"a","enabled":true,"count":1,"ids":{}})", Kind::typeMismatch, "ids"},
      {R"([])", Kind::typeMismatch, ""},
      {R"(null)", Kind::valueNotFound, ""},
      {R"({"name":)", Kind::dataCorrupted, ""},
      {"", Kind::dataCorrupted, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const DecodingError e = decodeError(c.json);
    // Kinds are compared by name so that a failure prints words, not raw enum values.
    EXPECT_EQ(DecodingError::kindName(e.kind()), DecodingError::kindName(c.kind));
    EXPECT_EQ(e.codingPathText(), QString(c.path));
    EXPECT_FALSE(e.debugDescription().isEmpty());
  }
}

TEST(Json, MissingKeyNamesTheKey) {
  const DecodingError e = decodeError(R"({"name":"a","count":1})");
  EXPECT_EQ(e.kind(), Kind::keyNotFound);
  // The path stops at the enclosing object, so the description is where the missing key is named.
  EXPECT_TRUE(e.debugDescription().contains("\"enabled\""));
}

TEST(Json, TopLevelScalarsAndMaps) {
  EXPECT_EQ(JsonValue::decode<QString>("\"x\""), "x");
  EXPECT_EQ(JsonValue::decode<double>("2"), 2.0);
  const auto map = JsonValue::decode<QMap<QString, int>>(R"({"b":2,"a":1})");
  EXPECT_EQ(map.keys(), (QList<QString>{"a", "b"}));
  EXPECT_EQ(JsonValue::decode<std::optional<int>>("null"), std::nullopt);
}

TEST(Json, ValuesKeepTheirCodingPathWhereverTheyGo) {
  const QByteArray json = R"({"runs":[{"id":1},{"id":2,"checks":[{"x":true}]}],"total":2})";
  // Values kept after their parents are gone, made in every way a value is made.
  std::optional<JsonValue> check;
  QList<JsonValue> items;
  JsonValue total;
  {
    const JsonValue root = JsonValue::parse(json);
    items = root.member("runs").elements();
    // value(0) gives a default value instead of asserting if the list is empty; a missing member
    // is then caught by the check after the block.
    check = items[1].member(QStringLiteral("checks")).elements().value(0).optionalMember("x");
    total = JsonValue::parse(json).member(QStringLiteral("total"));  // a member of a passing value
  }
  ASSERT_TRUE(check);
  EXPECT_EQ(check->codingPath(), (QStringList{"runs", "Index 1", "checks", "Index 0", "x"}));
  EXPECT_EQ(items[0].codingPath(), (QStringList{"runs", "Index 0"}));
  EXPECT_EQ(total.codingPath(), QStringList{"total"});
  try {
    check->as<QString>();
    ADD_FAILURE() << "a boolean read as a text";
  } catch (const DecodingError& e) {
    EXPECT_EQ(e.codingPathText(), QStringLiteral("runs.Index 1.checks.Index 0.x"));
  }
  // A value copied from one kept elsewhere has that one's path, not its old one.
  JsonValue copy = items[0];
  copy = total;
  EXPECT_EQ(copy.codingPath(), QStringList{"total"});
  // Keys given as texts and as literals find the same members.
  EXPECT_EQ(items[1].get<qint64>(QStringLiteral("id")), items[1].get<qint64>("id"));
  // has looks at direct members only: x lies inside the first element of checks, not in the item
  // itself.
  EXPECT_TRUE(items[1].has("checks") && items[1].has(QStringLiteral("checks")) && !items[1].has("x"));
}

TEST(Json, MembersAreFoundInSmallAndLargeObjectsAlike) {
  // A record's few keys and a large map's many are searched in different ways.
  for (const int size : {1, 12, 20, 21, 64}) {
    SCOPED_TRACE(size);
    QByteArray json = "{";
    // Keys are written from the highest down, so lookup cannot lean on their order in the text. k0
    // comes last and closes the object.
    for (int i = size - 1; i >= 0; --i)
      json += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + (i ? "," : "}");
    const JsonValue v = JsonValue::parse(json);
    for (int i = 0; i < size; ++i) EXPECT_EQ(v.get<int>(QStringLiteral("k%1").arg(i)), i);
    EXPECT_EQ(v.get<int>("k0"), 0);
    // k is a prefix of every key and the next one is just past the last, so a prefix match or a
    // search settling for a neighbour would fail here.
    EXPECT_EQ(v.opt<int>("k"), std::nullopt);
    EXPECT_EQ(v.opt<int>(QStringLiteral("k%1").arg(size)), std::nullopt);
    EXPECT_EQ((v.as<QMap<QString, int>>().size()), size);
  }
}

TEST(Json, SortedCompactWritesKeysInOrder) {
  // The keys are given out of order on purpose, and the slash must come out unescaped.
  QJsonObject o{{"zeta", 1}, {"alpha", "a/b"}, {"mid", QJsonArray{true}}};
  EXPECT_EQ(json::sortedCompact(o), QByteArray(R"({"alpha":"a/b","mid":[true],"zeta":1})"));
}
