// How requests end when their caller or their session goes: a cancelled request ends once, its
// waiter resumes on a later turn (never inside the reply's own signal), and a session destroyed
// with requests in flight ends them as cancelled.
#include "core/base/Http.h"

#include "support/Await.h"
#include "support/FakeHttpServer.h"
#include "support/QtWarnings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace veldin;
using namespace veldin::test;

namespace {

class HttpLifetime : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.listen()); }
  HttpRequest get(const QString& path, std::shared_ptr<CancelToken> cancel = {}) {
    HttpRequest r;
    r.url = QUrl(server.baseUrl().toString() + path);
    r.cancel = std::move(cancel);
    return r;
  }
  FakeHttpServer server;
};

struct Ending {
  bool ended = false;
  bool cancelled = false;
};

QCoro::Task<void> sendThrough(HttpSession* session, HttpRequest request, std::shared_ptr<Ending> ending) {
  try {
    co_await session->send(std::move(request));
  } catch (const Cancelled&) {
    ending->cancelled = true;
  } catch (...) {
  }
  ending->ended = true;
}

// The same, holding the session, then letting go of it: when it held the last reference, the
// session goes as the request ends.
QCoro::Task<void> sendHolding(std::shared_ptr<HttpSession> session, HttpRequest request,
                              std::shared_ptr<Ending> ending) {
  co_await sendThrough(session.get(), std::move(request), ending);
  session.reset();
}

std::vector<std::shared_ptr<Ending>> endings(int n) {
  std::vector<std::shared_ptr<Ending>> out;
  for (int i = 0; i < n; ++i) out.push_back(std::make_shared<Ending>());
  return out;
}

}  // namespace

TEST_F(HttpLifetime, ASessionDestroyedWithRequestsInFlightEndsThemCancelled) {
  server.on("GET", "/held", FakeResponse::hang());
  auto session = std::make_unique<HttpSession>();
  const auto ends = endings(3);
  std::vector<QCoro::Task<void>> tasks;
  for (const auto& e : ends) tasks.push_back(sendThrough(session.get(), get("/held"), e));
  WAIT_EQ(server.count(), 3, 5000);
  session.reset();
  // Nothing is called back from inside the destructor; each waiter ends on a later turn.
  for (const auto& e : ends) EXPECT_FALSE(e->ended);
  for (const auto& e : ends) {
    WAIT_TRUE(e->ended, 5000);
    EXPECT_TRUE(e->cancelled);
  }
  WAIT_EQ(server.openConnections(), 0, 5000);
}

TEST_F(HttpLifetime, TheLastOwnerMayLetGoOfTheSessionAsItsCancelledRequestEnds) {
  server.on("GET", "/held", FakeResponse::hang());
  QtWarnings warnings;
  auto session = std::make_shared<HttpSession>();
  auto token = std::make_shared<CancelToken>();
  const auto ends = endings(2);
  auto holder = sendHolding(session, get("/held", token), ends[0]);
  auto other = sendThrough(session.get(), get("/held"), ends[1]);
  session.reset();  // the holder's is the last reference
  WAIT_EQ(server.count(), 2, 5000);
  token->cancel();
  // The waiter is not resumed inside the abort: letting go of the session there would delete
  // the reply under Qt's feet.
  EXPECT_FALSE(ends[0]->ended);
  for (const auto& e : ends) {
    WAIT_TRUE(e->ended, 5000);
    EXPECT_TRUE(e->cancelled);
  }
  WAIT_EQ(server.openConnections(), 0, 5000);
  EXPECT_EQ(warnings.seen(), QStringList());
}

