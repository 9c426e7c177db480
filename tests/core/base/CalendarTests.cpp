#include "core/base/Calendar.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {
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
  EXPECT_EQ(cal.addMonths(utc("2028-03-31T10:00:00Z"), -1), utc("2028-02-29T11:00:00Z"));
  EXPECT_EQ(cal.addMonths(utc("2026-01-10T08:00:00Z"), -1), utc("2025-12-10T08:00:00Z"));
  EXPECT_EQ(cal.addDays(utc("2026-03-28T12:00:00Z"), 1), utc("2026-03-29T11:00:00Z"));
  EXPECT_EQ(cal.daysBetween(utc("2026-03-01T22:59:00Z"), utc("2026-03-01T23:01:00Z")), 1);
  EXPECT_TRUE(cal.isSameDay(utc("2026-03-01T23:01:00Z"), utc("2026-03-02T22:00:00Z")));
}

TEST(Calendar, WeeksStartOnMondayWithIsoNumbers) {
  const Calendar cal = Calendar::paris();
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
    int year = 0;
    EXPECT_EQ(cal.weekOfYear(utc(c.at), &year), c.week) << c.at;
    EXPECT_EQ(year, c.year) << c.at;
    EXPECT_EQ(cal.weekOfYear(utc(c.at)), cal.date(utc(c.at)).weekNumber()) << c.at;
  }
}
