#include "app/widgets/Icons.h"

#include "app/widgets/SymbolInk.h"
#include "app/widgets/SymbolMasks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>
#include <optional>

// The screens' icon files live in the static library: register them before the first look-up.
static void registerDashboardIcons() {
  Q_INIT_RESOURCE(dashboard);
  Q_INIT_RESOURCE(orvo);
  Q_INIT_RESOURCE(veldin);
}

namespace veldin::Icons {

namespace {

QString pathOf(const QString& name) { return QStringLiteral(":/icons/") + name + QStringLiteral(".svg"); }

void registerOnce() {
  static const bool registered = (registerDashboardIcons(), true);
  Q_UNUSED(registered);
}

QIcon dot() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x6e, 0x6e, 0x73), 3));
  painter.drawEllipse(QRectF(6, 6, 20, 20));
  return QIcon(pixmap);
}

// A drawing's picture for keeping: an image keeps the engine that painted it (its rasteriser's
// and stroker's buffers, tens of kilobytes) for as long as it lives, and a copy has none.
QPixmap withoutItsPainter(const QImage& painted) { return QPixmap::fromImage(painted.copy()); }

// A bundled drawing, read the first time it is drawn or measured, then once for the process
// (Qt's own engine reads each file on creation and again for each copy of the icon).
class SymbolEngine final : public QIconEngine {
 public:
  explicit SymbolEngine(QString path) : path_(std::move(path)) {}

  QIconEngine* clone() const override { return new SymbolEngine(path_); }
  QString key() const override { return QStringLiteral("veldin.symbol"); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    QSize natural = renderer().defaultSize();
    if (natural.isEmpty()) return {};
    natural.scale(size, Qt::KeepAspectRatio);
    return natural;
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    const QString cacheKey = QStringLiteral("veldin.symbol:%1:%2x%3:%4").arg(path_).arg(size.width()).arg(size.height()).arg(int(mode));
    QPixmap pm;
    if (QPixmapCache::find(cacheKey, &pm)) return pm;
    const QSize drawn = actualSize(size, mode, state);
    if (drawn.isEmpty()) return pm;
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      renderer().render(&painter);
    }
    pm = withoutItsPainter(image);
    // Drawn selected (a list's chosen row), a symbol is as it is: the row colours its text.
    if (mode != QIcon::Normal && mode != QIcon::Selected) {
      QStyleOption option;
      option.palette = QApplication::palette();
      pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
    }
    QPixmapCache::insert(cacheKey, pm);
    return pm;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = pixmap(rect.size() * ratio, mode, state);
    pm.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, pm);
  }

 private:
  QSvgRenderer& renderer() const {
    // Kept for the process, past the application object.
    static auto* renderers = new QHash<QString, QSvgRenderer*>;
    QSvgRenderer*& r = (*renderers)[path_];
    if (!r) r = new QSvgRenderer(path_);
    return *r;
  }

  QString path_;
};


// The file's drawing with every ink in `colour`.
QByteArray recoloured(const QString& name, const QColor& colour) {
  QFile file(pathOf(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return SymbolInk::recoloured(file.readAll(), colour);
}

// The mask drawn ahead in `colour`: the colour at each pixel's coverage.
QPixmap fromMask(const QImage& mask, const QColor& colour, qreal scale) {
  QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
  const QRgb ink = colour.rgb();
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* coverage = mask.constScanLine(y);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < mask.width(); ++x)
      line[x] = qPremultiply(qRgba(qRed(ink), qGreen(ink), qBlue(ink), coverage[x]));
  }
  QPixmap pm = QPixmap::fromImage(std::move(image));
  pm.setDevicePixelRatio(scale);
  return pm;
}

// Draws a symbol in one colour at any size; a disabled symbol is drawn faint. Each size is drawn
// once into a picture, shared by the copies of the icon: a list's rows draw their symbols at
// every repaint, and the drawing's parsed document is not kept (its paths hold what drawing them
// cached). At a side whose mask was drawn ahead, in a solid colour, the mask gives the picture;
// the file is read and recoloured only for the other sizes.
class SvgEngine final : public QIconEngine {
 public:
  SvgEngine(QString name, QColor colour, std::optional<QColor> selected)
      : name_(std::move(name)),
        colour_(std::move(colour)),
        selected_(std::move(selected)),
        drawn_(std::make_shared<Drawn>()) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = scaledPixmap(rect.size(), mode, state, scale);
    if (!pm.isNull()) painter->drawPixmap(rect, pm);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // Nothing to draw on at an empty size (a style asks for one when a button has no room).
    const QSize pixels = size * scale;
    if (pixels.isEmpty()) return {};
    const bool faint = mode == QIcon::Disabled;
    const bool chosen = mode == QIcon::Selected && selected_;
    const QColor& ink = chosen ? *selected_ : colour_;
    const QString key = QStringLiteral("%1x%2@%3%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(scale)
                            .arg(QLatin1String(faint ? "f" : chosen ? "s" : ""));
    if (auto it = drawn_->pictures.constFind(key); it != drawn_->pictures.constEnd()) return *it;
    const double opacity = ink.alphaF() * (faint ? 0.45 : 1.0);
    QPixmap pm;
    // A faint or see-through ink is laid on shape by shape, where shapes meet too: no mask.
    if (const QImage mask = opacity == 1.0 && pixels.width() == pixels.height()
                                ? SymbolMasks::find(name_, pixels.width())
                                : QImage();
        !mask.isNull()) {
      pm = fromMask(mask, ink, scale);
    } else {
      QByteArray& svg = chosen ? drawn_->selectedSvg : drawn_->svg;
      if (svg.isNull()) svg = recoloured(name_, ink);
      QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity);
        QSvgRenderer(svg).render(&p, QRectF(QPoint(), image.size()));
      }
      pm = withoutItsPainter(image);
      pm.setDevicePixelRatio(scale);
    }
    drawn_->pictures.insert(key, pm);
    return pm;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override {
    auto* copy = new SvgEngine(name_, colour_, selected_);
    copy->drawn_ = drawn_;
    return copy;
  }
  QString key() const override { return QStringLiteral("veldin.tinted"); }

 private:
  struct Drawn {
    QByteArray svg;  // the recoloured file, once a size needs it
    QByteArray selectedSvg;  // the same in the selected colour
    QHash<QString, QPixmap> pictures;
  };
  QString name_;
  QColor colour_;
  std::optional<QColor> selected_;  // the colour when drawn selected, else its own
  std::shared_ptr<Drawn> drawn_;
};

QColor textColour(const QWidget* widget) { return widget->palette().color(widget->foregroundRole()); }

// The key under which a widget's symbol drawing follows the look: a later one replaces it.
const QString kSymbolKey = QStringLiteral("icon");

}  // namespace

bool has(const QString& name) {
  registerOnce();
  return !name.isEmpty() && QFile::exists(pathOf(name));
}

QIcon icon(const QString& name) {
  static QHash<QString, QIcon> cache;
  if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
  const QIcon result = has(name) ? QIcon(new SymbolEngine(pathOf(name))) : dot();
  cache.insert(name, result);
  return result;
}

QIcon tinted(const QString& name, const QColor& colour, const std::optional<QColor>& selected) {
  if (!has(name)) return icon(name);
  static QHash<QString, QIcon> cache;
  QString key = name + QLatin1Char('@') + colour.name(QColor::HexArgb);
  if (selected) key += QLatin1Char('/') + selected->name(QColor::HexArgb);
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  const QIcon result(new SvgEngine(name, colour, selected));
  cache.insert(key, result);
  return result;
}

QPixmap pixmap(const QString& name, const QColor& colour, int size, qreal devicePixelRatio) {
  // Drawn once for each colour and size: a label's symbol is drawn again at every change of its
  // look or parent, and rendering the drawing each time is what start-up spent most on.
  static QHash<QString, QPixmap> drawn;
  const QString key = QStringLiteral("%1@%2:%3x%4")
                          .arg(name, colour.name(QColor::HexArgb))
                          .arg(size)
                          .arg(devicePixelRatio);
  if (auto it = drawn.constFind(key); it != drawn.constEnd()) return *it;
  const QPixmap result = tinted(name, colour).pixmap(QSize(size, size), devicePixelRatio);
  drawn.insert(key, result);
  return result;
}

void set(QAbstractButton* button, const QString& name, Tint::Pick pick) {
  if (!button) return;
  Tint::follow(
      button,
      [button, name, pick = std::move(pick)](const Look& look) {
        button->setIcon(tinted(name, pick ? pick(look) : textColour(button)));
        button->setProperty("symbol", name);
      },
      kSymbolKey);
}

void clear(QLabel* label) {
  if (!label) return;
  Tint::follow(label, [label](const Look&) { label->setPixmap(QPixmap()); }, kSymbolKey);
}

void set(QLabel* label, const QString& name, int size, Tint::Pick pick) {
  if (!label) return;
  Tint::follow(
      label,
      [label, name, size, pick = std::move(pick)](const Look& look) {
        label->setPixmap(pixmap(name, pick ? pick(look) : textColour(label), size));
        label->setProperty("symbol", name);
      },
      kSymbolKey);
}

}  // namespace veldin::Icons
