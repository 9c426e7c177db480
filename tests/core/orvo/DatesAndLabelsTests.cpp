/*
 * Checks the date format accepted from Orvo and the French labels for statuses and durations.
 * Dates are tested twice: through the parser alone, then through a small record, where a failure
 * must also carry the right kind and the offending text. The label functions are plain mappings
 * checked by tables of inputs.
 */
#include "core/orvo/Models.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace veldin;

namespace {
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// A minimal record with one required and one optional date, enough to reach the decoder's date
// handling without a real model.
struct Stamp {
  QDateTime at;
  std::optional<QDateTime> ended;
  static Stamp decode(const JsonValue& v) {
    return {v.get<QDateTime>("at"), v.opt<QDateTime>("ended")};
  }
};
}  // namespace

TEST(PeskDate, AcceptsBothInternetForms) {
  // Results are in UTC whatever the offset: 09:15:30+01:00 is 08:15:30, and 23:30 at -01:00 on 31
  // December falls in the next year. Fractions may have from one to nine digits here, and those
  // past the millisecond are dropped.
  const struct {
    const char* text;
    QDateTime expected;
  } cases[] = {
      {"2026-03-01T08:15:30.123Z", utc(2026, 3, 1, 8, 15, 30, 123)},
      {"2026-03-01T08:15:30Z", utc(2026, 3, 1, 8, 15, 30)},
      {"2026-03-01T09:15:30+01:00", utc(2026, 3, 1, 8, 15, 30)},
      {"2026-03-01T06:45:30-01:30", utc(2026, 3, 1, 8, 15, 30)},
      {"2026-03-01T08:15:30.5Z", utc(2026, 3, 1, 8, 15, 30, 500)},
      {"2026-03-01T08:15:30.123456789+00:00", utc(2026, 3, 1, 8, 15, 30, 123)},
      {"2026-12-31T23:30:00-01:00", utc(2027, 1, 1, 0, 30, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = PeskDate::parse(c.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, c.expected);
    // QDateTime equality compares instants, so a result kept in another offset would pass the line
    // above.
    EXPECT_EQ(parsed->timeSpec(), Qt::UTC);
  }
}

TEST(PeskDate, RefusesOtherForms) {
  // The offset needs its colon, the seconds are required and the day must exist. The texts ending
  // in a newline matter because a pattern closed with $ alone would accept them.
  for (const char* text : {"2026-03-01", "2026-03-01T08:15:30", "2026-03-01 08:15:30Z",
                           "2026-03-01T08:15:30+0100", "2026-02-30T08:15:30Z",
                           "2026-03-01T24:00:00Z", "2026-03-01T08:15Z", "hier", "",
                           " 2026-03-01T08:15:30Z", "2026-03-01T08:15:30.Z",
                           "2026-03-01T08:15:30Z\n", "2026-03-01T08:15:30.123+01:00\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(PeskDate::parse(text).has_value());
  }
}

TEST(PeskDate, DecoderFailsOnBadDatesWithTheText) {
  // A text that is no date counts as corrupted data, a number as the wrong type, and a null or
  // missing required key each have a kind of their own.
  const struct {
    const char* json;
    DecodingError::Kind kind;
    const char* description;  // empty: any
  } cases[] = {
      {R"({"at":"2026-03-01"})", DecodingError::Kind::dataCorrupted, "bad date 2026-03-01"},
      {R"({"at":"2026-03-01T08:15:30"})", DecodingError::Kind::dataCorrupted,
       "bad date 2026-03-01T08:15:30"},
      {R"({"at":"hier"})", DecodingError::Kind::dataCorrupted, "bad date hier"},
      {R"({"at":"2026-03-01T08:15:30Z","ended":"demain"})", DecodingError::Kind::dataCorrupted,
       "bad date demain"},
      {R"({"at":1772352930})", DecodingError::Kind::typeMismatch, ""},
      {R"({"at":null})", DecodingError::Kind::valueNotFound, ""},
      {R"({})", DecodingError::Kind::keyNotFound, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      PeskDate::decode<Stamp>(c.json);
      ADD_FAILURE() << "decoded";
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      if (*c.description) {
        EXPECT_EQ(e.debugDescription(), QString(c.description));
      }
    }
  }
  // Null is an error for the required date but means absent for the optional one.
  const auto ok = PeskDate::decode<Stamp>(R"({"at":"2026-03-01T08:15:30Z","ended":null})");
  EXPECT_EQ(ok.at, utc(2026, 3, 1, 8, 15, 30));
  EXPECT_FALSE(ok.ended.has_value());
}

TEST(Labels, StatusLabels) {
  // Statuses match exactly, and an unknown one is returned as it came, including "Running" and "
  // done".
  const struct {
    const char* status;
    const char* label;
  } cases[] = {
      {"pending", "À faire"}, {"planning", "À faire"},   {"running", "En cours"},
      {"in_progress", "En cours"}, {"active", "En cours"}, {"completed", "Fait"},
      {"success", "Fait"},    {"done", "Fait"},          {"failure", "Échec"},
      {"failed", "Échec"},    {"timeout", "Trop long"},  {"skipped", "Sauté"},
      {"aborted", "Arrêté"},  {"blocked", "Bloqué"},     {"paused", "En pause"},
      {"Running", "Running"}, {"", ""},                  {" done", " done"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(statusLabel(QString::fromUtf8(c.status)), QString::fromUtf8(c.label)) << c.status;
}

TEST(Labels, DurationLabels) {
  // Units are cut, not rounded: 1999 ms is 1 s, and 5459000 ms is 1 h 30 min 59 s shown without
  // its seconds. Hours don't turn into days, so 360000000 ms is 100 h. Negative values, however
  // large, are shown as plain milliseconds.
  const struct {
    qint64 ms;
    const char* label;
  } cases[] = {
      {999, "999 ms"},         {1000, "1 s"},            {1999, "1 s"},
      {59999, "59 s"},         {60000, "1 min 00 s"},    {61500, "1 min 01 s"},
      {3599999, "59 min 59 s"}, {3600000, "1 h 00 min"}, {5459000, "1 h 30 min"},
      {360000000, "100 h 00 min"}, {0, "0 ms"},          {-5, "-5 ms"},
      {-120000, "-120000 ms"},
  };
  for (const auto& c : cases) EXPECT_EQ(durationLabel(c.ms), QString(c.label)) << c.ms;
}

TEST(Labels, FailureStatusesAgreeWithTheFailureLabel) {
  for (const char* status : {"failure", "failed", "timeout"}) EXPECT_TRUE(isFailureStatus(status)) << status;
  // An aborted run isn't a failure, and neither case nor spaces are forgiven.
  for (const char* status : {"Failure", "success", "done", "", "aborted", "failed "})
    EXPECT_FALSE(isFailureStatus(status)) << status;
}
