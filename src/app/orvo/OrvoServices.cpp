/*
 * Builds a sleep that leaves the Qt event loop running and a link opener limited to http and
 * https, and tests captured errors for an HTTP status.
 */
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

// A null pointer or another exception type gives false; rethrowing reveals the type.
bool isHttpStatus(std::exception_ptr error, int status) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const PeskError& e) {
    return e.isHttp(status);
  } catch (...) {
  }
  return false;
}

}  // namespace veldin
