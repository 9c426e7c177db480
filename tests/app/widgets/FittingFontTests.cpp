// The largest font of a style that fits a text in a width: the style's own when the text fits,
// smaller only as far as needed, never below the floor's.
#include "app/widgets/Controls.h"
#include "app/widgets/Look.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace veldin;

namespace {

TEST(FittingFont, TheLargestThatFitsDownToTheFloor) {
  const QString prompt = QStringLiteral("Cherche un projet, un bug, un run, un automatisme, une release, une carte…");
  const QFont large = styleFont(TextStyle::title2, QFont::Bold);
  const QFont body = styleFont(TextStyle::body, QFont::Bold);
  const int atLarge = QFontMetrics(large).horizontalAdvance(prompt);
  const int atBody = QFontMetrics(body).horizontalAdvance(prompt);
  ASSERT_LT(atBody, atLarge);
  const struct {
    const char* what;
    int width;
    double size;  // 0: between the floor and the style
  } cases[] = {
      {"room to spare", atLarge + 20, large.pointSizeF()},
      {"just the room", atLarge, large.pointSizeF()},
      {"between", (atLarge + atBody) / 2, 0},
      {"too narrow", atBody - 20, body.pointSizeF()},
  };
  for (const auto& c : cases) {
    const QFont font = fittingFont(TextStyle::title2, TextStyle::body, prompt, c.width, QFont::Bold);
    EXPECT_EQ(font.weight(), QFont::Bold) << c.what;
    EXPECT_EQ(font.family(), large.family()) << c.what;
    if (c.size > 0) {
      EXPECT_DOUBLE_EQ(font.pointSizeF(), c.size) << c.what;
      continue;
    }
    EXPECT_LT(font.pointSizeF(), large.pointSizeF()) << c.what;
    EXPECT_GT(font.pointSizeF(), body.pointSizeF()) << c.what;
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(prompt), c.width) << c.what;
    // A quarter point larger would not fit: it is the largest that does.
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 0.25);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(prompt), c.width) << c.what;
  }
}

}  // namespace
