#pragma once
// What the hub screen tests share: a hub session signed in against the fake hub (its token in
// the fake keychain) and the report pane's services pointing at the fakes.
#include "app/hub/ReportView.h"
#include "app/services/TessaretSession.h"
#include "support/FakeHub.h"
#include "../orvo/OrvoTestSupport.h"

#include <memory>

namespace veldin::test {

inline std::unique_ptr<TessaretSession> signedInSession(FakeHub& hub, OrvoHarness& orvo) {
  hub.keychain.store().set("tessaret", "hub-token");
  TessaretSession::Services s;
  s.defaults = Defaults::iniFile(orvo.dir.filePath("session.ini"));
  s.secrets = SecretStore::shared();
  s.send = hub.sender();
  s.openBrowser = [](const QUrl&) { return true; };
  s.activate = [] {};
  return std::make_unique<TessaretSession>(std::move(s));
}

// The report pane's services on the fakes; files opened and runs shown go nowhere.
inline ReportView::Services reportServices(FakeHub& hub, OrvoHarness& orvo, TessaretSession* session) {
  ReportView::Services s;
  s.session = session;
  s.secrets = SecretStore::shared();
  s.send = hub.sender();
  s.orvo = orvo.services();
  s.cacheFolder = orvo.dir.filePath("cache");
  s.openFile = [](const QString&) { return true; };
  s.showRun = [](QWidget*, const QString&, std::function<void()>) {};
  return s;
}

}  // namespace veldin::test
