#include "core/base/Json.h"

#include <gtest/gtest.h>

using namespace veldin;
using Kind = DecodingError::Kind;

namespace {

struct Sample {
  QString name;
  bool enabled = false;
  int count = 0;
  std::optional<QString> note;
  QList<qint64> ids;
  friend bool operator==(const Sample&, const Sample&) = default;

  static Sample decode(const JsonValue& v) {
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
  ADD_FAILURE() << "decoded without error: " << json.constData();
  return DecodingError(Kind::dataCorrupted, {}, {});
}

}  // namespace

TEST(Json, DecodesARecordWithRequiredAndOptionalMembers) {
  const auto s = JsonValue::decode<Sample>(
      R"({"name":"a","enabled":true,"count":3,"note":null,"ids":[1,9007199254740993],"extra":{}})");
  EXPECT_EQ(s, (Sample{"a", true, 3, std::nullopt, {1, 9007199254740993LL}}));
  const auto noted = JsonValue::decode<Sample>(R"({"name":"","enabled":false,"count":-2,"note":""})");
  EXPECT_EQ(noted.note, QString(""));  // present and empty is not absent
  EXPECT_TRUE(noted.ids.isEmpty());
}

TEST(Json, FailuresCarryKindPathAndDescription) {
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
    EXPECT_EQ(DecodingError::kindName(e.kind()), DecodingError::kindName(c.kind));
    EXPECT_EQ(e.codingPathText(), QString(c.path));
    EXPECT_FALSE(e.debugDescription().isEmpty());
  }
}

TEST(Json, MissingKeyNamesTheKey) {
  const DecodingError e = decodeError(R"({"name":"a","count":1})");
  EXPECT_EQ(e.kind(), Kind::keyNotFound);
  EXPECT_TRUE(e.debugDescription().contains("\"enabled\""));
}

TEST(Json, TopLevelScalarsAndMaps) {
  EXPECT_EQ(JsonValue::decode<QString>("\"x\""), "x");
  EXPECT_EQ(JsonValue::decode<double>("2"), 2.0);
  const auto map = JsonValue::decode<QMap<QString, int>>(R"({"b":2,"a":1})");
  EXPECT_EQ(map.keys(), (QList<QString>{"a", "b"}));
  EXPECT_EQ(JsonValue::decode<std::optional<int>>("null"), std::nullopt);
}

TEST(Json, SortedCompactWritesKeysInOrder) {
  QJsonObject o{{"zeta", 1}, {"alpha", "a/b"}, {"mid", QJsonArray{true}}};
  EXPECT_EQ(json::sortedCompact(o), QByteArray(R"({"alpha":"a/b","mid":[true],"zeta":1})"));
}
