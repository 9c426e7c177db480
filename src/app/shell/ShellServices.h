#pragma once
// What the main window hands its models: each takes these through its constructor, so tests give
// fakes (an INI file for the defaults, a memory keychain, a routed session, a fake clock).
#include "core/base/Defaults.h"
#include "core/base/Http.h"
#include "platform/SecretStore.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace veldin {

class OpenRef;
class TessaretSession;

struct ShellServices {
  Defaults defaults = Defaults::standard();
  std::shared_ptr<SecretStore> secrets = SecretStore::shared();
  std::shared_ptr<HttpSession> session = HttpSession::shared();
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
  // Waits; a cancelled wait ends at once (see the reactions of the main window).
  std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
  // The process-wide router and hub session (tests give their own).
  OpenRef* router = nullptr;
  TessaretSession* hub = nullptr;

  // The desktop services: the standard defaults, the keychain, the shared session, the
  // process-wide router and hub session.
  static ShellServices standard();
};

}  // namespace veldin
