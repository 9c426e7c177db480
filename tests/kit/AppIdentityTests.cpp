/*
 * Checks the kit's eight identities and their textures, from data to pixels. The first tests pin
 * names, accents and order, then the geometry: elements() is asked for small areas, chosen so that
 * a run of lines ends just inside or outside them. The later tests paint, and compare the
 * texture's own drawing with a plain drawing of the same elements, so that reference is only as
 * good as the geometry tests above it. The last test writes a sheet of all the textures in both
 * looks.
 */
#include "kit/AppIdentity.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "kit/Snapshot.h"
#include "Snapshots.h"

using namespace qim;
using Texture = AppIdentity::Texture;
using Kind = TextureShape::Kind;
using Paint = TextureElement::Paint;

namespace {

// Takes the first point of each shape, which is enough to place a vertical line. Each shape must
// hold at least one point, since first() may not be called on an empty list.
QList<double> xs(const TextureElement& element) {
  QList<double> values;
  for (const auto& shape : element.shapes) values.append(shape.points.first().x());
  return values;
}

// The same for horizontal lines, which their first y places.
QList<double> ys(const TextureElement& element) {
  QList<double> values;
  for (const auto& shape : element.shapes) values.append(shape.points.first().y());
  return values;
}

}  // namespace

TEST(AppIdentity, TexturesAreMadeFromTheirExactNames) {
  const QStringList names{"notch", "notebook", "blueprint", "filmStrip", "dots", "ledger", "bubbles", "morph"};
  ASSERT_EQ(AppIdentity::allTextures().size(), names.size());
  for (qsizetype i = 0; i < names.size(); ++i) {
    EXPECT_EQ(rawValue(AppIdentity::allTextures()[i]), names[i]);
    // The way back from the name must give the same value, so a texture stored by name is found
    // again.
    EXPECT_EQ(fromRaw<Texture>(names[i]), AppIdentity::allTextures()[i]);
  }
  EXPECT_EQ(fromRaw<Texture>(QStringLiteral("filmStrip")), Texture::filmStrip);
  // Near misses in case or punctuation, and the empty name, give no texture rather than the
  // closest one.
  for (const char* other : {"FilmStrip", "film-strip", "filmstrip", ""})
    EXPECT_EQ(fromRaw<Texture>(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(AppIdentity, TheEightIdentitiesInOrder) {
  const struct {
    const char* name;
    const char* hex;
    Texture texture;
  } expected[] = {
      {"Tobrin", "#98b929", Texture::notch},      {"Wesk", "#f15722", Texture::notebook},
      {"Veldin", "#9d6bd8", Texture::blueprint},  {"Ulmara", "#c841d4", Texture::filmStrip},
      {"Dorvik", "#1f71c6", Texture::ledger},     {"Pellory", "#e0a02a", Texture::dots},
      {"Zarni", "#e0478e", Texture::bubbles},     {"Brommel", "#c2103f", Texture::morph},
  };
  ASSERT_EQ(AppIdentity::all().size(), 8);
  for (int i = 0; i < 8; ++i) {
    const AppIdentity& identity = AppIdentity::all()[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(identity.name, QString::fromLatin1(expected[i].name));
    EXPECT_EQ(identity.accent.name(), QString::fromLatin1(expected[i].hex));
    EXPECT_EQ(identity.accent.alphaF(), 1.0);
    EXPECT_EQ(identity.accent, identity.accent.toRgb());  // held as RGB: equality compares the colour model too
    EXPECT_EQ(identity.texture, expected[i].texture);
  }
  EXPECT_EQ(AppIdentity::veldin().name, QStringLiteral("Veldin"));
  // The same accent as #9d6bd8 in the table: 0x9d is 157, 0x6b is 107 and 0xd8 is 216.
  EXPECT_EQ(AppIdentity::veldin().accent, QColor::fromRgb(157, 107, 216));
  EXPECT_EQ(AppIdentity::dorvik().texture, Texture::ledger);
  EXPECT_EQ(AppIdentity::brommel().name, QStringLiteral("Brommel"));
}

TEST(AppTextureGeometry, EachTextureHasItsElementsPaintsAndWidths) {
  const struct {
    Texture texture;
    // The paint and stroke width of each element, in drawing order. An element without a width is
    // filled, not stroked.
    QList<std::pair<Paint, std::optional<double>>> elements;
  } cases[] = {
      {Texture::notch, {{Paint::faint, 0.6}, {Paint::accent, std::nullopt}}},
      {Texture::notebook, {{Paint::faint, 0.6}, {Paint::accent, 1.0}}},
      {Texture::blueprint, {{Paint::accent, 0.4}, {Paint::accent, 0.4}, {Paint::accent, 1.0}, {Paint::accent, 1.0}}},
      {Texture::filmStrip, {{Paint::mid, std::nullopt}, {Paint::faint, 0.6}, {Paint::faint, 0.6}}},
      {Texture::dots, {{Paint::mid, std::nullopt}}},
      {Texture::ledger, {{Paint::faint, 0.5}, {Paint::accent, 0.8}, {Paint::accent, 0.8}, {Paint::accent, 0.8}, {Paint::accent, 0.8}}},
      {Texture::bubbles, {{Paint::faint, 0.8}}},
      {Texture::morph, {{Paint::accent, 0.9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.texture).toStdString());
    const auto elements = qim::elements(c.texture, QSizeF(600, 400));
    ASSERT_EQ(elements.size(), c.elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
      EXPECT_EQ(elements[i].paint, c.elements[i].first) << i;
      EXPECT_EQ(elements[i].strokeWidth, c.elements[i].second) << i;
      // With the winding rule, overlapping shapes that run the same way stay filled, where the
      // odd-even default of QPainterPath would leave a hole.
      EXPECT_EQ(elements[i].path().fillRule(), Qt::WindingFill);
    }
  }
}

TEST(AppTextureGeometry, NotchRingsStopBelowTheLargerSideAndTheTabStays) {
  const auto wide = elements(Texture::notch, QSizeF(100, 30));
  ASSERT_EQ(wide[0].shapes.size(), 3);
  // The radii grow by 36 from 40. On this area the third, 112, is still given, and a fourth of 148
  // is not.
  const double radii[] = {40, 76, 112};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(wide[0].shapes[i].kind, Kind::circle);
    EXPECT_DOUBLE_EQ(wide[0].shapes[i].radius, radii[i]);
    EXPECT_EQ(wide[0].shapes[i].rect.center(), QPointF(50, 0));
  }
  ASSERT_EQ(wide[1].shapes.size(), 1);
  // The tab starts 12 above the area and is 26 high, so it reaches down to y = 14. Its corner
  // radius equals the part above the edge, which leaves the upper rounded corners out of sight.
  EXPECT_EQ(wide[1].shapes[0].rect, QRectF(0, -12, 100, 26));
  EXPECT_DOUBLE_EQ(wide[1].shapes[0].radius, 12);

  // Here even the first ring, of radius 40, is left out, while the tab does not depend on the
  // rings.
  const auto square = elements(Texture::notch, QSizeF(30, 30));
  EXPECT_TRUE(square[0].shapes.isEmpty());
  EXPECT_EQ(square[1].shapes.size(), 1);
}

TEST(AppTextureGeometry, LinesFollowTheirRuns) {
  // The first rule would be at y = 28, past a height of 20, but the margin line at x = 28 still
  // runs from top to bottom.
  const auto low = elements(Texture::notebook, QSizeF(300, 20));
  EXPECT_TRUE(low[0].shapes.isEmpty());
  EXPECT_EQ(xs(low[1]), QList<double>{28});
  EXPECT_EQ(low[1].shapes[0].points.last(), QPointF(28, 20));

  const auto notebook = elements(Texture::notebook, QSizeF(300, 84));
  EXPECT_EQ(ys(notebook[0]), (QList<double>{28, 56}));  // 84 is not below 84

  // Thin lines come every 24 points and heavy ones every 120. The line at x = 240 is left out
  // because it is not below the width, while y = 120 fits in 130. The thin runs keep their line at
  // 120, so a heavy line is laid over a thin one there.
  const auto blueprint = elements(Texture::blueprint, QSizeF(240, 130));
  EXPECT_EQ(xs(blueprint[0]), (QList<double>{24, 48, 72, 96, 120, 144, 168, 192, 216}));
  EXPECT_EQ(ys(blueprint[1]), (QList<double>{24, 48, 72, 96, 120}));
  EXPECT_EQ(xs(blueprint[2]), QList<double>{120});
  EXPECT_EQ(ys(blueprint[3]), QList<double>{120});

  const auto ledger = elements(Texture::ledger, QSizeF(150, 60));
  EXPECT_EQ(ys(ledger[0]), (QList<double>{26, 52}));
  // Each of the four elements after the rules holds one vertical line. At a width of 150 one of
  // them falls at -50, left of the area, and is still listed: the test expects no clipping here.
  const double right[] = {12, 15, -50, 50};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(xs(ledger[1 + i]), QList<double>{right[i]});

  // Holes are 10 wide and 3 in from each side, so the right one starts at 200 - 3 - 10 = 187. They
  // come every 18 points, and the next, at y = 44, is past 40. The lines mirror each other too, at
  // 16 and 200 - 16 = 184.
  const auto film = elements(Texture::filmStrip, QSizeF(200, 40));
  ASSERT_EQ(film[0].shapes.size(), 4);  // y = 8 and 26, each side
  EXPECT_EQ(film[0].shapes[0].rect, QRectF(3, 8, 10, 8));
  EXPECT_EQ(film[0].shapes[1].rect, QRectF(187, 8, 10, 8));
  EXPECT_EQ(film[0].shapes[2].rect.top(), 26);
  EXPECT_DOUBLE_EQ(film[0].shapes[0].radius, 2);
  EXPECT_EQ(xs(film[1]), QList<double>{16});
  EXPECT_EQ(xs(film[2]), QList<double>{184});
}

TEST(AppTextureGeometry, DotsBubblesAndMorphCorners) {
  const auto dots = elements(Texture::dots, QSizeF(40, 40));
  ASSERT_EQ(dots[0].shapes.size(), 1);
  // A dot of radius 1 centred on (20, 20).
  EXPECT_EQ(dots[0].shapes[0].rect, QRectF(19, 19, 2, 2));

  // The first row of bubbles starts at y = 30, which is not below a height of 30.
  EXPECT_TRUE(elements(Texture::bubbles, QSizeF(500, 30))[0].shapes.isEmpty());
  const auto bubbles = elements(Texture::bubbles, QSizeF(100, 200));
  ASSERT_EQ(bubbles[0].shapes.size(), 2);  // the first row's bubble and its tail; none in the second
  EXPECT_EQ(bubbles[0].shapes[0].rect, QRectF(30, 30, 54, 30));
  EXPECT_DOUBLE_EQ(bubbles[0].shapes[0].radius, 12);
  // The tail starts and ends at y = 59, one point inside the bubble, whose lower edge is at 60.
  EXPECT_EQ(bubbles[0].shapes[1].points, (QList<QPointF>{{42, 59}, {38, 68}, {52, 59}}));
  // Each bubble is followed by its tail, so two bubbles in row 0 take shapes 0 to 3 and shape 4
  // opens row 1. That row is shifted by 80, half the step of 160 between bubbles.
  const auto odd = elements(Texture::bubbles, QSizeF(300, 200));
  ASSERT_EQ(odd[0].shapes.size(), 8);  // row 0: x = 30, 190; row 1: x = 110, 270
  EXPECT_EQ(odd[0].shapes[4].rect.topLeft(), QPointF(110, 120));

  // Corners grow from left to right in proportion to the centre's x, up to half the side of 14: 7
  // × 24 / 440 is 0.38 and 7 × 420 / 440 is 6.68. The first shape is nearly a square and the last
  // nearly a circle.
  const auto morph = elements(Texture::morph, QSizeF(440, 30));
  ASSERT_EQ(morph[0].shapes.size(), 10);  // x = 24 … 420 in one row at y = 24
  EXPECT_NEAR(morph[0].shapes.first().radius, 0.38, 0.005);
  EXPECT_NEAR(morph[0].shapes.last().radius, 6.68, 0.005);
  EXPECT_EQ(morph[0].shapes.last().rect, QRectF(413, 17, 14, 14));
  const auto tiny = elements(Texture::morph, QSizeF(1, 30));
  EXPECT_TRUE(tiny[0].shapes.isEmpty());  // 24 is not below 1
}

TEST(AppTextureGeometry, PaintsTakeTheirOpacities) {
  const Appearance light = Appearance::light();
  const AppIdentity& veldin = AppIdentity::veldin();
  // Opacities are compared within a tolerance, since QColor holds its channels as integers.
  EXPECT_NEAR(paintColor(Paint::faint, veldin, light).alphaF(), 0.26, 0.005);
  EXPECT_NEAR(paintColor(Paint::mid, veldin, light).alphaF(), 0.4, 0.005);
  const QColor accent = paintColor(Paint::accent, veldin, light);
  EXPECT_NEAR(accent.alphaF(), 0.32, 0.005);
  // rgb() leaves the alpha out, so this compares the hue of the accent alone, whatever its
  // opacity.
  EXPECT_EQ(accent.rgb(), veldin.accent.rgb());
  EXPECT_NE(paintColor(Paint::faint, veldin, light).rgb(),
            paintColor(Paint::faint, veldin, Appearance::darkAppearance()).rgb());
}

namespace {

// DrawChildren without DrawWindowBackground keeps the widget's own window background out of the
// image, so a pixel nothing was painted on stays transparent. allTransparent() relies on this.
QImage render(QWidget& widget, QSize size) {
  widget.resize(size);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

bool allTransparent(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

// A texture on a light background, drawn by the texture itself or, as the reference it must
// match whatever way it takes, element by element as the elements say.
enum class Drawing { byTexture, byElements };

QImage drawn(Drawing way, const AppIdentity& identity, QSize size, double scale, QPointF offset,
             const Appearance& appearance) {
  // The image is sized in device pixels but painted in points, thanks to its device pixel ratio. A
  // size of 1001 × 481 at 1.25 gives 1251.25 × 601.25, rounded to 1251 × 601.
  QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(QColor(0xfa, 0xf8, 0xf5));
  QPainter painter(&image);
  painter.translate(offset);
  // The area shrinks by the offset so that it still ends at the image's lower right corner: 600 ×
  // 400 moved by (37, 11) leaves 563 × 389.
  const QSizeF area = QSizeF(size) - QSizeF(offset.x(), offset.y());
  if (way == Drawing::byTexture) {
    AppTexture::draw(identity, painter, area, appearance);
    return image;
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const TextureElement& element : elements(identity.texture, area)) {
    const QColor color = paintColor(element.paint, identity, appearance);
    if (!element.strokeWidth) {
      painter.fillPath(element.path(), color);
      continue;
    }
    QPen pen(color, *element.strokeWidth);
    // QPen ends lines with a square cap by default, which would lengthen each one by half its
    // width at both ends.
    pen.setCapStyle(Qt::FlatCap);
    painter.strokePath(element.path(), pen);
  }
  return image;
}

// Gives the largest difference found in any colour channel of any pixel: (10, 20, 30) against (12,
// 20, 25) gives 5. Alpha is not compared. Both images must have 32-bit pixels, and b must be at
// least as large as a, whose size drives the loops.
int largestChannelGap(const QImage& a, const QImage& b) {
  int gap = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      gap = std::max({gap, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                      std::abs(qBlue(p[x]) - qBlue(q[x]))});
  }
  return gap;
}

}  // namespace

// However the texture is painted (the window's blueprint is drawn once per period and copied),
// every pixel is the one its lines give, to the rounding of a blend: at the screen's scales, at the window's usual sizes and
// at sizes that stop just past or short of a line, on a painter moved as a child widget's is.
TEST(AppTexture, EveryPixelIsTheOneItsLinesGive) {
  struct Case {
    QSize size;
    double scale;
    QPointF offset;
  };
  // A blueprint line falls at 240: a width of 240 leaves it out, 241 takes it in and a height of
  // 239 stops just short. The 40 × 30 area is smaller than the 120 points between heavy lines.
  const Case cases[] = {
      {{1180, 760}, 1, {}},    {{1180, 760}, 2, {}},      {{1001, 481}, 1.25, {}},   {{240, 240}, 1, {}},
      {{241, 239}, 1.5, {}},   {{600, 400}, 1, {37, 11}}, {{600, 400}, 2, {20, 8}},  {{600, 400}, 1.25, {37, 11}},
      {{40, 30}, 1, {}},       {{730, 515}, 1.75, {4, 0}},
  };
  for (const Appearance& appearance : {Appearance::light(), Appearance::darkAppearance()})
    for (const AppIdentity& identity : {AppIdentity::veldin(), AppIdentity::wesk()})
      for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3 at %4, offset %5,%6")
                         .arg(identity.name).arg(c.size.width()).arg(c.size.height()).arg(c.scale)
                         .arg(c.offset.x()).arg(c.offset.y()).toStdString());
        EXPECT_LE(largestChannelGap(drawn(Drawing::byElements, identity, c.size, c.scale, c.offset, appearance),
                                    drawn(Drawing::byTexture, identity, c.size, c.scale, c.offset, appearance)),
                  2);  // where two lines cross, blending them in another order rounds otherwise
      }
}

TEST(AppTexture, DrawsNothingWhenTransparencyIsReduced) {
  AppTexture texture(AppIdentity::veldin());
  // Seeing something painted first gives the second check its meaning: a texture that never drew
  // would pass it as well.
  EXPECT_FALSE(allTransparent(render(texture, QSize(200, 200))));
  Appearance reduced = Appearance::light();
  reduced.reduceTransparency = true;
  texture.setAppearance(reduced);
  EXPECT_TRUE(allTransparent(render(texture, QSize(200, 200))));
}

TEST(AppBackdrop, ShowsBackgroundTextureAndTheAccentStripInFront) {
  const QColor background(0x20, 0x30, 0x40);
  AppBackdrop backdrop(AppIdentity::veldin(), background);
  auto* content = new QLabel(QStringLiteral("Contenu"));
  content->setMinimumHeight(120);
  backdrop.setContent(content);
  const QImage textured = render(backdrop, QSize(300, 150));
  // The strip is 8 high, so y = 4 is inside it. With a line every 24 points, x = 250 lies between
  // 240 and 264 and y = 140 between 120 and 144, while x = 120 is a heavy line.
  EXPECT_EQ(textured.pixelColor(150, 4), AppIdentity::veldin().accent);    // the strip, over everything
  EXPECT_EQ(textured.pixelColor(250, 140), background);                    // between the lines
  EXPECT_NE(textured.pixelColor(120, 140), background);                    // on a heavy blueprint line

  Appearance reduced = Appearance::light();
  reduced.reduceTransparency = true;
  backdrop.setAppearance(reduced);
  const QImage plain = render(backdrop, QSize(300, 150));
  // The pixel that was on a heavy line is now plain background, while the strip, which is not part
  // of the texture, keeps its colour.
  EXPECT_EQ(plain.pixelColor(120, 140), background);
  EXPECT_EQ(plain.pixelColor(150, 4), AppIdentity::veldin().accent);
  EXPECT_EQ(backdrop.strip()->height(), 8);
}

TEST(AppTexture, SnapshotOfAllEightTextures) {
  QWidget sheet;
  auto* grid = new QGridLayout(&sheet);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setSpacing(12);
  int i = 0;
  for (const AppIdentity& identity : AppIdentity::all()) {
    // Created without a parent: addWidget() gives it to the sheet, which deletes it.
    auto* backdrop = new AppBackdrop(identity);
    auto* label = new QLabel(identity.name + QStringLiteral(" · ") + rawValue(identity.texture));
    label->setContentsMargins(12, 16, 12, 12);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    backdrop->setContent(label);
    // Four columns of 270, three gaps of 12 and two margins of 16 make 1148, which fits in the
    // 1180 of the snapshot.
    backdrop->setMinimumSize(270, 200);
    // Four to a row: the fifth identity, i = 4, goes to row 1, column 0.
    grid->addWidget(backdrop, i / 4, i % 4);
    ++i;
  }
  const QString path = test::snapshotPath(QStringLiteral("Textures.png"));
  writeSnapshot(&sheet, 1180, false, path);
  const QImage image(path);
  // A sheet 1180 points wide is written at two pixels per point.
  EXPECT_EQ(image.width(), 2360);
  writeSnapshot(&sheet, 1180, true, test::snapshotPath(QStringLiteral("Textures-dark.png")));
}
