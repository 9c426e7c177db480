#pragma once
// The main window on the sample studio, as a user first sees it: the shell pointed at a fake Orvo
// serving the sample, and every screen shown once with the loads that fill them awaited.
#include "app/dashboard/DashboardModel.h"
#include "app/insights/WeeklyModel.h"
#include "app/orvo/CostsModel.h"
#include "app/products/ProductsModel.h"
#include "app/shell/RootWindow.h"
#include "app/shell/Screen.h"

#include "support/Await.h"
#include "support/FakeOrvo.h"

#include <QCoreApplication>
#include <QDateTime>

namespace veldin::test {

// The shell's services with `orvo` serving the sample studio, its stream open and silent.
inline ShellServices onTheSample(FakeOrvo& orvo, ShellServices shell) {
  orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {}, true));
  const auto http = orvo.session();
  shell.orvo = [http] { return PeskClient("test-key", http); };
  return shell;
}

// Every screen shown once, then the dashboard, products, costs and weekly loads awaited.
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
