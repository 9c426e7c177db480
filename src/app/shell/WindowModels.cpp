/*
 * Wires the models to the application's services: the constructor completes the services, then
 * builds each model from a bundle cut out of them, so the models work with the same client, clock
 * and hub. The methods at the end put together the Orvo, hub, bugs, docs and report bundles afresh
 * at each call, and the constructor uses the first three itself.
 */
#include "app/shell/WindowModels.h"

#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/Today.h"
#include "app/hub/RoadmapsModel.h"
#include "app/insights/SecurityModel.h"
#include "app/insights/WeeklyModel.h"
#include "app/orvo/CostsModel.h"
#include "app/products/HealthModel.h"
#include "app/products/ProductsModel.h"
#include "app/products/ReleasesModel.h"
#include "app/services/TessaretSession.h"
#include "core/base/Calendar.h"

#include <QPointer>

namespace veldin {

WindowModels::WindowModels(ShellServices& shell) : services_(shell) {
  ShellServices& s = shell;
  // Has to run before any field is read: the copies taken below would miss whatever it changes.
  s.complete();
  const auto orvo = s.orvo;
  DashboardModel::Services dash;
  dash.client = orvo;
  dash.clock = s.clock;
  const HubServices hub = hubServices();
  {
    // Once the session is deleted, this pointer reads as null: signedIn then answers false and
    // signOut does nothing.
    QPointer<TessaretSession> session(hub.session);
    dash.signedIn = [session] { return session && session->signedIn(); };
    dash.signOut = [session](const QString& reason) {
      if (session) session->signOut(reason);
    };
  }
  const auto secrets = hub.secrets;
  // The token is asked for at each call rather than kept from construction.
  dash.token = [secrets] { return TessaretSession::token(secrets); };
  dash.send = hub.send;
  dash.security = s.security;
  dash.defaults = s.defaults;
  dashboard_ = std::make_unique<DashboardModel>(std::move(dash));
  today_ = std::make_unique<Today>(Today::Services{orvo, s.sleep, s.clock});
  products_ = std::make_unique<ProductsModel>(orvoServices());
  ReleasesModel::Services rel;
  rel.orvo = orvoServices();
  rel.hub = hub;
  releases_ = std::make_unique<ReleasesModel>(std::move(rel));
  RoadmapsModel::Services maps;
  maps.hub = hub;
  // An empty client or clock is not copied over, so the one RoadmapsModel::Services starts with
  // stays in place.
  if (orvo) maps.client = orvo;
  if (s.clock) maps.clock = s.clock;
  roadmaps_ = std::make_unique<RoadmapsModel>(std::move(maps));
  bugs_ = std::make_unique<BugsModel>(bugsServices());
  WeeklyModel::Services weekly;
  weekly.defaults = s.defaults;
  weekly.client = orvo;
  weekly.clock = s.clock;
  weekly.hub = hub;
  weekly.open = s.open;
  weekly_ = std::make_unique<WeeklyModel>(std::move(weekly));
  security_ = std::make_unique<SecurityModel>(SecurityModel::Services{s.security, orvo, orvoServices().sleep});
  HealthModel::Services health;
  health.orvo = orvoServices();
  {
    QPointer<TessaretSession> session(hub.session);
    const auto keychain = hub.secrets;
    const SendFunction hubSend = hub.send;
    // Bugs are counted only while signed in with the token in the keychain. The coroutine gets
    // its own copies: the closure may be gone (with the health model) while it waits.
    health.openBugs = [session, keychain, hubSend] {
      // The inner lambda captures nothing and is called at once: a coroutine keeps its by-value
      // parameters in its own frame, whereas captures stay in the lambda object, which ends with
      // this statement.
      return [](QPointer<TessaretSession> hub, std::shared_ptr<SecretStore> keychain,
                SendFunction hubSend) -> QCoro::Task<std::optional<QList<Bug>>> {
        // Signed out, no token and a failed answer all give nullopt, which keeps an unknown count
        // apart from an empty list, meaning no bugs.
        if (!hub || !hub->signedIn()) co_return std::nullopt;
        const auto token = co_await TessaretSession::token(keychain);
        if (!token) co_return std::nullopt;
        const auto answer = co_await TessaretAPI::bugs(false, std::nullopt, *token, hubSend);
        if (!answer.isOk()) co_return std::nullopt;
        co_return *answer.value;
      }(session, keychain, hubSend);
    };
  }
  health_ = std::make_unique<HealthModel>(std::move(health));
  costs_ = std::make_unique<CostsModel>(orvoServices(), Calendar::current());
}

// Defaulted here, where the model types are complete, as a unique_ptr needs in order to delete
// what it holds.
WindowModels::~WindowModels() = default;

OrvoServices WindowModels::orvoServices() const {
  OrvoServices s = OrvoServices::from(services_);
  // The shell's own client, when set, takes precedence over whatever from() put in the bundle.
  if (services_.orvo) s.client = services_.orvo;
  return s;
}

HubServices WindowModels::hubServices() const { return HubServices::from(services_).require("WindowModels"); }

BugsModel::Services WindowModels::bugsServices() const {
  BugsModel::Services s;
  s.hub = hubServices();
  s.defaults = services_.defaults;
  return s;
}

// The sender is replaced in this bundle alone: hubServices() gives a new value each time, so the
// other models keep the hub's.
DocsModel::Services WindowModels::docsServices() const {
  DocsModel::Services s;
  s.hub = hubServices();
  // The forum's pages go through the window's HTTP session.
  if (services_.session) s.hub.send = services_.session->sender();
  return s;
}

ReportView::Services WindowModels::reportServices() const {
  ReportView::Services s;
  s.hub = hubServices();
  s.orvo = orvoServices();
  return s;
}

}  // namespace veldin
