#pragma once
// What the hub screen tests share: a hub session signed in against the fake hub (its token in
// the fake keychain) and the report pane's services pointing at the fakes.
#include "app/hub/ReportView.h"
#include "app/services/TessaretSession.h"
#include "core/hub/TessaretEndpoints.h"
#include "support/FakeHub.h"
#include "../services/IdleHub.h"
#include "../orvo/OrvoTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>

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

// A hub session over `secrets` that reaches no hub (every call answers nothing), for the screens
// whose hub part a test leaves aside.
inline std::unique_ptr<TessaretSession> idleSession(OrvoHarness& orvo, std::shared_ptr<SecretStore> secrets) {
  return std::move(IdleHub(orvo.dir.filePath("idle-session.ini"), std::move(secrets)).session);
}

// The hub and forum of the sample studio, for screens that show a signed-in hub: the forum's
// spaces of its products (Pellory's with its published version and links) and a few open
// topics of each kind, in hub and forum statuses. The forum key is in the fake keychain.
inline void serveSampleHub(FakeHub& hub) {
  namespace Endpoints = TessaretAPI::Endpoints;
  hub.setForumKey("forum-key");
  hub.on("GET", Endpoints::spaces(),
         FakeResponse::json(200, FakeHub::spaces(QJsonArray{
                                     QJsonObject{{"id", 4}, {"alias", "pellory"}, {"title", "Pellory"},
                                                 {"current_version", "0.8.0"}, {"release_date", "2026-02-27 11:00:00"},
                                                 {"doc_url", "https://docs.example/pellory"},
                                                 {"download_url", "https://pellory.example/telecharger"}},
                                     QJsonObject{{"id", 6}, {"alias", "tobrin"}, {"title", "Tobrin"},
                                                 {"current_version", "1.3.2"}, {"release_date", "2026-03-03 09:00:00"}},
                                     QJsonObject{{"id", 7}, {"alias", "wesk"}, {"title", "Wesk"}}})));
  auto topic = [](int id, const char* title, const char* type, const char* status) {
    return QJsonObject{{"id", id}, {"title", title}, {"type", type}, {"status", status}, {"replies", 2}};
  };
  hub.on("GET", Endpoints::topics(),
         FakeResponse::json(200, FakeHub::topics(QJsonArray{
                                     topic(201, "Le rappel du matin sonne deux fois", "bug", "new"),
                                     topic(202, "Exporter les notes en PDF", "idee", "confirmed"),
                                     topic(203, "La recherche ignore les accents", "bug", "in_progress"),
                                     topic(204, "Comment partager une liste ?", "question", "needs_info"),
                                     topic(205, "Un thème sombre pour l’impression", "idee", "new")})));
}

// The report pane's services on the fakes; files opened and runs shown go nowhere.
inline ReportView::Services reportServices(FakeHub& hub, OrvoHarness& orvo, TessaretSession* session) {
  ReportView::Services s;
  s.hub.session = session;
  s.hub.secrets = SecretStore::shared();
  s.hub.send = hub.sender();
  s.orvo = orvo.services();
  s.cacheFolder = orvo.dir.filePath("cache");
  s.openFile = [](const QString&) { return true; };
  s.showRun = [](QWidget*, const QString&, std::function<void()>) {};
  return s;
}

}  // namespace veldin::test
