#pragma once
// What the hub screens are given: the hub session (whether the user is signed in), the keychain
// holding its token and the send function of the hub's and the forum's calls. Filled once where
// the window is composed; a screen made without them refuses to be made.
#include "core/base/Http.h"

#include <memory>

namespace veldin {

class SecretStore;
class TessaretSession;
struct ShellServices;

struct HubServices {
  TessaretSession* session = nullptr;
  std::shared_ptr<SecretStore> secrets;
  SendFunction send;

  // The shell's hub session, keychain and hub send function.
  static HubServices from(const ShellServices& shell);

  // Throws std::logic_error naming `who` when the session, the keychain or the send function is
  // missing: a screen composed without them fails at once rather than talking to another hub.
  const HubServices& require(const char* who) const;
};

}  // namespace veldin
