/*
 * Runs gatherings of child coroutines against a fake server and checks which result or error comes
 * out, and that no child outlives its gathering. Each gathering helper opens a group on the
 * caller's scope, derives a client from the group's scope and starts its reads with that client,
 * so that a cancellation can reach them. The fixture owns the server and its client; get and
 * sleeper count themselves in the shared counter, which expectDrained compares with zero. The last
 * test checks the cancel scopes by themselves, without a server.
 */
#include "core/base/Async.h"

#include "core/orvo/PeskClient.h"
#include "support/Await.h"
#include "support/FakeOrvo.h"

#include <QElapsedTimer>

#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

// Children still running; a drained gathering leaves none.
int running = 0;

// Takes its parameters by value: the coroutine's frame keeps copies, while a reference could
// dangle after the first suspension.
QCoro::Task<QString> get(PeskClient client, QString path) {
  ++running;
  // The count goes down in a destructor, so it also falls when fetch throws and co_return is not
  // reached.
  struct Ended {
    ~Ended() { --running; }
  } ended;
  const QByteArray body = co_await client.fetch(client.request(path));
  co_return QString::fromUtf8(body);
}

struct Gathered {
  QString a, b, c;
};

// Three children: a and b required, c optional with the fallback "-".
QCoro::Task<Gathered> gather(PeskClient client) {
  // The group hangs below the caller's scope, and the reads below use the group's scope through
  // child. Started with client instead, they would not be reached when the group cancels.
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  // All three start before the first co_await, so they run together; the awaits below fix only the
  // order in which the results are taken.
  auto a = group.start(get(child, "a"));
  auto b = group.start(get(child, "b"));
  auto c = group.start(get(child, "c"));
  Gathered out;
  out.a = co_await group.required(std::move(a));
  out.b = co_await group.required(std::move(b));
  out.c = co_await group.optional(std::move(c), QStringLiteral("-"));
  co_return out;
}

// A child that no request cancellation reaches: it ends on its own a little later.
QCoro::Task<QString> sleeper() {
  // Counted by hand: sleepFor knows nothing of the group's scope, so the decrement is reached
  // about 80 ms later even if the group has failed meanwhile.
  ++running;
  co_await QCoro::sleepFor(80ms);
  --running;
  co_return QStringLiteral("z");
}

// Takes the sleeper before the failing read, so the sleeper has ended by itself when b's failure
// is asked for.
QCoro::Task<QString> failingWithASleeper(PeskClient client) {
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  auto slow = group.start(sleeper());
  auto b = group.start(get(child, "b"));
  const QString first = co_await group.optional(std::move(slow), QString());
  co_return first + co_await group.required(std::move(b));
}

// Takes the failing read first, while the sleeper still runs: the error may leave only after the
// sleeper has ended, or the count would still be 1.
QCoro::Task<QString> requiredFirst(PeskClient client) {
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  auto b = group.start(get(child, "b"));
  auto slow = group.start(sleeper());
  const QString first = co_await group.required(std::move(b));
  co_return first + co_await group.optional(std::move(slow), QString());
}

// A child that is itself a gathering of two reads that hang.
QCoro::Task<QString> nested(PeskClient client) {
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  auto x = group.start(get(child, "x"));
  auto y = group.start(get(child, "y"));
  const QString first = co_await group.required(std::move(x));
  co_return first + co_await group.required(std::move(y));
}

// The nested gathering gets this group's client, so a failure of a reaches x and y through two
// scopes. Its own failure is optional here and turns into the fallback.
QCoro::Task<QString> outerWithNested(PeskClient client) {
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  auto a = group.start(get(child, "a"));
  auto inner = group.start(nested(child));
  const QString first = co_await group.required(std::move(a));
  co_return first + co_await group.optional(std::move(inner), QString());
}

QCoro::Task<QList<QString>> inOrderOfEnding(PeskClient client, QStringList paths) {
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  // Calling get already starts the read, as a QCoro task is not lazy; the group receives tasks
  // that are under way.
  std::vector<QCoro::Task<QString>> tasks;
  for (const QString& p : paths) tasks.push_back(get(child, p));
  co_return co_await group.inOrderOfEnding(std::move(tasks));
}

// Gives -1 for an error that is not a PeskError, a value no test expects, so such an error fails
// the comparison.
int statusOf(std::exception_ptr e) {
  const auto error = errorAs<PeskError>(e);
  return error ? error->status() : -1;
}

class AsyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(orvo.listening());
    // The counter is global to the file; without the reset, a child left over by a failed test
    // would spoil the next one.
    running = 0;
  }
  // Every child has ended, and the fake has seen every connection close.
  void expectDrained() {
    // Checked at once, without waiting, because the gathering itself must have waited for its
    // children. Only the closing of the connections may lag behind.
    EXPECT_EQ(running, 0);
    EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));
  }
  // The delay in ms is how the tests choose the order in which children end.
  static FakeResponse text(const char* body, int ms) { return FakeResponse::json(200, body).after(ms); }
  // Must stay declared before client, whose initialiser calls it: members are initialised in the
  // order of their declaration.
  FakeOrvo orvo;
  PeskClient client = orvo.client();
};

}  // namespace

TEST_F(AsyncTest, ChildrenRunSideBySideAndAreTakenInOrder) {
  // The children end in the order b, c, a, so a result handed to the wrong child would show in its
  // letter.
  orvo.on("GET", "/a", text("A", 150));
  orvo.on("GET", "/b", text("B", 0));
  orvo.on("GET", "/c", text("C", 50));
  auto task = gather(client);
  // All three are asked before the slowest has answered.
  ASSERT_TRUE(spinUntil([&] { return orvo.count() == 3; }));
  const Gathered g = await(std::move(task));
  EXPECT_EQ(g.a, "A");
  EXPECT_EQ(g.b, "B");
  EXPECT_EQ(g.c, "C");
}

TEST_F(AsyncTest, ARequiredFailureCancelsAndDrainsTheRestThenIsThrown) {
  orvo.on("GET", "/a", text("A", 0));
  orvo.on("GET", "/b", FakeResponse::json(500, R"({"error":"b"})").after(20));
  orvo.on("GET", "/c", FakeResponse::hang());
  QElapsedTimer clock;
  clock.start();
  const std::exception_ptr error = failureOf(gather(client));
  EXPECT_EQ(statusOf(error), 500);
  // c never answers, so the gathering can end this soon only by cancelling it.
  EXPECT_LT(clock.elapsed(), 5000);
  // Drained: the hanging read has ended by the time the error arrives.
  expectDrained();
}

TEST_F(AsyncTest, AFailureWaitsForChildrenThatCannotBeCancelled) {
  orvo.on("GET", "/b", FakeResponse::json(500, "{}"));
  EXPECT_EQ(statusOf(failureOf(requiredFirst(client))), 500);
  expectDrained();
  EXPECT_EQ(statusOf(failureOf(failingWithASleeper(client))), 500);
  expectDrained();
}

// b fails at once with 500, but a is awaited first and fails with 503 after 120 ms. The error
// follows the order of the awaits, not the timing of the answers.
TEST_F(AsyncTest, TheFirstRequiredFailureInOrderWinsNotTheEarliest) {
  orvo.on("GET", "/a", FakeResponse::json(503, "{}").after(120));
  orvo.on("GET", "/b", FakeResponse::json(500, "{}"));
  orvo.on("GET", "/c", text("C", 0));
  EXPECT_EQ(statusOf(failureOf(gather(client))), 503);
}

TEST_F(AsyncTest, AnOptionalFailureGivesItsFallback) {
  orvo.on("GET", "/a", text("A", 0));
  orvo.on("GET", "/b", text("B", 30));
  // Fails while b still has 30 ms to go; an optional failure must not cancel b.
  orvo.on("GET", "/c", FakeResponse::json(500, "{}"));
  const Gathered g = await(gather(client));
  EXPECT_EQ(g.a, "A");
  EXPECT_EQ(g.b, "B");
  EXPECT_EQ(g.c, "-");
}

TEST_F(AsyncTest, OrNothingGivesTheValueOrNothingForAFailure) {
  orvo.on("GET", "/a", text("A", 0));
  orvo.on("GET", "/b", FakeResponse::json(500, "{}"));
  EXPECT_EQ(await(Async::orNothing(get(client, "a"))), std::optional<QString>("A"));
  EXPECT_EQ(await(Async::orNothing(get(client, "b"))), std::nullopt);
}

TEST_F(AsyncTest, CancellingTheCallerCancelsEveryChild) {
  for (const char* p : {"/a", "/b", "/c"}) orvo.on("GET", p, FakeResponse::hang());
  auto scope = CancelScope::make();
  auto task = gather(client.within(scope));
  // Cancels only once all three requests have arrived, so that the cancellation meets reads
  // already under way.
  ASSERT_TRUE(spinUntil([&] { return orvo.count() == 3; }));
  scope->cancel();
  EXPECT_THROW(std::rethrow_exception(failureOf(std::move(task))), Cancelled);
  expectDrained();
}

TEST_F(AsyncTest, ANestedGatheringIsCancelledWithItsParent) {
  orvo.on("GET", "/a", FakeResponse::json(500, "{}").after(50));
  orvo.on("GET", "/x", FakeResponse::hang());
  orvo.on("GET", "/y", FakeResponse::hang());
  auto task = outerWithNested(client);
  // Waits for a, x and y. When a then fails, its 500 must also end the two reads that hang one
  // group further down.
  ASSERT_TRUE(spinUntil([&] { return orvo.count() == 3; }));
  EXPECT_EQ(statusOf(failureOf(std::move(task))), 500);
  expectDrained();
}

TEST_F(AsyncTest, ANestedFailureLeavesItsSiblingsAlone) {
  // Answers well after the inner 404, which leaves time for a cancellation spreading upwards by
  // mistake to reach this read.
  orvo.on("GET", "/a", text("A", 100));
  orvo.on("GET", "/x", FakeResponse::json(404, "{}"));
  orvo.on("GET", "/y", FakeResponse::hang());
  // The inner gathering fails and cancels its own hanging read; the outer read still answers.
  EXPECT_EQ(await(outerWithNested(client)), "A");
  expectDrained();
}

TEST_F(AsyncTest, InOrderOfEndingCollectsAsTheyEndAndStopsAtTheFirstFailure) {
  // Wide gaps between the answers, so the order holds on a loaded machine.
  orvo.on("GET", "/one", text("1", 600));
  orvo.on("GET", "/two", text("2", 0));
  orvo.on("GET", "/three", text("3", 300));
  EXPECT_EQ(await(inOrderOfEnding(client, {"one", "two", "three"})), QList<QString>({"2", "3", "1"}));
  EXPECT_EQ(await(inOrderOfEnding(client, {})), QList<QString>());

  orvo.on("GET", "/slow-fail", FakeResponse::json(500, "{}").after(500));
  orvo.on("GET", "/fast-fail", FakeResponse::json(404, "{}").after(10));
  orvo.on("GET", "/hang", FakeResponse::hang());
  // fast-fail ends at 10 ms and slow-fail at 500 ms, so 404 is thrown although its path comes
  // last: here the order of ending decides, unlike with required.
  EXPECT_EQ(statusOf(failureOf(inOrderOfEnding(client, {"hang", "slow-fail", "fast-fail"}))), 404);
  expectDrained();
}

TEST(CancelScopeTest, ScopesAndTokensMadeAfterCancellingAreCancelled) {
  auto root = CancelScope::make();
  auto child = CancelScope::make(root);
  // Taken before the cancellation, which must reach it through child. The token and the scope made
  // afterwards must start out cancelled, or work started late would run on.
  auto token = child->token();
  EXPECT_FALSE(token->isCancelled());
  root->cancel();
  EXPECT_TRUE(child->isCancelled());
  EXPECT_TRUE(token->isCancelled());
  EXPECT_TRUE(child->token()->isCancelled());
  EXPECT_TRUE(CancelScope::make(child)->isCancelled());
  // Cancelling a child leaves its parent alone.
  auto other = CancelScope::make();
  auto leaf = CancelScope::make(other);
  leaf->cancel();
  EXPECT_FALSE(other->isCancelled());
  EXPECT_FALSE(other->token()->isCancelled());
}
