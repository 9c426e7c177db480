#include "kit/Snapshot.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <qcoro/qcorosignal.h>

#include "kit/Appearance.h"

namespace qim {

namespace {

constexpr qreal kScale = 2;

// Lays the view out at `width` and gives the height it needs there.
// The layout changes still waiting in the event queue (a row just shown inside a group box
// grows the box only when its request is handled): handled now, as the window would before
// painting. So are the scroll areas' bars, which show or hide on a later turn after their range
// changes: until then a list just widened to a viewport without bar runs under the bar.
void settle(QWidget* view) {
  for (int i = 0; i < 8; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QAbstractScrollArea* area : view->findChildren<QAbstractScrollArea*>())
      QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
  }
}

int layOut(QWidget* view, int width) {
  view->ensurePolished();
  settle(view);
  if (QLayout* layout = view->layout()) layout->activate();
  int height = view->hasHeightForWidth() ? view->heightForWidth(width) : -1;
  if (height <= 0) height = view->sizeHint().height();
  if (height <= 0) height = view->minimumSizeHint().height();
  height = std::max(height, view->minimumHeight());
  view->resize(width, std::max(height, 1));
  if (QLayout* layout = view->layout()) layout->activate();
  settle(view);
  return view->height();
}

}  // namespace

void SnapshotCancel::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  emit cancelled();
}

QByteArray pngData(const QImage& image) {
  QByteArray data;
  if (image.isNull()) throw SnapshotError(QStringLiteral("L’image de la vue est vide."));
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG") || data.isEmpty())
    throw SnapshotError(QStringLiteral("L’image n’a pas pu être encodée en PNG."));
  return data;
}

SnapshotError cannotWrite(const QString& path, const QString& why) {
  return SnapshotError(QStringLiteral("Impossible d’écrire « ") + path + QStringLiteral(" » : ") + why);
}

void checkTarget(const QString& path) {
  const QFileInfo info(path);
  // The file is written aside and moved over whatever is there, a device included.
  if (info.exists() && !info.isFile())
    throw cannotWrite(path, QStringLiteral("ce n’est pas un fichier ordinaire."));
}

void writeFile(const QByteArray& data, const QString& path) {
  // Qt would otherwise make the missing folders of an absolute path.
  if (!QFileInfo(path).absoluteDir().exists())
    throw cannotWrite(path, QStringLiteral("le dossier n’existe pas."));
  checkTarget(path);
  QSaveFile file(path);
  // A write may take only part of the bytes (a full disk) without any error set.
  const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
  if (!written || !file.commit()) {
    const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                                                             : QStringLiteral("écriture interrompue");
    file.cancelWriting();
    throw cannotWrite(path, why);
  }
}

void writeSnapshot(QWidget* view, int width, bool dark, const QString& path) {
  if (!view || width <= 0) throw SnapshotError(QStringLiteral("Rien à photographier."));
  applyAppearance(view, Appearance::forDark(dark));
  // Off-screen: a window that is not shown yet is laid out without ever reaching the screen.
  const bool showForLayout = view->isWindow() && !view->isVisible();
  const bool hadDontShow = view->testAttribute(Qt::WA_DontShowOnScreen);
  if (showForLayout) {
    view->setAttribute(Qt::WA_DontShowOnScreen, true);
    view->show();
  }
  const int height = layOut(view, width);
  QImage image(QSize(width, height) * kScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kScale);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    view->render(&painter, QPoint(), QRegion(0, 0, width, height),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  if (showForLayout) {
    view->hide();
    view->setAttribute(Qt::WA_DontShowOnScreen, hadDontShow);
  }
  writeFile(pngData(image), path);
}

QCoro::Task<void> writeWindowSnapshot(QWidget* view, QSize size, bool dark, QString path,
                                      std::shared_ptr<SnapshotCancel> cancel) {
  if (!view || size.isEmpty()) throw SnapshotError(QStringLiteral("Rien à photographier."));
  auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  view->setParent(window);
  view->setFixedSize(size);
  layout->addWidget(view);
  // Given to the view itself as well: a view that chose its own look would keep it otherwise.
  const Appearance appearance = Appearance::forDark(dark);
  window->setPalette(appearance.palette());
  applyAppearance(view, appearance);
  window->setGeometry(-20000, 0, size.width(), size.height());
  window->show();
  QPointer<QWidget> guard(window);

  // 1.5 s for the window to draw, unless cancelled first: whichever comes first ends the wait.
  if (cancel && cancel->isCancelled()) throw Cancelled();
  SnapshotCancel ended;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &ended, &SnapshotCancel::cancel);
  if (cancel) QObject::connect(cancel.get(), &SnapshotCancel::cancelled, &ended, &SnapshotCancel::cancel);
  timer.start(1500);
  co_await qCoro(&ended, &SnapshotCancel::cancelled);
  if (cancel && cancel->isCancelled()) throw Cancelled();
  if (!guard) throw SnapshotError(QStringLiteral("La fenêtre de la capture a disparu."));

  if (QLayout* l = window->layout()) l->activate();
  const QImage image = window->grab().toImage();
  writeFile(pngData(image), path);
}

}  // namespace qim
