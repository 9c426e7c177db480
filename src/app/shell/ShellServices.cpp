/*
 * Fills in the services the window runs on, keeping those already given.
 */
#include "app/shell/ShellServices.h"

#include "app/shell/OpenRef.h"
#include "app/shell/TessaretSession.h"
#include "app/insights/TimelineView.h"
#include "core/hub/Tessaret.h"

#include <QApplication>

namespace veldin {

// The session must be set first: the lambdas capture their own copy of the pointer, so replacing
// it later does not reach them. The key is read at each orvo call, not here.
void ShellServices::complete() {
  if (!orvo) {
    auto http = session;
    orvo = [http] { return PeskClient(PeskClient::readKey(PeskClient::keyPath()), http); };
  }
  if (!hubSend) hubSend = TessaretAPI::urlSession();
  if (!security) security = [] { return Kestrom::alerts(Kestrom::folder()); };
  if (!timeline) {
    auto http = session;
    timeline = [http] { return TimelineView::fetch(http); };
  }
  if (!beep) beep = [] { QApplication::beep(); };
  if (!sleep) sleep = Waits::timer();
}

ShellServices ShellServices::standard(std::shared_ptr<HttpSession> session) {
  ShellServices s;
  s.session = std::move(session);
  s.router = &OpenRef::shared();
  s.hub = &TessaretSession::shared();
  s.complete();
  return s;
}

}  // namespace veldin
