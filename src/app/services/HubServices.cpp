/*
 * Copies the hub's three services out of the shell's and checks that they are present.
 */
#include "app/services/HubServices.h"

#include "app/services/ShellServices.h"

#include <stdexcept>
#include <string>

namespace veldin {

HubServices HubServices::from(const ShellServices& shell) {
  HubServices s;
  s.session = shell.hub;
  s.secrets = shell.secrets;
  s.send = shell.hubSend;
  return s;
}

const HubServices& HubServices::require(const char* who) const {
  // Names the first one missing, in the order session, secrets, send; null means all three are
  // there.
  const char* missing = !session ? "session" : !secrets ? "secrets" : !send ? "send" : nullptr;
  if (missing)
    throw std::logic_error(std::string(who) + ": the hub services have no " + missing +
                           " (give them from the window's composition)");
  return *this;
}

}  // namespace veldin
