#pragma once
// The main window's composition: the ten screen models, made from the shell's services when the
// window is made and kept for its life, and the services each screen is handed. The window
// itself keeps the sidebar, the pages, the sheets and the reactions.
#include "app/hub/BugsModel.h"
#include "app/hub/DocsModel.h"
#include "app/hub/ReportView.h"
#include "app/services/HubServices.h"
#include "app/services/OrvoServices.h"
#include "app/services/ShellServices.h"

#include <memory>

namespace veldin {

class CostsModel;
class DashboardModel;
class HealthModel;
class ProductsModel;
class ReleasesModel;
class RoadmapsModel;
class SecurityModel;
class Today;
class WeeklyModel;

class WindowModels final {
  Q_DISABLE_COPY_MOVE(WindowModels)
 public:
  // Completes the shell's services (the defaults every screen shares), then makes the models.
  explicit WindowModels(ShellServices& shell);
  ~WindowModels();

  DashboardModel& dashboard() const { return *dashboard_; }
  Today& today() const { return *today_; }
  ProductsModel& products() const { return *products_; }
  ReleasesModel& releases() const { return *releases_; }
  RoadmapsModel& roadmaps() const { return *roadmaps_; }
  BugsModel& bugs() const { return *bugs_; }
  WeeklyModel& weekly() const { return *weekly_; }
  HealthModel& health() const { return *health_; }
  CostsModel& costs() const { return *costs_; }
  SecurityModel& security() const { return *security_; }

  // The Orvo screens' services, on the window's Orvo client.
  OrvoServices orvoServices() const;
  // The hub session, keychain and send function every hub screen is given; throws when the
  // shell's services have no hub session.
  HubServices hubServices() const;
  // The hub screens' services, from the window's.
  BugsModel::Services bugsServices() const;
  DocsModel::Services docsServices() const;
  ReportView::Services reportServices() const;

 private:
  const ShellServices& services_;
  std::unique_ptr<DashboardModel> dashboard_;
  std::unique_ptr<Today> today_;
  std::unique_ptr<ProductsModel> products_;
  std::unique_ptr<ReleasesModel> releases_;
  std::unique_ptr<RoadmapsModel> roadmaps_;
  std::unique_ptr<BugsModel> bugs_;
  std::unique_ptr<WeeklyModel> weekly_;
  std::unique_ptr<HealthModel> health_;
  std::unique_ptr<CostsModel> costs_;
  std::unique_ptr<SecurityModel> security_;
};

}  // namespace veldin
