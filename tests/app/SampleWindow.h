#pragma once
// The main window on the sample studio, as a user first sees it: every screen shown once, then
// the loads that fill the dashboard, the products, the costs and the weekly report awaited.
#include "app/dashboard/DashboardModel.h"
#include "app/insights/WeeklyModel.h"
#include "app/orvo/CostsModel.h"
#include "app/products/ProductsModel.h"
#include "app/shell/RootWindow.h"
#include "app/shell/Screen.h"

#include "support/Await.h"

#include <QCoreApplication>

namespace veldin::test {

inline void loadEveryScreen(RootWindow& window) {
  for (Screen screen : Screens::all()) {
    window.setScreen(screen);
    QCoreApplication::processEvents();
  }
  await(window.dashboard().load());
  await(window.products().load());
  await(window.costs().load());
  await(window.weekly().load());
}

}  // namespace veldin::test
