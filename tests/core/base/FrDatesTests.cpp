/*
 * Pins the French date texts and that the day, month and clock time follow the zone passed in, not
 * UTC.
 */
#include "core/base/Fr.h"

#include <gtest/gtest.h>

using namespace veldin;

TEST(FrDates, DaysAndMonthsInTheGivenZone) {
  const QTimeZone paris("Europe/Paris");
  // Paris is one hour ahead in winter, so this instant is already 00:30 on 1 January 2026 there:
  // day, month and year all change.
  const QDateTime lateNight = QDateTime::fromString("2025-12-31T23:30:00Z", Qt::ISODate);
  EXPECT_EQ(Fr::day(lateNight, paris), "1 janv. 2026");
  EXPECT_EQ(Fr::day(lateNight, QTimeZone::utc()), "31 déc. 2025");
  EXPECT_EQ(Fr::day(QDateTime::fromString("2025-07-14T10:00:00Z", Qt::ISODate), paris),
            "14 juil. 2025");
  EXPECT_EQ(Fr::monthYear(lateNight, paris), "janv. 2026");
  EXPECT_EQ(Fr::monthYear(QDateTime::fromString("2025-03-15T12:00:00Z", Qt::ISODate), paris),
            "mars 2025");
  EXPECT_EQ(Fr::weekdayDay(QDate(2025, 1, 2)), "jeudi 2 janv. 2025");
  EXPECT_EQ(Fr::dateTime(QDateTime::fromString("2025-02-03T08:05:00Z", Qt::ISODate), paris),
            "3 févr. 2025 à 09:05");
}
