/*
 * Checks how server-sent events become a stream of revision numbers, from single lines up to whole
 * HTTP exchanges. SSEParser takes lines and gives an event at a blank line, StateChange::decode
 * reads the revision out of an event's data, and PeskClient::updates joins both over a connection
 * to the fake server. The network tests register an answer with orvo.on() before they call
 * updates(), because the request leaves at that call and not at the first read. They then drain
 * the stream with follow(), or take one change with first() and keep it open.
 */
#include "core/orvo/SSE.h"

#include "core/orvo/PeskClient.h"
#include "support/Await.h"
#include "support/FakeOrvo.h"
#include "support/QtWarnings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

// A stream can deliver changes and still fail afterwards, so the revisions and the ending are kept
// side by side and tests can check both.
struct Followed {
  QList<quint64> revisions;
  std::exception_ptr end;  // null: ended cleanly
};

// Reads a stream to its end (or `max` elements), keeping how it ended.
QCoro::Task<Followed> follow(QCoro::AsyncGenerator<StateChange> stream,
                             int max = std::numeric_limits<int>::max()) {
  // Declared outside the try block so that revisions read before an exception are still returned
  // with it.
  Followed out;
  try {
    auto it = co_await stream.begin();
    while (it != stream.end() && out.revisions.size() < max) {
      out.revisions.append((*it).revision);
      // Advancing waits for another change, so it is skipped once `max` is reached. With max = 1
      // on a connection that stays open, an unconditional step would wait for a second change that
      // may not come.
      if (out.revisions.size() < max) co_await ++it;
    }
  } catch (...) {
    out.end = std::current_exception();
  }
  co_return out;
}

// Borrows the stream instead of taking it, so the caller still holds it, and its connection, after
// the first change. The stream must outlive the returned task. A clean end before any change
// becomes a runtime_error, while an error from the stream itself passes through unchanged.
QCoro::Task<quint64> first(QCoro::AsyncGenerator<StateChange>& stream) {
  auto it = co_await stream.begin();
  if (it == stream.end()) throw std::runtime_error("ended");
  co_return (*it).revision;
}

// Leaving out `id` means the event has no identifier, which is not the same as an empty one:
// event("b") and event("b", "") compare as different events.
const SSEEvent event(const char* data, std::optional<QString> id = std::nullopt) {
  return SSEEvent{std::move(id), QString::fromUtf8(data)};
}

}  // namespace

TEST(SSEParserTest, LinesMakeEvents) {
  // Lines are given without their line endings, and "" is the blank line that dispatches. In the
  // last column {} means that no identifier was kept, while "" means that an empty `id:` field
  // replaced the earlier one.
  const struct {
    const char* name;
    QStringList lines;
    QList<SSEEvent> events;
    std::optional<QString> lastEventID;
  } cases[] = {
      {"data with a space", {R"(data: {"revision": 5})", ""}, {event(R"({"revision": 5})")}, {}},
      {"data without a space", {R"(data:{"revision":5})", ""}, {event(R"({"revision":5})")}, {}},
      {"two data lines join with a line feed", {"data: {\"revision\":", "data: 5}", ""},
       {event("{\"revision\":\n5}")}, {}},
      {"comments, event types and retries change nothing",
       {": keep-alive", "event: update", "retry: 10", "data: x", "", ": bye"}, {event("x")}, {}},
      {"an id stays for later events", {"id: 7", "data: a", "", "data: b", ""},
       {event("a", "7"), event("b", "7")}, "7"},
      {"an id without data is forgotten", {"id: 7", "", "data: b", ""}, {event("b")}, {}},
      {"the last id of an event wins", {"id: 1", "id: 2", "data: a", ""}, {event("a", "2")}, "2"},
      {"an empty id is an identifier", {"id: 4", "data: a", "", "id:", "data: b", ""},
       {event("a", "4"), event("b", "")}, ""},
      {"a field without colon has an empty value", {"data", ""}, {event("")}, {}},
      {"only one space is removed", {"data:  two", ""}, {event(" two")}, {}},
      {"the value keeps later colons", {"data: a:b", ""}, {event("a:b")}, {}},
      {"names are compared exactly", {"Data: a", "ID: 3", ""}, {}, {}},
      {"two blank lines dispatch once", {"data: a", "", ""}, {event("a")}, {}},
      {"data without a blank line is not dispatched", {"data: a"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The parser carries the last identifier from one event to the next, so each case needs its
    // own; a shared parser would let "7" from one case appear in the events of another.
    SSEParser parser;
    QList<SSEEvent> events;
    for (const QString& line : c.lines)
      if (auto e = parser.feed(line)) events.append(*e);
    EXPECT_EQ(events, c.events);
    // Checked after the last line, because an identifier only counts once an event with data is
    // dispatched. With "id: 7", "", "data: b", "" the first blank line drops the 7, so b has no
    // identifier and none is remembered.
    EXPECT_EQ(parser.lastEventID(), c.lastEventID);
  }
}

TEST(StateChangeTest, RevisionIsAWholeUnsignedNumberReadFromTheText) {
  // The value decides, not the spelling: 12.50e1 is 125 and is accepted, 1e-1 is 0.1 and is
  // refused. The range ends at 18446744073709551615, and one more is an error instead of wrapping
  // to 0. Only a top-level key counts, also when it is written with an escape; the raw string
  // hands that escape to the decoder untouched.
  const struct {
    const char* json;
    // Absent means that decode() must throw, so a refused document is never confused with revision
    // 0.
    std::optional<quint64> revision;
  } cases[] = {
      {R"({"revision": 5})", 5},
      {R"({"revision":0,"other":"x"})", 0},
      {R"({"revision": 9007199254740993})", 9007199254740993ULL},  // past a double's precision
      {R"({"revision": 9223372036854775808})", 9223372036854775808ULL},
      {R"({"revision": 18446744073709551615})", std::numeric_limits<quint64>::max()},
      {R"({"revision": 1.0})", 1},
      {R"({"revision": 1e3})", 1000},
      {R"({"revision": 12.50e1})", 125},
      {R"({"revision": -0})", 0},
      {R"({"nested": {"revision": 9}, "revision": 3})", 3},
      {R"({"note": "revision", "revision": 4})", 4},
      {R"({"rev\u0069sion": 6})", 6},
      {R"({"revision": 18446744073709551616})", {}},
      {R"({"revision": -1})", {}},
      {R"({"revision": 1.5})", {}},
      {R"({"revision": 1e-1})", {}},
      {R"({"revision": "5"})", {}},
      {R"({"revision": null})", {}},
      {R"({"other": 5})", {}},
      {"[5]", {}},
      {"not json", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    if (c.revision) {
      EXPECT_EQ(StateChange::decode(c.json).revision, *c.revision);
    } else {
      EXPECT_THROW(StateChange::decode(c.json), DecodingError);
    }
  }
}

// GoogleTest builds a new fixture for each test, so request counts start at zero. `client` is made
// from `orvo` and must be declared after it; members are destroyed in reverse order, so the client
// goes before the server it talks to.
class UpdatesTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a server that cannot listen is
  // reported once instead of as a series of transport errors.
  void SetUp() override { ASSERT_TRUE(orvo.listening()); }
  static constexpr const char* path = "/api/v1/system/updates";
  FakeOrvo orvo;
  PeskClient client = orvo.client("k-sse");
};

TEST_F(UpdatesTest, AsksForTheStreamWithTheKeyAndNoContentType) {
  // A first byte of body (a comment, which carries no change): Qt sends a request again when
  // the connection closes before any byte of the body, and the count would see the copy.
  orvo.on("GET", path, FakeResponse::stream(200, {{0, ": hello\n\n"}}));
  // Reading to the end means the exchange is over before the count and the recorded request are
  // examined.
  await(follow(client.updates()));
  ASSERT_EQ(orvo.count(), 1);
  const RecordedRequest seen = orvo.last();
  EXPECT_EQ(seen.method, QByteArray("GET"));
  EXPECT_EQ(seen.target, QString(path));
  EXPECT_EQ(seen.header("Accept"), QByteArray("text/event-stream"));
  EXPECT_EQ(seen.header("Authorization"), QByteArray("Bearer k-sse"));
  EXPECT_EQ(seen.header("X-App-Source"), QByteArray("veldin"));
  EXPECT_FALSE(seen.hasHeader("Content-Type"));
  EXPECT_FALSE(seen.hasHeader("Last-Event-ID"));
  EXPECT_EQ(client.updatesRequest().timeout, 60s);
}

TEST_F(UpdatesTest, DeliversEveryChangeInOrderAndEndsWhenOrvoCloses) {
  // Two events have data that cannot be decoded: one is not JSON, the other has its revision as a
  // string. Both are skipped and reading goes on. The event split over two data lines is joined
  // with a line feed, and the lone CR is also JSON whitespace, so revisions 3 and 5 still decode.
  orvo.on("GET", path,
          FakeResponse::stream(
              200, {{0, ": hello\n\n" + FakeOrvo::event(1)},
                    {10, "data: not json\n\n"},
                    {0, "data: {\"revision\": \"2\"}\n\n"},
                    {10, "id: 3\r\ndata: {\"revision\": 3,\r\n"},  // CR LF, and split over two data lines
                    {0, "data: \"note\": \"\xFF\"}\r\n\r\n"},     // an invalid byte becomes U+FFFD
                    {10, "data: {\"revi"},                        // a line cut between pieces
                    {10, "sion\": 18446744073709551615}\n\n"},
                    {0, "data: {\"revision\":\r5}\n\n"},          // a lone CR stays in the line
                    {0, "data: {\"revision\": 6}\n"}}));           // never dispatched
  const Followed followed = await(follow(client.updates()));
  // Skipped events must not surface as an error, and neither must the unfinished event at the
  // close.
  EXPECT_FALSE(followed.end);
  EXPECT_EQ(followed.revisions,
            QList<quint64>({1, 3, std::numeric_limits<quint64>::max(), 5}));
}

TEST_F(UpdatesTest, ChangesWaitWhileTheConsumerIsBusy) {
  QByteArray all;
  for (int i = 1; i <= 200; ++i) all += FakeOrvo::event(quint64(i));
  orvo.on("GET", path, FakeResponse::stream(200, {{0, all}}));
  auto stream = client.updates();  // the request goes out before the first read
  // Waits until the server has no connection left, so the whole exchange is over before anything
  // is read. The 200 changes then have to come from what the stream kept.
  ASSERT_TRUE(spinUntil([&] { return orvo.count() == 1 && orvo.openConnections() == 0; }));
  const Followed followed = await(follow(std::move(stream)));
  ASSERT_EQ(followed.revisions.size(), 200);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(followed.revisions[i], quint64(i + 1));
}

// Any answer but 200 is an error, whatever its body or class: the 503 carries a valid event that
// must not be delivered, 204 is a success code without a stream, and the 302 is reported as such
// instead of being followed.
TEST_F(UpdatesTest, AStatusOtherThan200EndsTheStream) {
  const struct {
    FakeResponse response;
    int status;
    const char* sentence;
  } cases[] = {
      {FakeResponse::json(500, R"({"error":"down"})"), 500, "Orvo a répondu 500 : flux indisponible"},
      {FakeResponse::stream(503, {{0, FakeOrvo::event(1)}}), 503,
       "Orvo a répondu 503 : flux indisponible"},
      {FakeResponse::empty(204), 204, "Orvo a répondu 204 : flux indisponible"},
      {FakeResponse::empty(302).withHeader("Location", "http://127.0.0.1:1/elsewhere"), 302,
       "Orvo a répondu 302 : flux indisponible"},
      {FakeResponse::json(401, "{}"), 401, "Orvo refuse la clé (401)."},
  };
  // Qt fails an error answer just before it finishes it: letting go of the stream in between
  // must not fail the reply a second time.
  const QtWarnings warnings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The answer stands for the case: Qt sends a request again when the connection closes before
    // the answer's first byte reaches it (as can happen under load), and the copy gets it too.
    orvo.on("GET", path, c.response);
    const Followed followed = await(follow(client.updates()));
    EXPECT_TRUE(followed.revisions.isEmpty());
    const auto error = errorAs<PeskError>(followed.end);
    // Leaves the test before the dereferences below if the stream ended cleanly or with another
    // kind of error.
    ASSERT_TRUE(error);
    // The error value has the same shape for all statuses, 401 included. Only the sentence
    // differs, so errorDescription() has to choose it from the status.
    EXPECT_EQ(*error, PeskError::http(c.status, "flux indisponible"));
    EXPECT_EQ(error->errorDescription(), QString::fromUtf8(c.sentence));
  }
  // Letting go of the last reply may still be in progress, and a warning raised then would be
  // missed if the list were read first.
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));
  EXPECT_EQ(warnings.seen(), QStringList());
}

TEST_F(UpdatesTest, DroppingTheStreamClosesTheConnection) {
  orvo.on("GET", path, FakeResponse::stream(200, {{0, FakeOrvo::event(41)}}, /*holdOpen=*/true));
  {
    // The server holds this connection open, so the close awaited after the block can only come
    // from the stream's destruction.
    auto stream = client.updates();
    EXPECT_EQ(await(first(stream)), 41u);
    EXPECT_EQ(orvo.openConnections(), 1);
  }
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));

  // Also when nothing was read yet.
  {
    auto stream = client.updates();
    // The count is 2 because the first half already made one request. Waiting for the open
    // connection matters: without it, the check for zero connections below could pass before this
    // one was even made.
    ASSERT_TRUE(spinUntil([&] { return orvo.count() == 2 && orvo.openConnections() == 1; }));
  }
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));
}

TEST_F(UpdatesTest, FailuresOfTheTransportEndTheStreamWithTheirError) {
  // Nothing arrives for longer than the time-out after the first event.
  orvo.on("GET", path, FakeResponse::stream(200, {{0, FakeOrvo::event(9)}}, /*holdOpen=*/true));
  // Starting from the client's own request keeps its target and headers, so only the time-out
  // differs from a normal call.
  HttpRequest quiet = client.updatesRequest();
  quiet.timeout = 200ms;
  Followed followed = await(follow(client.updates(quiet)));
  EXPECT_EQ(followed.revisions, QList<quint64>({9}));
  try {
    std::rethrow_exception(followed.end);
  } catch (const TransportError& e) {
    EXPECT_EQ(e.kind(), TransportError::Kind::timedOut);
    EXPECT_EQ(PeskError::unreachable(e),
              "Orvo ne répond pas. Vérifie qu’il tourne sur ce Mac, puis réessaie. (la requête a expiré)");
  }
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));

  // Changes that came before the time-out are still delivered to a consumer that was busy.
  orvo.on("GET", path,
          FakeResponse::stream(200, {{0, FakeOrvo::event(1) + FakeOrvo::event(2)}}, true));
  auto unread = client.updates(quiet);
  // The server does not close this connection, so its end shows that the time-out has already
  // struck while both changes were unread. The stream must hand out 1 and 2 first and the error
  // last.
  ASSERT_TRUE(spinUntil([&] { return orvo.count() == 2 && orvo.openConnections() == 0; }));
  followed = await(follow(std::move(unread)));
  EXPECT_EQ(followed.revisions, QList<quint64>({1, 2}));
  const auto late = errorAs<TransportError>(followed.end);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->kind(), TransportError::Kind::timedOut);

  orvo.on("GET", path, FakeResponse::drop());
  followed = await(follow(client.updates()));
  EXPECT_THROW(std::rethrow_exception(followed.end), TransportError);

  // Stays in scope to the end of the test, so the port keeps refusing while the request is made.
  const RefusingPort closed;
  const quint16 port = closed.port();
  ASSERT_NE(port, 0);
  // The temporary client lives until the end of the full expression, which includes await(), so it
  // is still there while the stream is read.
  followed = await(follow(PeskClient("k", FakeOrvo::routedSession(port)).updates()));
  try {
    std::rethrow_exception(followed.end);
  } catch (const TransportError& e) {
    EXPECT_EQ(e.kind(), TransportError::Kind::connectionRefused);
  }
}

TEST_F(UpdatesTest, CancellingTheScopeEndsTheStreamAsCancelled) {
  orvo.on("GET", path, FakeResponse::stream(200, {{0, FakeOrvo::event(1)}}, /*holdOpen=*/true));
  auto scope = CancelScope::make();
  auto stream = client.within(scope).updates();
  // Reading one change first makes sure that the cancellation meets a running stream and not a
  // request still on its way.
  EXPECT_EQ(await(first(stream)), 1u);
  scope->cancel();
  const Followed rest = await(follow(std::move(stream)));
  // Cancellation has its own exception type, so a caller can tell it from a clean end and from a
  // transport failure such as a time-out.
  EXPECT_THROW(std::rethrow_exception(rest.end), Cancelled);
}
