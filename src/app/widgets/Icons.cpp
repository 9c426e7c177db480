#include "app/widgets/Icons.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

// The screens' icon files live in the static library: register them before the first look-up.
static void registerDashboardIcons() {
  Q_INIT_RESOURCE(dashboard);
  Q_INIT_RESOURCE(orvo);
}

namespace veldin::Icons {

namespace {

QIcon dot() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x6e, 0x6e, 0x73), 3));
  painter.drawEllipse(QRectF(6, 6, 20, 20));
  return QIcon(pixmap);
}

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
    pm = QPixmap(drawn);
    pm.fill(Qt::transparent);
    {
      QPainter painter(&pm);
      renderer().render(&painter);
    }
    if (mode != QIcon::Normal) {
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

}  // namespace

QIcon icon(const QString& name) {
  static const bool registered = (registerDashboardIcons(), true);
  Q_UNUSED(registered);
  static QHash<QString, QIcon> cache;
  if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
  const QString path = QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
  const QIcon result = QFile::exists(path) ? QIcon(new SymbolEngine(path)) : dot();
  cache.insert(name, result);
  return result;
}

}  // namespace veldin::Icons
