#include "app/widgets/Icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>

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

}  // namespace

QIcon icon(const QString& name) {
  static const bool registered = (registerDashboardIcons(), true);
  Q_UNUSED(registered);
  static QHash<QString, QIcon> cache;
  if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
  const QString path = QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
  const QIcon result = QFile::exists(path) ? QIcon(path) : dot();
  cache.insert(name, result);
  return result;
}

}  // namespace veldin::Icons
