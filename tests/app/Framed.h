#pragma once
// Whether the keyboard's focus frame shows: the pixels of a widget's picture in the palette's
// highlight colour, within `area` (the whole widget when empty).
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

namespace veldin::test {

inline int framed(QWidget* widget, QRect area = {}) {
  const QImage image = widget->grab().toImage();
  const QColor ring = widget->palette().color(QPalette::Active, QPalette::Highlight);
  area = area.isNull() ? image.rect() : area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y) == ring;
  return n;
}

}  // namespace veldin::test
