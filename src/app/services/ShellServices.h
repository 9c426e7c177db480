#pragma once
// What the main window hands its models: each takes these through its constructor, so tests give
// fakes (an INI file for the defaults, a memory keychain, a routed session, a fake sleeper).
#include "app/widgets/Wait.h"
#include "core/base/Defaults.h"
#include "core/base/Http.h"
#include "core/insights/SecurityWatch.h"
#include "core/insights/Timeline.h"
#include "core/orvo/PeskClient.h"
#include "platform/SecretStore.h"

#include <QDateTime>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class OpenRef;
class TessaretSession;

struct ShellServices {
  Defaults defaults = Defaults::standard();
  std::shared_ptr<SecretStore> secrets = SecretStore::shared();
  std::shared_ptr<HttpSession> session = HttpSession::shared();
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
  Sleeper sleep = Waits::timer();
  // A fresh Orvo client from the key file for each operation; throws PeskError::noKey.
  std::function<PeskClient()> orvo;
  // The hub's send function; the shared session's by default.
  SendFunction hubSend;
  // The security watch's alerts, read off the main thread.
  std::function<std::optional<QList<KestromAlert>>()> security;
  // Every family app's published releases.
  std::function<QCoro::Task<QList<TimelineRelease>>()> timeline;
  std::function<void()> beep;
  // Opens an address in the application that handles its scheme (the browser, a family app);
  // true when one took it.
  std::function<bool(const QUrl&)> open;
  // Starts the time keeper and the debug receiver (once per process).
  std::function<void()> startLocal;
  // The number of debug messages that are errors.
  std::function<int()> debugErrors;
  // The process-wide router and hub session (tests give their own).
  OpenRef* router = nullptr;
  TessaretSession* hub = nullptr;

  // The desktop services over `session` (the shared one unless a test routes it): the standard
  // defaults, the keychain, the process-wide router, hub session and opener.
  static ShellServices standard(std::shared_ptr<HttpSession> session = HttpSession::shared());
  // Every feed at once, then the CHANGELOGs off the GUI thread, then the dated list.
  static QCoro::Task<QList<TimelineRelease>> fetchTimeline(std::shared_ptr<HttpSession> session);
  // Fills what is left empty with the desktop defaults that need no process-wide object.
  void complete();
};

}  // namespace veldin
