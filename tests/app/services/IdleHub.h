#pragma once
// A hub for the tests that leave the hub aside: a signed-out session over a memory keychain whose
// calls answer nothing. It must outlive the window it is given to.
#include "app/services/ShellServices.h"
#include "app/services/TessaretSession.h"
#include "platform/SecretStore.h"

#include <QString>

#include <memory>

namespace veldin::test {

struct IdleHub {
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  SendFunction send = [](HttpRequest) -> QCoro::Task<HttpResult> { co_return HttpResult{}; };
  std::unique_ptr<TessaretSession> session;

  // `settings`: the INI file of the session's user defaults.
  explicit IdleHub(const QString& settings, std::shared_ptr<SecretStore> keychain = nullptr) {
    TessaretSession::Services s;
    s.defaults = Defaults::iniFile(settings);
    s.secrets = keychain ? std::move(keychain) : secrets;
    s.send = send;
    s.openBrowser = [](const QUrl&) { return true; };
    s.activate = [] {};
    session = std::make_unique<TessaretSession>(std::move(s));
  }

  // Gives the shell this hub's session, keychain and send function.
  void into(ShellServices& shell) const {
    shell.hub = session.get();
    shell.secrets = secrets;
    shell.hubSend = send;
  }
};

}  // namespace veldin::test
