// The short French forms the screens need and Qt lacks: dollars, significant digits, short
// counts and relative dates.
#include "core/base/Fr.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

const QString nbsp = QString(QChar(0x00A0));

TEST(FrShortForms, DollarsAndSignificantDigits) {
  EXPECT_EQ(Fr::dollars(1.5, 2), "1,50" + nbsp + "$US");
  // Thousands are split by the narrow U+202F, but U+00A0 stands before the sign; the two look
  // alike in a failure message.
  EXPECT_EQ(Fr::dollars(1234.567, 2), QString::fromUtf8("1\u202F234,57") + nbsp + "$US");
  // The digit count limits the decimals, not the integer part: 1234.5 keeps all four digits, and
  // its half goes to the even neighbour, 1234. Trailing zeros are dropped, so 0.00999 rounds to
  // 0.010 and reads 0,01.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.0042, "0,0042"}, {0.00456, "0,0046"}, {0.005, "0,005"}, {0.0095, "0,0095"},
               {0.00999, "0,01"},  {1.5, "1,5"},        {12.34, "12"},   {1234.5, "1\u202F234"},
               {0, "0"},           {-0.0042, "-0,0042"}};
  for (const auto& c : cases) EXPECT_EQ(Fr::significant(c.value, 2), QString::fromUtf8(c.text)) << c.value;
}

TEST(FrShortForms, CountsInTheFrenchShortForm) {
  // Rounding can carry into the next unit: 999999 would be 1000 k, so it reads 1 M. Below ten of a
  // unit one decimal is kept unless it is zero (1500 gives 1,5 k); from ten on there is none
  // (12345 gives 12 k).
  const struct {
    qint64 count;
    const char* text;
  } cases[] = {{0, "0"},           {999, "999"},          {1000, "1\u00A0k"},       {1500, "1,5\u00A0k"},
               {12345, "12\u00A0k"}, {999999, "1\u00A0M"}, {1234567, "1,2\u00A0M"}, {2500000000, "2,5\u00A0Md"},
               {-1500, "-1,5\u00A0k"}};
  for (const auto& c : cases) EXPECT_EQ(Fr::compact(c.count), QString::fromUtf8(c.text)) << c.count;
}

TEST(FrShortForms, RelativeDates) {
  // A fixed now, passed in by hand, keeps the expected texts independent of the clock.
  const QDateTime now = QDateTime::fromString("2026-03-05T12:00:00Z", Qt::ISODate);
  const auto at = [](const char* text) { return QDateTime::fromString(text, Qt::ISODate); };
  const struct {
    QDateTime date;
    const char* text;
  } cases[] = {
      {now.addSecs(-30), "à l’instant"},
      {now.addSecs(-60), "il y a 1 minute"},
      {now.addSecs(-5 * 60), "il y a 5 minutes"},
      {now.addSecs(-2 * 3600), "il y a 2 heures"},
      {at("2026-03-04T20:00:00Z"), "hier"},
      {at("2026-03-04T08:00:00Z"), "hier"},
      {at("2026-03-03T12:00:00Z"), "avant-hier"},
      {at("2026-03-02T12:00:00Z"), "il y a 3 jours"},
      {at("2026-02-26T12:00:00Z"), "la semaine dernière"},
      {at("2026-02-12T12:00:00Z"), "il y a 3 semaines"},
      {at("2025-12-05T12:00:00Z"), "il y a 3 mois"},
      {at("2024-03-05T12:00:00Z"), "il y a 2 ans"},
      {now.addSecs(2 * 3600), "dans 2 heures"},
      {at("2026-03-06T12:00:00Z"), "demain"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Fr::relative(c.date, now, QTimeZone::utc()), QString::fromUtf8(c.text)) << c.date.toString(Qt::ISODate).toStdString();
  // Two hours before, across midnight, is still hours, not yesterday; the days follow the zone.
  const QDateTime night = at("2026-03-05T01:00:00Z");
  EXPECT_EQ(Fr::relative(at("2026-03-04T23:00:00Z"), night, QTimeZone::utc()), "il y a 2 heures");
  // In UTC both instants fall on 4 March. In Paris they are 15:00 on the 4th and 00:30 on the 5th,
  // so nine and a half hours read as yesterday.
  EXPECT_EQ(Fr::relative(at("2026-03-04T14:00:00Z"), at("2026-03-04T23:30:00Z"), QTimeZone("Europe/Paris")), "hier");
}

}  // namespace
