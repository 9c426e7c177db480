// Windows and pages that go away while they load: the main window and a product page are
// destroyed at every point of their first loads (after 0, 1, 2… turns of the event loop), with
// their requests in flight, and nothing of theirs runs after they are gone. Run under the
// sanitizers (./dev test --asan), a use after free in a cancel path fails here at once.
#include "app/products/ProductDetailView.h"
#include "app/products/ProductsModel.h"
#include "app/products/ProductsView.h"
#include "app/services/OpenRef.h"
#include "app/services/TessaretSession.h"
#include "app/shell/RootWindow.h"

#include "app/FakeSleeper.h"
#include "app/products/ProductsTestSupport.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// How many turns of the event loop each round lets its window load for before destroying it.
constexpr int turnsPerRun[] = {0, 1, 2, 3, 5, 8, 13, 21, 40};

void turns(int n) {
  for (int i = 0; i < n; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The endings the destroyed window left behind (waiters resumed on later turns) run here.
void settle() { turns(20); }

}  // namespace

TEST(DestroyWhileLoading, TheMainWindow) {
  QTemporaryDir dir;
  FakeOrvo orvo;
  FakeHub hub;
  FakeSleeper sleeper;
  orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
  orvo.on("GET", "/api/v1/system/updates", FakeResponse::stream(200, {}, true));
  auto store = std::make_shared<MemorySecretStore>();
  TessaretSession::Services hubServices;
  hubServices.defaults = Defaults::iniFile(dir.filePath("d.ini"));
  hubServices.secrets = store;
  hubServices.send = hub.sender();
  TessaretSession session(std::move(hubServices));
  OpenRef router;
  const auto http = orvo.session();
  for (int round = 0; round < 3; ++round) {
    for (const int n : turnsPerRun) {
      SCOPED_TRACE(n);
      ShellServices s;
      s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
      s.secrets = store;
      s.sleep = sleeper.sleeper();
      s.orvo = [http] { return PeskClient("test-key", http); };
      s.hubSend = hub.sender();
      s.security = [] { return std::optional<QList<KestromAlert>>(); };
      s.timeline = []() -> QCoro::Task<QList<TimelineRelease>> { co_return QList<TimelineRelease>{}; };
      s.beep = [] {};
      s.router = &router;
      s.hub = &session;
      auto window = std::make_unique<RootWindow>(std::move(s));
      window->show();
      turns(n);
      window.reset();
      settle();
    }
  }
  EXPECT_GT(orvo.count(), 0);
}

TEST(DestroyWhileLoading, TheProductPage) {
  ProductsHarness h;
  auto model = h.model();
  await(model->load());
  const Project project = model->projects().first();
  for (int round = 0; round < 10; ++round) {
    for (const int n : turnsPerRun) {
      SCOPED_TRACE(n);
      {
        ProductDetailView page(project, model.get());
        page.show();
        turns(n);
      }
      settle();
      // Pushed from the products screen, and the screen destroyed with the page on it.
      {
        auto view = std::make_unique<ProductsView>(model.get());
        view->show();
        model->setPath({project});
        turns(n);
        view.reset();
        model->setPath({});
      }
      settle();
    }
  }
  EXPECT_GT(h.orvo.count(), 0);
}
