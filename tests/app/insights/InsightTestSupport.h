#pragma once
// What the insight screen tests share: finding widgets by accessible name, snapshot paths
// (app/Snapshots.h), a sleeper whose waits the test ends by hand (virtual time), and files in a
// temporary folder.
#include "app/Snapshots.h"
#include "app/services/TessaretSession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QLayout>
#include <QScrollArea>

#include <algorithm>
#include <QString>
#include <QTest>
#include <QWidget>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace veldin::test {

template <typename W = QWidget>
W* named(QWidget* root, const QString& name) {
  for (W* w : root->findChildren<W*>())
    if (w->accessibleName() == name) return w;
  return nullptr;
}

inline void writeText(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

// A snapshot shows every row: each scroll area grows to its content.
inline void unrollScrolls(QWidget* root) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (QScrollArea* area : root->findChildren<QScrollArea*>())
    if (QWidget* inner = area->widget()) {
      inner->ensurePolished();
      if (inner->layout()) inner->layout()->activate();
      const int width = root->width() > 0 ? root->width() : 720;
      const int height = inner->hasHeightForWidth() ? inner->heightForWidth(width - 40) : inner->sizeHint().height();
      area->setMinimumHeight(std::max(height, inner->sizeHint().height()) + 8);
    }
}

// The Tab stops after `start`, in order, until the focus comes back to it (at most `most`).
inline QList<QWidget*> tabStops(QWidget* start, int most = 200) {
  QList<QWidget*> stops;
  start->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < most; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (!now || now == start) break;
    stops.append(now);
  }
  return stops;
}

// A hub session over the fake hub with the given keychain; signed in when it holds a token.
inline std::unique_ptr<TessaretSession> hubSession(const QString& settings, std::shared_ptr<SecretStore> secrets,
                                                    SendFunction send) {
  TessaretSession::Services s;
  s.defaults = Defaults::iniFile(settings);
  s.secrets = std::move(secrets);
  s.send = std::move(send);
  s.openBrowser = [](const QUrl&) { return true; };
  s.activate = [] {};
  return std::make_unique<TessaretSession>(std::move(s));
}

// Every wait is recorded and lasts until `advance` passes its end.
class VirtualTime : public QObject {
  Q_OBJECT
 public:
  std::chrono::milliseconds now{0};
  QList<std::chrono::milliseconds> waits;

  std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleeper() {
    return [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
      waits.append(d);
      const auto end = now + d;
      while (now < end) co_await qCoro(this, &VirtualTime::moved);
    };
  }
  void advance(std::chrono::milliseconds d) {
    now += d;
    emit moved();
    QCoreApplication::processEvents();
  }
 signals:
  void moved();
};

}  // namespace veldin::test
