#pragma once
// Reading colours off what a widget draws: a symbol's picture, or a part of a grabbed widget
// (a label as its button or row draws it), counted pixel by pixel.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <utility>

namespace veldin::test {

inline bool nearColour(QColor a, QColor b, int d) {
  return std::abs(a.red() - b.red()) <= d && std::abs(a.green() - b.green()) <= d && std::abs(a.blue() - b.blue()) <= d;
}

// The clearly drawn pixels of a picture and those among them that pass `test` (antialiased
// edges mix with the background and are left out).
inline std::pair<int, int> ink(const QImage& image, const std::function<bool(QColor)>& test) {
  int drawn = 0;
  int passing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() < 250) continue;
      ++drawn;
      passing += test(c);
    }
  return {drawn, passing};
}

// The pixels of `part`'s rectangle in the picture of `root` (which holds it) that pass `test`.
inline int countPixels(QWidget* root, QWidget* part, const std::function<bool(QColor)>& test) {
  const QImage image = root->grab().toImage();
  const qreal dpr = image.devicePixelRatio();
  const QRect r(QPoint(part->mapTo(root, QPoint()) * dpr), part->size() * dpr);
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.rect().contains(x, y) && test(image.pixelColor(x, y))) ++n;
  return n;
}

}  // namespace veldin::test
