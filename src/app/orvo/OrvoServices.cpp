#include "app/orvo/OrvoServices.h"

#include <QDesktopServices>

#include <qcoro/qcorotimer.h>

namespace veldin {

std::function<QCoro::Task<void>(std::chrono::milliseconds)> OrvoServices::defaultSleep() {
  return [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };
}

std::function<void(const QUrl&)> OrvoServices::defaultOpenLink() {
  return [](const QUrl& link) {
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
      QDesktopServices::openUrl(link);
  };
}

}  // namespace veldin
