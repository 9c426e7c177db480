/*
 * Checks French decimal and euro texts: rounding, grouping, the comma and the sign. Expected texts
 * are put together from the named spaces below, because an ordinary space would look the same and
 * not match.
 */
#include "core/base/Fr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace veldin;

namespace {
const QString nnbsp = QStringLiteral("\u202F");
const QString nbsp = QStringLiteral("\u00A0");
}  // namespace

// Ties are judged on the shortest decimal text of the double and go to the even digit, so 0.35 and
// 0.45 both give 0,4.
TEST(Fr, DecimalRoundsTheShortestTextHalfToEven) {
  // A carry can lengthen the number: 999.5 becomes 1000 and then needs a separator, so grouping
  // must follow rounding.
  const struct {
    double value;
    int digits;
    QString text;
  } cases[] = {
      {0.35, 1, QStringLiteral("0,4")},    // binary 0.34999…: the written text decides
      {0.25, 1, QStringLiteral("0,2")},
      {0.45, 1, QStringLiteral("0,4")},
      {2.5, 0, QStringLiteral("2")},
      {3.5, 0, QStringLiteral("4")},
      {2.51, 0, QStringLiteral("3")},
      {2.05, 1, QStringLiteral("2,0")},
      {9.96, 1, QStringLiteral("10,0")},
      {99.5, 0, QStringLiteral("100")},
      {1.0, 2, QStringLiteral("1,00")},
      {1234.5, 1, QStringLiteral("1") + nnbsp + QStringLiteral("234,5")},
      {1234567.0, 0, QStringLiteral("1") + nnbsp + QStringLiteral("234") + nnbsp +
                         QStringLiteral("567")},
      {999.5, 0, QStringLiteral("1") + nnbsp + QStringLiteral("000")},
      {-1.25, 1, QStringLiteral("-1,2")},
      {-0.4, 0, QStringLiteral("0")},  // rounds to zero: no sign
      {0.0, 1, QStringLiteral("0,0")},
      {1e-7, 2, QStringLiteral("0,00")},
      {12.0, -1, QStringLiteral("12")},
  };
  for (const auto& c : cases) {
    // std::to_string prints six decimals, so the 1e-7 case shows up as 0.000000 in a failure
    // trace.
    SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.digits));
    EXPECT_EQ(Fr::decimal(c.value, c.digits), c.text);
  }
}

TEST(Fr, EurosPutANoBreakSpaceBeforeTheSignAndTheMinusInFront) {
  EXPECT_EQ(Fr::euros(2.5, 0), QStringLiteral("2") + nbsp + QStringLiteral("€"));
  EXPECT_EQ(Fr::euros(1234.6, 0),
            QStringLiteral("1") + nnbsp + QStringLiteral("235") + nbsp + QStringLiteral("€"));
  EXPECT_EQ(Fr::euros(-3.5, 2), QStringLiteral("-3,50") + nbsp + QStringLiteral("€"));
  EXPECT_EQ(Fr::euros(1000, 0),
            QStringLiteral("1") + nnbsp + QStringLiteral("000") + nbsp + QStringLiteral("€"));
}

// Only a non-empty text is required for NaN and infinity; its wording is left open.
TEST(Fr, NonFiniteValuesDoNotCrash) {
  EXPECT_FALSE(Fr::decimal(std::numeric_limits<double>::quiet_NaN(), 1).isEmpty());
  EXPECT_FALSE(Fr::euros(std::numeric_limits<double>::infinity(), 0).isEmpty());
}
