// The look's colourings: a tinted symbol's pixels take its colour, a symbol and a text coloured
// from the look follow a change of look, light and dark.
#include "app/widgets/Icons.h"
#include "app/widgets/Tint.h"
#include "kit/Appearance.h"
#include "../Pixels.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace veldin;

namespace {

using test::ink;
using test::nearColour;

TEST(TintedSymbols, ThePixelsTakeTheColourAndCutOutsStayWhite) {
  const QColor red(0xD0, 0x30, 0x20);
  const auto [drawn, red_] = ink(Icons::pixmap(QStringLiteral("ant"), red, 24).toImage(),
                                 [&](QColor c) { return nearColour(c, red, 2); });
  EXPECT_GT(drawn, 20);
  EXPECT_EQ(red_, drawn);
  // A filled symbol: its ink in the colour, its white mark kept.
  const QColor blue(0x10, 0x60, 0xE0);
  const QImage filled = Icons::pixmap(QStringLiteral("checkmark.circle.fill"), blue, 24).toImage();
  const auto [all, blues] = ink(filled, [&](QColor c) { return nearColour(c, blue, 2); });
  const auto [all2, whites] = ink(filled, [](QColor c) { return nearColour(c, Qt::white, 2); });
  EXPECT_GT(blues, all / 2);
  EXPECT_GT(whites, 10);
  EXPECT_EQ(all, all2);
  // A name from outside without a file still draws something, and says it has no file.
  EXPECT_FALSE(Icons::has(QStringLiteral("no.such.symbol")));
  EXPECT_FALSE(Icons::icon(QStringLiteral("no.such.symbol")).isNull());
  EXPECT_TRUE(Icons::has(QStringLiteral("doc.on.doc")));
}

// A symbol and texts coloured from the look inside a page that changes look: each takes the
// colour of the new look, the symbol redrawn.
TEST(TintedSymbols, FollowTheLookLightAndDark) {
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  auto* symbol = new QLabel(&page);
  Icons::set(symbol, QStringLiteral("paperplane"), 16);
  auto* warning = new QLabel(&page);
  Icons::set(warning, QStringLiteral("exclamationmark.triangle"), 16, Tint::orange);
  auto* button = new QPushButton(QStringLiteral("Copier"), &page);
  Icons::set(button, QStringLiteral("doc.on.doc"));
  auto* inButton = new QLabel(QStringLiteral("il y a 3 heures"), button);
  Tint::set(inButton, Tint::secondary);
  for (QWidget* w : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(warning), static_cast<QWidget*>(button)})
    layout->addWidget(w);
  for (const bool dark : {false, true, false}) {
    qim::applyAppearance(&page, qim::Appearance::forDark(dark));
    const Look look = Look::forDark(dark);
    const auto [drawn, primary] = ink(symbol->pixmap().toImage(), [&](QColor c) { return nearColour(c, look.primary, 2); });
    EXPECT_GT(drawn, 10) << dark;
    EXPECT_EQ(primary, drawn) << dark;
    const auto [drawnW, orange] = ink(warning->pixmap().toImage(), [&](QColor c) { return nearColour(c, look.orange, 2); });
    EXPECT_GT(drawnW, 10) << dark;
    EXPECT_EQ(orange, drawnW) << dark;
    const QImage onButton = button->icon().pixmap(QSize(16, 16), 2.0).toImage();
    const auto [drawnB, text] = ink(onButton, [&](QColor c) { return nearColour(c, button->palette().color(QPalette::ButtonText), 2); });
    EXPECT_GT(drawnB, 10) << dark;
    EXPECT_EQ(text, drawnB) << dark;
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), look.primary) << dark;
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      EXPECT_EQ(inButton->palette().color(role), look.secondary) << dark << " " << int(role);
  }
}

}  // namespace
