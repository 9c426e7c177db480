/*
 * Supplies the colours and fonts that widgets draw with. A widget's palette decides between two
 * fixed colour tables, one light and one dark, whose link colour alone comes from the appearance's
 * palette. Text styles are sizes scaled from the application's font, so the whole scale follows
 * that font, and the fixed-width fonts borrow their size from the same calculation.
 */
#include "app/widgets/Look.h"

#include "kit/Appearance.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace veldin {

Look Look::light() {
  Look l;
  l.dark = false;
  l.background = QColor(Qt::white);
  l.primary = QColor(0x1D, 0x1D, 0x1F);
  l.secondary = QColor(0x80, 0x80, 0x85);
  l.tertiary = QColor(0xB0, 0xB0, 0xB5);
  l.quaternary = QColor(0xD8, 0xD8, 0xDC);
  l.red = QColor(0xFF, 0x3B, 0x30);
  l.orange = QColor(0xFF, 0x95, 0x00);
  l.yellow = QColor(0xE6, 0xB4, 0x00);
  l.green = QColor(0x28, 0xA7, 0x45);
  l.blue = QColor(0x00, 0x7A, 0xFF);
  l.purple = QColor(0xAF, 0x52, 0xDE);
  l.gray = QColor(0x8E, 0x8E, 0x93);
  l.card = QColor(0xFB, 0xFB, 0xFC);
  // Static, so the appearance's palette is read on the first call only and later calls reuse the
  // colour.
  static const QColor link = qim::Appearance::light().palette().color(QPalette::Link);
  l.link = link;
  return l;
}

Look Look::darkLook() {
  Look l;
  l.dark = true;
  l.background = QColor(0x1E, 0x1E, 0x1E);
  l.primary = QColor(0xEB, 0xEB, 0xF0);
  l.secondary = QColor(0x98, 0x98, 0x9D);
  l.tertiary = QColor(0x6A, 0x6A, 0x6E);
  l.quaternary = QColor(0x44, 0x44, 0x48);
  l.red = QColor(0xFF, 0x45, 0x3A);
  l.orange = QColor(0xFF, 0x9F, 0x0A);
  l.yellow = QColor(0xFF, 0xD6, 0x0A);
  l.green = QColor(0x32, 0xD7, 0x4B);
  l.blue = QColor(0x0A, 0x84, 0xFF);
  l.purple = QColor(0xBF, 0x5A, 0xF2);
  l.gray = QColor(0x98, 0x98, 0x9D);
  l.card = QColor(0x2A, 0x2A, 0x2C);
  static const QColor link = qim::Appearance::darkAppearance().palette().color(QPalette::Link);
  l.link = link;
  return l;
}

Look Look::forDark(bool dark) { return dark ? darkLook() : light(); }

Look Look::of(const QWidget* widget) {
  // Without a widget the application's palette decides. The result is a plain value: after a
  // palette change it has to be asked for again.
  const QPalette p = widget ? widget->palette() : QApplication::palette();
  return forDark(qim::isDark(p));
}

// These five colours take no account of the look, so they are the same in light and dark.
QColor Look::ok() { return QColor::fromRgbF(0.2f, 0.62f, 0.38f, 1.0f); }
QColor Look::ko() { return QColor::fromRgbF(0.84f, 0.3f, 0.26f, 1.0f); }
QColor Look::coral() { return QColor(222, 78, 60); }
QColor Look::accent() { return QColor::fromRgbF(0.87f, 0.44f, 0.29f, 1.0f); }
QColor Look::alert() { return QColor::fromRgbF(0.87f, 0.31f, 0.24f, 1.0f); }

QFont styleFont(TextStyle style, QFont::Weight weight) {
  // Sizes in points relative to a 13-point body, as the desktop's text styles go.
  double size = 13;
  bool headline = false;
  switch (style) {
    case TextStyle::caption2: size = 10; break;
    case TextStyle::caption: size = 10; break;
    case TextStyle::footnote: size = 10.5; break;
    case TextStyle::subheadline: size = 11; break;
    case TextStyle::callout: size = 12; break;
    case TextStyle::body: size = 13; break;
    // As large as the body, so only weight sets it apart: Normal is raised to semibold below,
    // while Bold stays Bold.
    case TextStyle::headline: size = 13; headline = true; break;
    case TextStyle::title3: size = 15; break;
    case TextStyle::title2: size = 17; break;
    case TextStyle::title: size = 22; break;
    case TextStyle::largeTitle: size = 26; break;
    case TextStyle::figure: size = 28; break;
  }
  QFont f = QApplication::font();
  // pointSizeF() is -1 for a font sized in pixels, and 10 then stands in as the body size. With a
  // 10-point application font, a title becomes 10 * 22 / 13, about 16.9 points.
  const double body = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
  f.setPointSizeF(body * size / 13.0);
  // A headline is semibold at least.
  f.setWeight(headline && weight <= QFont::DemiBold ? qim::semiboldWeight(f) : weight);
  return f;
}

QFont monoFont(TextStyle style, QFont::Weight weight) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Only the size is taken from the style; the weight is used as given, so a headline is not
  // raised to semibold here.
  f.setPointSizeF(styleFont(style).pointSizeF());
  f.setWeight(weight);
  return f;
}

QColor withAlpha(QColor color, double opacity) {
  // Replaces the colour's own alpha rather than multiplying it. Out-of-range values are clamped,
  // so 1.4 gives full opacity and -0.2 none.
  color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
  return color;
}

}  // namespace veldin
