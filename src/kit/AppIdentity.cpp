/*
 * Paints a faint decorative texture, tinted with an application's accent colour, behind a window's
 * content. An identity selects a texture, elements() turns it into shapes for a given size, and
 * drawElements() strokes or fills them in list order. AppTexture::draw() first tries a quicker
 * route that tiles one pre-drawn period and finishes the borders line by line; when that route
 * declines, it draws the elements whole. Both widgets paint through draw() and skip the texture
 * when transparency is reduced. AppBackdrop also fills a background and keeps an accent strip
 * above its content.
 */
#include "kit/AppIdentity.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qim {

namespace {

// Indexed by the enumerator's integer value in rawValue(), so the order here must follow the enum
// exactly.
constexpr const char* kTextureRaw[] = {"notch", "notebook", "blueprint", "filmStrip",
                                       "dots",  "ledger",   "bubbles",   "morph"};
// Catches a texture added without its name, as long as morph stays the last enumerator. It checks
// the count alone: two names swapped would still compile.
static_assert(std::size(kTextureRaw) == static_cast<size_t>(AppIdentity::Texture::morph) + 1);

AppIdentity identity(const char* name, int r, int g, int b, AppIdentity::Texture texture) {
  return AppIdentity{QString::fromUtf8(name), QColor::fromRgb(r, g, b), texture};
}

using T = AppIdentity::Texture;
using Paint = TextureElement::Paint;

// a, a + s, a + 2s, … strictly below `limit`.
QList<double> run(double a, double s, double limit) {
  QList<double> values;
  // The step must be positive or the loop would not end. A start at or past the limit gives an
  // empty list, so a small area simply gets no lines; run(24, 24, 100) gives 24, 48, 72, 96.
  for (double v = a; v < limit; v += s) values.append(v);
  return values;
}

TextureShape line(QPointF from, QPointF to) { return {TextureShape::Kind::line, {from, to}, {}, 0}; }
TextureShape vertical(double x, QSizeF size) { return line({x, 0}, {x, size.height()}); }
TextureShape horizontal(double y, QSizeF size) { return line({0, y}, {size.width(), y}); }
// The rectangle is the circle's bounding box, and it is what path() draws from; the radius is only
// carried along.
TextureShape circle(QPointF centre, double radius) {
  return {TextureShape::Kind::circle, {}, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
          radius};
}
TextureShape rounded(QRectF rect, double corner) { return {TextureShape::Kind::roundedRect, {}, rect, corner}; }
TextureShape polyline(QList<QPointF> points) { return {TextureShape::Kind::polyline, std::move(points), {}, 0}; }

TextureElement stroke(QList<TextureShape> shapes, Paint paint, double width) {
  return {std::move(shapes), paint, width};
}
// The missing stroke width is what tells drawElements() to fill the shapes instead of outlining
// them.
TextureElement fill(QList<TextureShape> shapes, Paint paint) { return {std::move(shapes), paint, std::nullopt}; }

QList<TextureShape> verticals(const QList<double>& xs, QSizeF size) {
  QList<TextureShape> shapes;
  for (double x : xs) shapes.append(vertical(x, size));
  return shapes;
}
QList<TextureShape> horizontals(const QList<double>& ys, QSizeF size) {
  QList<TextureShape> shapes;
  for (double y : ys) shapes.append(horizontal(y, size));
  return shapes;
}

}  // namespace

QString rawValue(AppIdentity::Texture texture) {
  return QString::fromLatin1(kTextureRaw[static_cast<int>(texture)]);
}

template <>
std::optional<AppIdentity::Texture> fromRaw<AppIdentity::Texture>(const QString& text) {
  // Compares against rawValue() for each texture, so both directions share one table. The match is
  // exact, including case; other text gives nothing.
  for (const auto texture : AppIdentity::allTextures())
    if (rawValue(texture) == text) return texture;
  return std::nullopt;
}

const QList<AppIdentity::Texture>& AppIdentity::allTextures() {
  static const QList<Texture> textures{T::notch, T::notebook, T::blueprint, T::filmStrip,
                                       T::dots,  T::ledger,   T::bubbles,   T::morph};
  return textures;
}

// These accessors pick identities by position, so reordering the list in all() would silently
// return the wrong application. New entries belong at the end.
const AppIdentity& AppIdentity::tobrin() { return all()[0]; }
const AppIdentity& AppIdentity::wesk() { return all()[1]; }
const AppIdentity& AppIdentity::veldin() { return all()[2]; }
const AppIdentity& AppIdentity::ulmara() { return all()[3]; }
const AppIdentity& AppIdentity::dorvik() { return all()[4]; }
const AppIdentity& AppIdentity::pellory() { return all()[5]; }
const AppIdentity& AppIdentity::zarni() { return all()[6]; }
const AppIdentity& AppIdentity::brommel() { return all()[7]; }

const QList<AppIdentity>& AppIdentity::all() {
  // Built on first use and kept for the life of the program, which is why the accessors can hand
  // out references into it.
  static const QList<AppIdentity> identities{
      identity("Tobrin", 152, 185, 41, T::notch),      identity("Wesk", 241, 87, 34, T::notebook),
      identity("Veldin", 157, 107, 216, T::blueprint), identity("Ulmara", 200, 65, 212, T::filmStrip),
      identity("Dorvik", 31, 113, 198, T::ledger),     identity("Pellory", 224, 160, 42, T::dots),
      identity("Zarni", 224, 71, 142, T::bubbles),     identity("Brommel", 194, 16, 63, T::morph),
  };
  return identities;
}

QPainterPath TextureElement::path() const {
  QPainterPath path;
  // Qt's default odd-even rule would leave holes where shapes of one element overlap; the winding
  // rule keeps shapes drawn in the same direction solid.
  path.setFillRule(Qt::WindingFill);
  for (const TextureShape& shape : shapes) {
    switch (shape.kind) {
      case TextureShape::Kind::line:
      case TextureShape::Kind::polyline:
        if (shape.points.isEmpty()) break;
        // Starting a new subpath keeps separate lines from being joined to each other. Polylines
        // are left open, since the path is not closed after the last point.
        path.moveTo(shape.points.first());
        for (qsizetype i = 1; i < shape.points.size(); ++i) path.lineTo(shape.points[i]);
        break;
      case TextureShape::Kind::circle:
        path.addEllipse(shape.rect);
        break;
      case TextureShape::Kind::roundedRect:
        path.addRoundedRect(shape.rect, shape.radius, shape.radius);
        break;
    }
  }
  return path;
}

QList<TextureElement> elements(AppIdentity::Texture texture, QSizeF size) {
  const double w = size.width();
  const double h = size.height();
  QList<TextureElement> result;
  switch (texture) {
    case T::notch: {
      QList<TextureShape> rings;
      // Rings are centred on the middle of the top edge, so only their lower halves show. For a
      // 400 × 300 area the limit is 480 and the radii run from 40 to 472.
      for (double r : run(40, 36, 1.2 * std::max(w, h))) rings.append(circle({w / 2, 0}, r));
      result.append(stroke(rings, Paint::faint, 0.6));
      // Starts 12 points above the area, exactly its corner radius, so the rounded top corners are
      // hidden and it seems to hang from the edge with 14 points showing.
      result.append(fill({rounded(QRectF(w / 2 - 50, -12, 100, 26), 12)}, Paint::accent));
      break;
    }
    case T::notebook:
      result.append(stroke(horizontals(run(28, 28, h), size), Paint::faint, 0.6));
      result.append(stroke({vertical(28, size)}, Paint::accent, 1));
      break;
    case T::blueprint:
      result.append(stroke(verticals(run(24, 24, w), size), Paint::accent, 0.4));
      result.append(stroke(horizontals(run(24, 24, h), size), Paint::accent, 0.4));
      // Falls on every fifth fine line (5 × 24 = 120), which makes the whole grid repeat every 120
      // points. repeatOf() relies on that period, so a change of spacing here must be carried over
      // there.
      result.append(stroke(verticals(run(120, 120, w), size), Paint::accent, 1));
      result.append(stroke(horizontals(run(120, 120, h), size), Paint::accent, 1));
      break;
    case T::filmStrip: {
      QList<TextureShape> holes;
      for (double y : run(8, 18, h)) {
        holes.append(rounded(QRectF(3, y, 10, 8), 2));
        // Mirrors the left hole: 3 points in from the side, with x running from w - 13 to w - 3.
        holes.append(rounded(QRectF(w - 13, y, 10, 8), 2));
      }
      result.append(fill(holes, Paint::mid));
      result.append(stroke({vertical(16, size)}, Paint::faint, 0.6));
      result.append(stroke({vertical(w - 16, size)}, Paint::faint, 0.6));
      break;
    }
    case T::dots: {
      QList<TextureShape> dots;
      for (double y : run(20, 20, h))
        for (double x : run(20, 20, w)) dots.append(circle({x, y}, 1));
      result.append(fill(dots, Paint::mid));
      break;
    }
    case T::ledger:
      result.append(stroke(horizontals(run(26, 26, h), size), Paint::faint, 0.5));
      // The first two rules are measured from the left side and the last two from the right, so
      // the latter pair follows the right edge when the width changes.
      for (double x : {12.0, 15.0, w - 200, w - 100})
        result.append(stroke({vertical(x, size)}, Paint::accent, 0.8));
      break;
    case T::bubbles: {
      QList<TextureShape> bubbles;
      int row = 0;
      for (double y : run(30, 90, h)) {
        // Odd rows start 80 points further right, half of the 160-point spacing, which staggers
        // the bubbles like bricks.
        for (double x : run(row % 2 == 0 ? 30 : 110, 160, w)) {
          bubbles.append(rounded(QRectF(x, y, 54, 30), 12));
          // The tail begins and ends one point above the bubble's bottom edge (y + 30), so its
          // open end meets the outline without a gap.
          bubbles.append(polyline({{x + 12, y + 29}, {x + 8, y + 38}, {x + 22, y + 29}}));
        }
        ++row;
      }
      result.append(stroke(bubbles, Paint::faint, 0.8));
      break;
    }
    case T::morph: {
      QList<TextureShape> squares;
      for (double y : run(24, 44, h))
        for (double x : run(24, 44, w)) {
          const double t = w <= 1 ? std::min(x, 1.0) : std::min(x / w, 1.0);
          // The corner grows with the distance from the left: 7 is half the side, so t = 1 would
          // be a full circle. With w = 440, the square at x = 24 gets a corner of about 0.4 and
          // the one at x = 420 about 6.7.
          squares.append(rounded(QRectF(x - 7, y - 7, 14, 14), 7 * t));
        }
      result.append(stroke(squares, Paint::accent, 0.9));
      break;
    }
  }
  return result;
}

QColor paintColor(TextureElement::Paint paint, const AppIdentity& identity, const Appearance& appearance) {
  QColor color = paint == Paint::accent ? identity.accent : appearance.secondary;
  const double opacity = paint == Paint::faint ? 0.26 : paint == Paint::mid ? 0.4 : 0.32;
  // Scales the colour's own alpha instead of replacing it: a secondary colour at 0.5 painted faint
  // ends at 0.13.
  color.setAlphaF(color.alphaF() * opacity);
  return color;
}

AppTexture::AppTexture(AppIdentity identity, Appearance appearance, QWidget* parent)
    : QWidget(parent), identity_(std::move(identity)), appearance_(std::move(appearance)) {
  // Mouse events go to whatever lies beneath, so the decoration can cover other widgets without
  // taking their clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void AppTexture::setAppearance(const Appearance& appearance) {
  appearance_ = appearance;
  update();
}

namespace {

void drawElements(const QList<TextureElement>& all, const AppIdentity& identity, QPainter& painter,
                  const Appearance& appearance) {
  for (const TextureElement& element : all) {
    const QColor color = paintColor(element.paint, identity, appearance);
    if (element.strokeWidth) {
      QPen pen(color, *element.strokeWidth);
      // Flat caps end a line exactly at its end points, so strokes do not grow past the
      // coordinates that elements() and within() give them.
      pen.setCapStyle(Qt::FlatCap);
      painter.strokePath(element.path(), pen);
    } else {
      painter.fillPath(element.path(), color);
    }
  }
}

// A texture whose elements repeat every `period` points is drawn once over one period and copied
// across the area: stroking every line of a large window with antialiasing (a vertical line is
// blended pixel by pixel) cost more than the rest of the first picture's painting. The copies
// differ from the texture only within `edge` of the area's sides (the lines at 0 and at the far
// end that the texture leaves out), so those strips are drawn line by line.
struct Repeat {
  QSizeF period;
  double edge = 0;
};

std::optional<Repeat> repeatOf(AppIdentity::Texture texture) {
  // 120 is the heavy grid's spacing and a multiple of the fine one's. The 12-point edge stops
  // halfway to the first fine line at 24, so the border strips cover the tile's unwanted line at 0
  // with room to spare.
  if (texture == T::blueprint) return Repeat{{120, 120}, 12};
  return std::nullopt;
}

// The elements cut to an area, its lines shortened to a little beyond it (their cut ends, drawn
// outside, leave its pixels as the whole lines draw them): a clip alone still has every pixel of a
// line stroked.
QList<TextureElement> within(QList<TextureElement> all, QRectF area) {
  // The 4-point margin exceeds half the width of the widest stroke, so a line centred just outside
  // the area still colours the pixels it reaches inside.
  const QRectF reach = area.adjusted(-4, -4, 4, 4);
  for (TextureElement& element : all) {
    QList<TextureShape> kept;
    for (TextureShape shape : element.shapes) {
      if (shape.kind != TextureShape::Kind::line || shape.points.size() != 2) {
        kept.append(shape);
        continue;
      }
      QPointF& a = shape.points[0];
      QPointF& b = shape.points[1];
      if (a.x() == b.x()) {  // vertical
        // Lines out of reach are dropped and the rest shortened. For a left strip 12 points wide,
        // reach ends at x = 16: the vertical at 24 goes, and horizontals are cut to end at 16.
        if (a.x() < reach.left() || a.x() > reach.right()) continue;
        a.setY(std::clamp(a.y(), reach.top(), reach.bottom()));
        b.setY(std::clamp(b.y(), reach.top(), reach.bottom()));
      } else if (a.y() == b.y()) {  // horizontal
        if (a.y() < reach.top() || a.y() > reach.bottom()) continue;
        a.setX(std::clamp(a.x(), reach.left(), reach.right()));
        b.setX(std::clamp(b.x(), reach.left(), reach.right()));
      }
      kept.append(shape);
    }
    element.shapes = kept;
  }
  return all;
}

// Allows for floating-point error, since a product such as 120 × 1.1 may miss 132 by a tiny
// fraction.
bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// Copies one period drawn on its own, when the painter maps a period onto whole device pixels
// (a scale with no turn and a whole-pixel offset); false when it cannot, nothing drawn.
bool drawRepeated(const AppIdentity& identity, QPainter& painter, QSizeF size, const Appearance& appearance) {
  const std::optional<Repeat> repeat = repeatOf(identity.texture);
  const QTransform device = painter.deviceTransform();
  // Accepts plain, shifted or evenly scaled painters. A turn, a shear or unequal scales would need
  // the tile resampled, so those take the ordinary route.
  if (!repeat || device.type() > QTransform::TxScale || device.m11() != device.m22()) return false;
  const double scale = device.m11();
  const QSizeF period = repeat->period;
  const double edge = repeat->edge;
  // A fractional period would make the copies drift from the real grid: at scale 1.25 it is 150
  // pixels and passes, at 1.33 it is 159.6 and fails. Areas under 48 points a side are also
  // refused, so the inner area keeps at least half of each side.
  if (scale <= 0 || !whole(period.width() * scale) || !whole(period.height() * scale) || !whole(device.dx()) ||
      !whole(device.dy()) || size.width() < 4 * edge || size.height() < 4 * edge)
    return false;

  QImage tile(QSize(qRound(period.width() * scale), qRound(period.height() * scale)),
              QImage::Format_ARGB32_Premultiplied);
  // Must be set before a painter opens on the image: it lets the tile be drawn in points, with 120
  // points spanning all its pixels.
  tile.setDevicePixelRatio(scale);
  // A new QImage holds uninitialised pixels, and the translucent lines would blend with them.
  tile.fill(Qt::transparent);
  {
    // The tile is the second period of an area three periods wide, so that both its sides hold
    // the halves of the lines that meet there.
    QPainter tilePainter(&tile);
    tilePainter.setRenderHint(QPainter::Antialiasing, true);
    // Brings the heavy lines at 120 and 240 onto the tile's own sides, 0 and 120. Drawing the
    // first period instead would lose the line at 0, which the texture leaves out.
    tilePainter.translate(-period.width(), -period.height());
    drawElements(elements(identity.texture, period * 3), identity, tilePainter, appearance);
  }

  // The inner area's sides on whole device pixels, so that it and the strips meet exactly.
  const auto snap = [scale](double v) { return std::floor(v * scale) / scale; };
  // At scale 1.25 and width 401, the right side 389 becomes 486.25 pixels, floored to 486, or
  // 388.8 points; the right strip takes up the difference.
  const QRectF inner(QPointF(snap(edge), snap(edge)),
                     QPointF(snap(size.width() - edge), snap(size.height() - edge)));
  // The offset keeps the grid in phase with the area's origin: an inner area starting at 12 begins
  // 12 points into the tile, so heavy lines still land on multiples of 120.
  painter.drawTiledPixmap(inner, QPixmap::fromImage(tile),
                          QPointF(std::fmod(inner.left(), period.width()), std::fmod(inner.top(), period.height())));

  // Built for the real size, so the strips lack the lines at 0 and at the far end just as a full
  // drawing would. within() works on a copy, which lets the four strips share this list.
  const QList<TextureElement> all = elements(identity.texture, size);
  // Top and bottom take the full width and the sides only the height between them. The strips must
  // not overlap each other or the inner area, because translucent lines painted twice would come
  // out darker.
  const QRectF strips[] = {
      {QPointF(0, 0), QPointF(size.width(), inner.top())},
      {QPointF(0, inner.bottom()), QPointF(size.width(), size.height())},
      {QPointF(0, inner.top()), QPointF(inner.left(), inner.bottom())},
      {QPointF(inner.right(), inner.top()), QPointF(size.width(), inner.bottom())},
  };
  for (const QRectF& strip : strips) {
    painter.save();
    // Narrows the clip already in force instead of replacing it. Without the restore below, the
    // next strip would be intersected with this one and hardly anything would be drawn.
    painter.setClipRect(strip, Qt::IntersectClip);
    drawElements(within(all, strip), identity, painter, appearance);
    painter.restore();
  }
  return true;
}

}  // namespace

void AppTexture::draw(const AppIdentity& identity, QPainter& painter, QSizeF size,
                      const Appearance& appearance) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Relies on drawRepeated() returning false before it has painted anything; otherwise the texture
  // would be laid down twice.
  if (!drawRepeated(identity, painter, size, appearance))
    drawElements(elements(identity.texture, size), identity, painter, appearance);
  painter.restore();
}

void AppTexture::paintEvent(QPaintEvent*) {
  // Leaves the widget unpainted, so what lies behind shows through plainly.
  if (appearance_.reduceTransparency) return;
  QPainter painter(this);
  draw(identity_, painter, size(), appearance_);
}

AppBackdrop::AppBackdrop(AppIdentity identity, std::optional<QColor> background, Appearance appearance,
                         QWidget* parent)
    : QWidget(parent),
      identity_(std::move(identity)),
      background_(std::move(background)),
      appearance_(std::move(appearance)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Kept out of the layout on purpose: it lies over the top of the content instead of pushing it
  // down, so its geometry and stacking are managed by hand here, in setContent() and in
  // resizeEvent().
  strip_ = new QWidget(this);
  strip_->setObjectName(QStringLiteral("accentStrip"));
  strip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  strip_->setAutoFillBackground(true);
  QPalette palette = strip_->palette();
  palette.setColor(QPalette::Window, identity_.accent);
  strip_->setPalette(palette);
  strip_->setGeometry(0, 0, width(), stripHeight);
}

void AppBackdrop::setContent(QWidget* content) {
  if (content_) {
    layout()->removeWidget(content_);
    // Deletion waits for the event loop, so the old content may itself trigger the change from one
    // of its handlers. Passing null just removes it.
    content_->deleteLater();
  }
  content_ = content;
  // Adding to the layout makes the backdrop the content's parent, and so its owner.
  if (content_) layout()->addWidget(content_);
  // Newly added content would otherwise be stacked above the strip and hide it.
  strip_->raise();
}

void AppBackdrop::setAppearance(const Appearance& appearance) {
  appearance_ = appearance;
  // The strip keeps the accent whatever the palette handed down.
  QPalette palette = strip_->palette();
  palette.setColor(QPalette::Window, identity_.accent);
  strip_->setPalette(palette);
  update();
}

void AppBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background goes down first because the texture is translucent and blends with it. With
  // reduced transparency this plain fill is all that is painted here.
  painter.fillRect(rect(), background());
  if (!appearance_.reduceTransparency) AppTexture::draw(identity_, painter, size(), appearance_);
}

void AppBackdrop::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The strip has no layout to stretch it, so its width must follow each resize.
  strip_->setGeometry(0, 0, event->size().width(), stripHeight);
  strip_->raise();
}

}  // namespace qim
