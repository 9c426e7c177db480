// The board's number formats: the French texts of whole numbers, percentages, euros and hours,
// and the dash for a value that cannot be converted.
#include "app/widgets/Formats.h"
#include "app/widgets/Look.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veldin;

namespace {

// The function pointer lets one table drive all four formatters, and text is the exact string
// expected, separators included.
struct Case {
  QString (*format)(double);
  double value;
  QString text;
};

// The two spaces look alike in a failure message but are different characters: nn groups the
// thousands and stands before %, nb stands before €.
const QString nn = QString(QChar(0x202F));   // narrow no-break space
const QString nb = QString(QChar(0x00A0));   // no-break space

TEST(Formats, WriteTheBoardsFiguresInFrench) {
  const QList<Case> cases = {
      {Formats::integer, 1234.5, "1" + nn + "235"},
      {Formats::integer, 2.5, "3"},
      {Formats::integer, -2.5, "-3"},
      {Formats::integer, 0, "0"},
      {Formats::percent, 0.953, "95" + nn + "%"},
      {Formats::percent, 1, "100" + nn + "%"},
      {Formats::percent, 0, "0" + nn + "%"},
      {Formats::percent, 0.125, "12" + nn + "%"},
      {Formats::percent, 0.155, "16" + nn + "%"},
      {Formats::percent, 12.5, "1" + nn + "250" + nn + "%"},
      {Formats::eur, 1234.4, "1" + nn + "234" + nb + QString::fromUtf8("€")},
      {Formats::eur, 2.5, "2" + nb + QString::fromUtf8("€")},
      {Formats::eur, 3.5, "4" + nb + QString::fromUtf8("€")},
      {Formats::eur, -2, "-2" + nb + QString::fromUtf8("€")},
      {Formats::hours, 3.25, "3,2 h"},
      {Formats::hours, 3, "3,0 h"},
      {Formats::hours, 9.96, "10,0 h"},
      {Formats::hours, 0, "0,0 h"},
      {Formats::hours, 10, "10 h"},
      {Formats::hours, 10.5, "11 h"},
      {Formats::hours, 1234, "1234 h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(c.format(c.value), c.text);
  }
}

// 9.3e18 lies just above the largest signed 64-bit integer, about 9.22e18, so the limit is tested
// closely as well as by far larger values.
TEST(Formats, AValueBeyondAWholeNumberGivesTheDash) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 1e19, -1e19, 9.3e18};
  for (double v : bad) {
    SCOPED_TRACE(v);
    EXPECT_EQ(Formats::integer(v), Formats::none());
    EXPECT_EQ(Formats::eur(v), Formats::none());
    EXPECT_EQ(Formats::hours(v), Formats::none());
  }
  // percent multiplies by 100 before it rounds, so it reaches the limit at a value a hundred times
  // smaller and is tested apart from the loop.
  EXPECT_EQ(Formats::percent(std::numeric_limits<double>::quiet_NaN()), Formats::none());
  EXPECT_EQ(Formats::percent(1e17), Formats::none());  // 1e19 per cent
  EXPECT_EQ(Formats::none(), QString(QChar(0x2013)));
}

// QColor compares 16-bit channels, so the fractions must match as fractions: 0.62 rounded to 158
// of 255 would not be equal.
TEST(Palette, TheBoardsColoursAreTheirSRGBValues) {
  EXPECT_EQ(Look::ok(), QColor::fromRgbF(0.2f, 0.62f, 0.38f));
  EXPECT_EQ(Look::ko(), QColor::fromRgbF(0.84f, 0.3f, 0.26f));
  EXPECT_EQ(Look::coral(), QColor(222, 78, 60));
  EXPECT_EQ(Look::accent(), QColor::fromRgbF(0.87f, 0.44f, 0.29f));
  EXPECT_FALSE(Look::light().dark);
  EXPECT_TRUE(Look::darkLook().dark);
  EXPECT_LT(Look::darkLook().background.lightnessF(), 0.5);
  EXPECT_GT(Look::light().background.lightnessF(), 0.5);
}

}  // namespace
