/*
 * Checks how notification settings decode from a JSON answer and what is written back when they
 * are saved. One sample answer feeds the tests: they decode it as it stands, or pass it through
 * the edit helpers to change one member and look for the failure expected there. The update tests
 * go the other way, from a decoded object to JSON, and then decode that JSON again to show that
 * nothing is lost between the two forms.
 */
#include <gtest/gtest.h>

#include "DecodeCases.h"
#include "core/orvo/models/Notify.h"

using namespace veldin;
using namespace veldin::test;
using Kind = DecodingError::Kind;

namespace {

// Failure paths such as "events.1.level" count on this order, with run_failed at 0 and run_done at
// 1. The ntfy "token" has no place in the decoded value, so decoding must succeed while ignoring
// it.
const QJsonObject kSettings = QJsonDocument::fromJson(R"({
  "ntfy": {"server": "https://ntfy.sh", "topic": "studio", "token_set": true, "token": "never read"},
  "channels": {"ntfy": true, "macos": false, "google_chat": true},
  "google_chat": {"configured": true, "webhook": "https://chat.example/…"},
  "events": [
    {"type": "run_failed", "ev": "R1", "label": "Échec d’un run", "send": true, "level": "urgent"},
    {"type": "run_done", "ev": "R2", "label": "Run fini", "send": false, "level": "silent"}
  ]
})")
                                  .object();

NotifySettings decodeSettings(const QByteArray& json) {
  return PeskDate::decode<NotifySettings>(json);
}

}  // namespace

TEST(NotifyLevel, RawValuesAndLabels) {
  const QList<NotifyLevel> all = NotifyLevels::allCases();
  ASSERT_EQ(all,
            (QList<NotifyLevel>{NotifyLevel::silent, NotifyLevel::normal, NotifyLevel::urgent}));
  QStringList raws, labels;
  for (const NotifyLevel level : all) {
    raws << rawValue(level);
    labels << label(level);
    EXPECT_EQ(fromRaw<NotifyLevel>(rawValue(level)), level);
  }
  EXPECT_EQ(raws, (QStringList{"silent", "normal", "urgent"}));
  EXPECT_EQ(labels, (QStringList{"Point", "Coup d’œil", "Interruption"}));
  // Raw values match exactly, case included, and an unknown one gives an empty optional instead of
  // a default level.
  EXPECT_EQ(fromRaw<NotifyLevel>("Urgent"), std::nullopt);
  EXPECT_EQ(fromRaw<NotifyLevel>("loud"), std::nullopt);
}

TEST(NotifySettings, DecodesTheAnswer) {
  const NotifySettings s = decodeSettings(bytes(kSettings));
  EXPECT_EQ(s.ntfy, (NotifySettings::Ntfy{"https://ntfy.sh", "studio", true}));
  EXPECT_EQ(s.channels, (NotifyChannels{true, false, true}));
  EXPECT_EQ(s.googleChat, (NotifySettings::GoogleChat{true, "https://chat.example/…"}));
  ASSERT_EQ(s.events.size(), 2);
  EXPECT_EQ(s.events[0],
            (NotifyEvent{"run_failed", "R1", "Échec d’un run", true, NotifyLevel::urgent}));
  EXPECT_EQ(s.events[1].level, NotifyLevel::silent);

  // An empty list is a valid answer and stays empty when written, whereas a null "events" fails to
  // decode.
  const NotifySettings none = decodeSettings(edited(kSettings, "events", QJsonArray{}));
  EXPECT_TRUE(none.events.isEmpty());
  EXPECT_TRUE(NotifySettingsUpdate(none, std::nullopt).toJson()["events"].toArray().isEmpty());
}

TEST(NotifySettings, EveryKeyIsRequired) {
  // The kind depends on how the value is wrong: 1 for a level's text would be the wrong type,
  // while "loud" is a string that names no level and so counts as corrupted data. A removed key is
  // reported at its parent, so dropping "ntfy.token_set" is expected at "ntfy".
  expectFailures<NotifySettings>(kSettings,
                                 {
                                     {"google_chat", missing, Kind::keyNotFound},
                                     {"google_chat.webhook", QJsonValue::Null, Kind::valueNotFound},
                                     {"ntfy.token_set", missing, Kind::keyNotFound},
                                     {"ntfy.server", 1, Kind::typeMismatch},
                                     {"channels.macos", "no", Kind::typeMismatch},
                                     {"channels", missing, Kind::keyNotFound},
                                     {"events", QJsonValue::Null, Kind::valueNotFound},
                                     {"events.1.level", "loud", Kind::dataCorrupted},
                                     {"events.1.level", "Silent", Kind::dataCorrupted},
                                     {"events.0.send", 1, Kind::typeMismatch},
                                     {"events.0.ev", missing, Kind::keyNotFound},
                                     {"events.0", QJsonValue::Null, Kind::valueNotFound},
                                 });
}

TEST(NotifySettings, EqualityTellsAChange) {
  const NotifySettings a = decodeSettings(bytes(kSettings));
  NotifySettings b = decodeSettings(bytes(kSettings));
  EXPECT_EQ(a, b);
  // A change deep inside one event must make the whole settings unequal.
  b.events[1].level = NotifyLevel::normal;
  EXPECT_NE(a, b);
  b = a;
  b.channels.macos = true;
  EXPECT_NE(a, b);
}

TEST(NotifySettings, UpdateCarriesWhatTheScreenEdits) {
  const NotifySettings s = decodeSettings(bytes(kSettings));

  // Without a token the key is left out altogether, not sent empty. Labels, "ev" codes and the
  // Google Chat block are not written here either.
  const QJsonObject kept = NotifySettingsUpdate(s, std::nullopt).toJson();
  EXPECT_EQ(kept, QJsonDocument::fromJson(R"({
    "ntfy": {"server": "https://ntfy.sh", "topic": "studio"},
    "channels": {"ntfy": true, "macos": false, "google_chat": true},
    "events": [{"type": "run_failed", "send": true, "level": "urgent"},
               {"type": "run_done", "send": false, "level": "silent"}]
  })")
                      .object());
  EXPECT_FALSE(kept["ntfy"].toObject().contains("token"));

  const NotifySettingsUpdate withToken(s, QString(" tk "));
  // The token is passed on as given, with its surrounding spaces.
  EXPECT_EQ(withToken.toJson()["ntfy"].toObject()["token"], QJsonValue(" tk "));

  // What is written reads back as the same channels and events.
  EXPECT_EQ(PeskDate::decode<NotifyChannels>(bytes(s.channels.toJson())), s.channels);
  // An event's own toJson keeps "ev" and "label", which the update drops; without them this decode
  // would fail, as the event requires "ev".
  for (const NotifyEvent& e : s.events)
    EXPECT_EQ(PeskDate::decode<NotifyEvent>(bytes(e.toJson())), e);
}
