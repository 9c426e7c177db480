// The look's colourings: a tinted symbol's pixels take its colour, a symbol and a text coloured
// from the look follow a change of look, light and dark.
#include "app/widgets/Icons.h"
#include "app/widgets/SymbolInk.h"
#include "app/widgets/SymbolMasks.h"
#include "app/widgets/Tint.h"
#include "kit/Appearance.h"
#include "../Pixels.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// Every symbol, at the sides the window draws them at (their masks drawn ahead) and at others,
// in two colours: the picture is its file recoloured and rendered, to two units of a channel
// (where shapes overlap, a mask and a drawing round apart).
TEST(TintedSymbols, EverySymbolDrawsAsItsRecolouredFileAtEverySide) {
  const QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
  ASSERT_GT(files.size(), 50);
  int masked = 0;
  for (const QString& file : files) {
    const QString name = file.chopped(4);
    QFile svg(QStringLiteral(":/icons/") + file);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray bytes = svg.readAll();
    if (SymbolInk::oneInk(bytes)) {
      for (const int side : SymbolInk::kMaskSides) EXPECT_FALSE(SymbolMasks::find(name, side).isNull()) << file.toStdString();
      ++masked;
    }
    for (const QColor& colour : {QColor(0xD0, 0x30, 0x20), QColor(0xEB, 0xEB, 0xF0)})
      for (const int points : {16, 24, 20})
        for (const qreal scale : {1.0, 2.0}) {
          QImage expected(QSize(points, points) * scale, QImage::Format_ARGB32_Premultiplied);
          expected.fill(Qt::transparent);
          {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            QSvgRenderer(SymbolInk::recoloured(bytes, colour)).render(&painter, QRectF(QPoint(), expected.size()));
          }
          // Painted as a list's row or a button paints it.
          QImage drawn(expected.size(), QImage::Format_ARGB32_Premultiplied);
          drawn.setDevicePixelRatio(scale);
          drawn.fill(Qt::transparent);
          {
            QPainter painter(&drawn);
            Icons::tinted(name, colour).paint(&painter, QRect(0, 0, points, points));
          }
          ASSERT_EQ(drawn.size(), expected.size()) << file.toStdString();
          int worst = 0;
          for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
              const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
              worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
          EXPECT_LE(worst, 2) << file.toStdString() << " " << points << " pt @" << scale << " " << colour.name().toStdString();
        }
  }
  // Most symbols are of one ink; a symbol with white cut-outs is drawn from its file.
  EXPECT_GT(masked, files.size() / 2);
  EXPECT_FALSE(SymbolInk::oneInk(QByteArrayLiteral(R"(<svg><circle r="4"/><path fill="#fff" d="M0 0h1v1z"/></svg>)")));
  EXPECT_TRUE(SymbolInk::oneInk(QByteArrayLiteral(R"(<svg fill="none"><path stroke="#000" d="M0 0h1"/></svg>)")));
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
