/*
 * Checks day, week, month and wall-clock arithmetic around clock changes, where a local day is not
 * 24 hours long. Instants are compared in UTC, while the expected values follow the zone of the
 * calendar under test. Paris is one hour ahead of UTC in winter and two in summer, so its midnight
 * appears as 23:00 or 22:00 UTC on the day before.
 */
#include "core/base/Calendar.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {
// An offset in the text is honoured: 00:30 on 28 March at +02:00 becomes 22:30 UTC on 27 March.
QDateTime utc(const char* text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }
}  // namespace

TEST(Calendar, DaysAndMonthsInParis) {
  const Calendar cal = Calendar::paris();
  // 23:30 UTC on 31 March is already 1 April in Paris (summer time).
  EXPECT_EQ(cal.date(utc("2026-03-31T23:30:00Z")), QDate(2026, 4, 1));
  EXPECT_EQ(cal.startOfDay(utc("2026-03-31T23:30:00Z")), utc("2026-03-31T22:00:00Z"));
  EXPECT_EQ(cal.startOfDay(utc("2026-01-15T12:00:00Z")), utc("2026-01-14T23:00:00Z"));
  EXPECT_EQ(cal.startOfMonth(utc("2026-03-15T12:00:00Z")), utc("2026-02-28T23:00:00Z"));
  // Month arithmetic keeps the local time of day and clamps to the month's last day.
  EXPECT_EQ(cal.addMonths(utc("2026-03-31T10:00:00Z"), -1), utc("2026-02-28T11:00:00Z"));
  // 2028 is a leap year, so the same step clamps to 29 February.
  EXPECT_EQ(cal.addMonths(utc("2028-03-31T10:00:00Z"), -1), utc("2028-02-29T11:00:00Z"));
  EXPECT_EQ(cal.addMonths(utc("2026-01-10T08:00:00Z"), -1), utc("2025-12-10T08:00:00Z"));
  // 13:00 in Paris stays 13:00 on the next day, but the clocks have gone forward in between, so
  // only 23 hours pass.
  EXPECT_EQ(cal.addDays(utc("2026-03-28T12:00:00Z"), 1), utc("2026-03-29T11:00:00Z"));
  // Two minutes apart, yet on either side of midnight in Paris (23:59 and 00:01): local dates are
  // counted, not elapsed hours.
  EXPECT_EQ(cal.daysBetween(utc("2026-03-01T22:59:00Z"), utc("2026-03-01T23:01:00Z")), 1);
  EXPECT_TRUE(cal.isSameDay(utc("2026-03-01T23:01:00Z"), utc("2026-03-02T22:00:00Z")));
}

TEST(Calendar, WeeksStartOnMondayWithIsoNumbers) {
  const Calendar cal = Calendar::paris();
  // A Wednesday, whose week began on Monday 2 March at 00:00 in Paris.
  EXPECT_EQ(cal.startOfWeek(utc("2026-03-04T12:00:00Z")), utc("2026-03-01T23:00:00Z"));
  const struct {
    const char* at;
    int week;
    int year;
  } cases[] = {{"2026-01-01T12:00:00Z", 1, 2026},
               {"2027-01-01T12:00:00Z", 53, 2026},
               {"2025-12-29T12:00:00Z", 1, 2026},
               {"2026-12-31T12:00:00Z", 53, 2026},
               {"2026-06-15T12:00:00Z", 25, 2026}};
  for (const auto& c : cases) {
    // Receives the year the week belongs to, which can differ from the date's: 1 January 2027 is
    // in week 53 of 2026, and 29 December 2025 in week 1 of 2026.
    int year = 0;
    EXPECT_EQ(cal.weekOfYear(utc(c.at), &year), c.week) << c.at;
    EXPECT_EQ(year, c.year) << c.at;
    EXPECT_EQ(cal.weekOfYear(utc(c.at)), cal.date(utc(c.at)).weekNumber()) << c.at;
  }
}

TEST(Calendar, StepsIntoAMidnightGapLandAfterIt) {
  // Beirut moves its clocks from midnight to 1:00 on 29 March 2026, Santiago on 6 September.
  Calendar beirut;
  beirut.timeZone = QTimeZone("Asia/Beirut");
  Calendar santiago;
  santiago.timeZone = QTimeZone("America/Santiago");
  ASSERT_TRUE(beirut.timeZone.isValid() && santiago.timeZone.isValid());
  // A step keeps the local time of day unless the day it reaches skips that time. In Beirut, 00:30
  // on 28 March plus one day would be 00:30 on the 29th, which does not exist, so it lands on
  // 01:00; plus two days, 00:30 exists again and is kept.
  const struct {
    const char* what;
    const Calendar& cal;
    QDateTime (*step)(const Calendar&, const QDateTime&);
    const char* from;
    const char* to;
  } cases[] = {
      {"a day into the gap", beirut, [](const Calendar& c, const QDateTime& t) { return c.addDays(t, 1); },
       "2026-03-28T00:30:00+02:00", "2026-03-29T01:00:00+03:00"},
      {"a day back into the gap", beirut, [](const Calendar& c, const QDateTime& t) { return c.addDays(t, -1); },
       "2026-03-30T00:00:00+03:00", "2026-03-29T01:00:00+03:00"},
      {"months into the gap", beirut, [](const Calendar& c, const QDateTime& t) { return c.addMonths(t, 2); },
       "2026-01-29T00:15:00+02:00", "2026-03-29T01:00:00+03:00"},
      {"a day past the gap keeps its time", beirut,
       [](const Calendar& c, const QDateTime& t) { return c.addDays(t, 2); },
       "2026-03-28T00:30:00+02:00", "2026-03-30T00:30:00+03:00"},
      {"a month into the gap", santiago, [](const Calendar& c, const QDateTime& t) { return c.addMonths(t, 1); },
       "2026-08-06T00:00:00-04:00", "2026-09-06T01:00:00-03:00"},
      {"a week into the gap", santiago, [](const Calendar& c, const QDateTime& t) { return c.addDays(t, 7); },
       "2026-08-30T00:45:00-04:00", "2026-09-06T01:00:00-03:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QDateTime got = c.step(c.cal, utc(c.from));
    ASSERT_TRUE(got.isValid());
    EXPECT_EQ(got, utc(c.to));
    // Inside the gap: the day's first instant, as startOfDay gives it.
    if (c.cal.date(got) == QDate(2026, 3, 29) || c.cal.date(got) == QDate(2026, 9, 6)) {
      EXPECT_EQ(got, c.cal.startOfDay(got));
    }
  }
}

TEST(Calendar, AWallClockTimeIsItsFirstInstantOrTheEndOfTheGap) {
  const Calendar cal = Calendar::paris();
  // Hides the text version above within this test.
  const auto utc = [](int y, int mo, int d, int h, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
  };
  // A wall-clock time the day skips is the first instant after the gap.
  EXPECT_EQ(cal.instant(QDate(2025, 3, 30), QTime(2, 30)), utc(2025, 3, 30, 1));
  // The first time after the gap, so it is the same instant as the skipped 2:30.
  EXPECT_EQ(cal.instant(QDate(2025, 3, 30), QTime(3, 0)), utc(2025, 3, 30, 1));
  EXPECT_EQ(cal.instant(QDate(2025, 3, 30), QTime(1, 59)), utc(2025, 3, 30, 0, 59));
  // A time that occurs twice (the clocks go back) is its first instant.
  EXPECT_EQ(cal.instant(QDate(2025, 10, 26), QTime(2, 30)), utc(2025, 10, 26, 0, 30));
  // Past the repeated hour winter time holds, so one hour is taken off here, against two for the
  // first 2:30.
  EXPECT_EQ(cal.instant(QDate(2025, 10, 26), QTime(3, 30)), utc(2025, 10, 26, 2, 30));
  EXPECT_EQ(cal.instant(QDate(2025, 7, 1), QTime(20, 0)), utc(2025, 7, 1, 18));
}
