/*
 * Builds the Orvo screens' services from the shell's and turns a failure to make a client into a
 * message. from() keeps the struct's own clock and sleeper when the shell has none.
 */
#include "app/services/OrvoServices.h"

#include "app/services/OpenRef.h"
#include "app/services/ShellServices.h"

#include <QDesktopServices>
#include <QPointer>

#include <qcoro/qcorotimer.h>

namespace veldin {

OrvoServices OrvoServices::from(const ShellServices& shell) {
  OrvoServices s;
  s.defaults = shell.defaults;
  if (shell.clock) s.clock = shell.clock;
  // The shell's sleeper takes a second argument; the wrapper passes null to fit the one-argument
  // type.
  if (shell.sleep) {
    const Sleeper sleep = shell.sleep;
    s.sleep = [sleep](std::chrono::milliseconds ms) { return sleep(ms, nullptr); };
  }
  // Guarded, so opening a run after the router is gone does nothing.
  QPointer<OpenRef> router(shell.router ? shell.router : &OpenRef::shared());
  s.openRun = [router](const QString& id) {
    if (router) router->setRun(RunLink{id});
  };
  return s;
}

std::optional<PeskClient> OrvoServices::makeClient(const std::function<void(std::optional<QString>)>& failed) const {
  return makeOrvoClient(client, failed);
}

std::optional<PeskClient> makeOrvoClient(const std::function<PeskClient()>& client,
                                         const std::function<void(std::optional<QString>)>& failed) {
  try {
    return client();
  } catch (...) {
    // Called inside the handler, where the exception is still current.
    failed(PeskError::unreachable(std::current_exception()));
    return std::nullopt;
  }
}

std::function<QCoro::Task<void>(std::chrono::milliseconds)> OrvoServices::defaultSleep() {
  // With no captures and a by-value argument, the coroutine does not depend on the lambda object
  // staying alive.
  return [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };
}

std::function<void(const QUrl&)> OrvoServices::defaultOpenLink() {
  return [](const QUrl& link) {
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
      QDesktopServices::openUrl(link);
  };
}

bool isHttpStatus(std::exception_ptr error, int status) {
  if (!error) return false;
  try {
    // Rethrowing reveals the type behind the pointer; anything but a PeskError gives false.
    std::rethrow_exception(error);
  } catch (const PeskError& e) {
    return e.isHttp(status);
  } catch (...) {
  }
  return false;
}

}  // namespace veldin
