/*
 * Drives HttpSession against a local fake server and checks both sides: the result or exception
 * the caller gets, and what the server recorded. Any HTTP status, 302 and 404 included, comes back
 * as a result; a failure to get a whole answer is thrown as TransportError and a cancellation as
 * Cancelled. The tests also cover how addresses and queries are encoded, which hosts count as
 * loopback, streamed replies, and many requests to one host at once.
 */
#include "core/base/Http.h"

#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include <QNetworkReply>
#include <gtest/gtest.h>

#include <vector>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

// GoogleTest builds a new fixture for each test, so routes and request counts do not carry over.
// Members are destroyed in reverse order: the session goes first, while the server it talks to
// still exists.
class HttpTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a server
  // that is not listening.
  void SetUp() override { ASSERT_TRUE(server.listen()); }
  HttpRequest get(const QString& path) {
    HttpRequest r;
    r.url = QUrl(server.baseUrl().toString() + path);
    return r;
  }
  FakeHttpServer server;
  HttpSession session;
};

}  // namespace

TEST_F(HttpTest, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
  server.on("PATCH", "/api/thing", FakeResponse::json(201, R"({"ok":true})").withHeader("X-Id", "7"));
  HttpRequest r = get("/api/thing");
  r.method = "PATCH";
  r.setHeader("Authorization", "Bearer k");
  r.setHeader("authorization", "Bearer k2");  // replaces, names are case-insensitive
  r.body = R"({"a":1})";
  const HttpResult result = await(session.send(r));
  EXPECT_TRUE(result.isHttp);
  EXPECT_EQ(result.status, 201);
  EXPECT_EQ(result.body, QByteArray(R"({"ok":true})"));
  // The server sent X-Id; asking for x-id shows that answer headers, too, are found whatever their
  // case.
  EXPECT_EQ(result.header("x-id"), QByteArray("7"));
  ASSERT_EQ(server.count(), 1);
  const RecordedRequest seen = server.last();
  EXPECT_EQ(seen.method, "PATCH");
  EXPECT_EQ(seen.header("Authorization"), QByteArray("Bearer k2"));
  EXPECT_EQ(seen.body, QByteArray(R"({"a":1})"));
}

TEST_F(HttpTest, RedirectsAreAnswersNotFollowed) {
  // A second server stands at the redirect's target. Its count of zero shows that neither the
  // request nor its Authorization header went on to another address.
  FakeHttpServer elsewhere;
  ASSERT_TRUE(elsewhere.listen());
  server.on("GET", "/moved",
            FakeResponse::empty(302).withHeader("Location",
                                                (elsewhere.baseUrl().toString() + "/x").toLatin1()));
  HttpRequest r = get("/moved");
  r.setHeader("Authorization", "Bearer secret");
  const HttpResult result = await(session.send(r));
  EXPECT_EQ(result.status, 302);
  EXPECT_EQ(elsewhere.count(), 0);
}

TEST_F(HttpTest, TransportFailuresAreToldApart) {
  server.on("GET", "/hang", FakeResponse::hang());
  server.on("GET", "/drop", FakeResponse::drop());

  HttpRequest slow = get("/hang");
  slow.timeout = 150ms;
  try {
    await(session.send(slow));
    // FAIL() is reached only when send returns instead of throwing, and it leaves the test at
    // once.
    FAIL() << "answered";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.kind(), TransportError::Kind::timedOut);
  }

  try {
    await(session.send(get("/drop")));
    FAIL() << "answered";
  } catch (const TransportError& e) {
    EXPECT_NE(e.kind(), TransportError::Kind::timedOut);
  }

  // The connection closes before the announced body has come: no answer, not a short one.
  server.on("GET", "/cut", FakeResponse::stream(200, {{0, "{}"}}, false, "application/json")
                               .withHeader("Content-Length", "50"));
  // Two bytes of the fifty announced arrive before the close; returning them as the body would
  // pass a truncated answer off as a whole one.
  try {
    await(session.send(get("/cut")));
    FAIL() << "answered";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.kind(), TransportError::Kind::connectionClosed);
  }

  const RefusingPort closed;
  const quint16 port = closed.port();
  // No client can connect to port 0, so the test stops here rather than check a meaningless
  // address.
  ASSERT_NE(port, 0);
  HttpRequest refused;
  refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(port));
  try {
    await(session.send(refused));
    FAIL() << "answered";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.kind(), TransportError::Kind::connectionRefused);
    EXPECT_EQ(e.description(), QString("connexion refusée"));
  }
}

TEST_F(HttpTest, CancellingAbortsTheRequestAndIsNoTransportError) {
  server.on("GET", "/hang", FakeResponse::hang());
  HttpRequest r = get("/hang");
  r.cancel = std::make_shared<CancelToken>();
  // A QCoro task starts running when it is called, so the request is under way before anything
  // awaits it.
  auto task = session.send(r);
  // The cancel must come after the request has reached the server; earlier, it would only exercise
  // the case of a token cancelled before sending.
  ASSERT_TRUE(spinUntil([&] { return server.count() == 1; }));
  r.cancel->cancel();
  EXPECT_THROW(await(std::move(task)), Cancelled);
  EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));

  // A token cancelled before sending sends nothing.
  EXPECT_THROW(await(session.send(r)), Cancelled);
  // Still the one request from the first send: the token stays cancelled, so r cannot go out again
  // with it.
  EXPECT_EQ(server.count(), 1);
}

// A cancelled call may end inside its reply's abort and let the session go there (its task held
// the last reference): the session's manager must not delete that reply while it aborts.
TEST_F(HttpTest, ASessionLetGoInsideItsRepliesAbortOutlivesTheAbort) {
  server.on("GET", "/hang", FakeResponse::hang());
  HttpRequest r = get("/hang");
  r.cancel = std::make_shared<CancelToken>();
  bool ended = false;
  // The session is a parameter, not a capture, because a coroutine keeps its parameters in its own
  // frame. The frame thus owns the session and decides when it goes.
  auto call = [](std::shared_ptr<HttpSession> own, HttpRequest request, bool* ended) -> QCoro::Task<void> {
    try {
      co_await own->send(request);
    } catch (const Cancelled&) {
    }
    *ended = true;
    own.reset();  // the last reference, let go while the reply is still inside abort()
  };
  // The temporary pointer is moved into the coroutine, so no reference is left outside it.
  QCoro::Task<void> task = call(std::make_shared<HttpSession>(), r, &ended);
  ASSERT_TRUE(spinUntil([&] { return server.count() == 1; }));
  r.cancel->cancel();
  // The coroutine writes through a pointer to this local flag, so the test has to see it end
  // before leaving the scope.
  EXPECT_TRUE(spinUntil([&] { return ended; }));
  EXPECT_TRUE(spinUntil([&] { return server.openConnections() == 0; }));
}

TEST_F(HttpTest, IdentifiersStayOnePathSegment) {
  // Each segment is encoded by itself, so a slash inside an identifier becomes %2F and adds no
  // path level, and ? and # start no query or fragment. Other characters go out as UTF-8 bytes: é
  // is C3 A9.
  const struct {
    const char* segment;
    const char* sent;
  } cases[] = {
      {"plain-id_1", "/api/runs/plain-id_1/summary"},
      {"a/b", "/api/runs/a%2Fb/summary"},
      {"x?y#z", "/api/runs/x%3Fy%23z/summary"},
      {"100%", "/api/runs/100%25/summary"},
      {"été 2", "/api/runs/%C3%A9t%C3%A9%202/summary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segment);
    // One server serves the whole loop; without this the count of one would hold for the first
    // case only.
    server.clearRequests();
    HttpRequest r;
    r.url = Http::appendPath(server.baseUrl(), {"api", "runs", QString::fromUtf8(c.segment), "summary"});
    // No route is set for these paths. The server's 404 is still an answer, so the await returns
    // and the recorded path can be read.
    await(session.send(r));
    ASSERT_EQ(server.count(), 1);
    EXPECT_EQ(server.last().path, QString(c.sent));
  }
}

TEST_F(HttpTest, DotSegmentsFormNoAddress) {
  // A dot segment would be resolved away: /api/runs/../summary means /api/summary, another
  // resource. appendPath therefore gives an invalid URL, which send refuses as invalidUrl before
  // anything reaches the server.
  for (const char* segment : {"..", ".", ""}) {
    const QUrl url = Http::appendPath(server.baseUrl(), {"api", "runs", segment, "summary"});
    EXPECT_FALSE(url.isValid()) << segment;
    HttpRequest r;
    r.url = url;
    try {
      await(session.send(r));
      FAIL() << "sent";
    } catch (const TransportError& e) {
      EXPECT_EQ(e.kind(), TransportError::Kind::invalidUrl);
    }
  }
  EXPECT_EQ(server.count(), 0);
}

TEST(HttpQuery, KeepsOrderAndEncodesPlus) {
  const QUrl base("http://127.0.0.1:18080/api/v1/runs");
  EXPECT_EQ(Http::withQuery(base, {}).toString(QUrl::FullyEncoded), base.toString());
  // The list keeps its order, and a key without a value is written bare, with no equals sign. The
  // plus must become %2B because form decoding reads a bare plus as a space.
  const QUrl url = Http::withQuery(
      base, {{"limit", QString("5")}, {"q", QString("a+b c&d=é")}, {"flag", std::nullopt}});
  EXPECT_EQ(url.toString(QUrl::FullyEncoded),
            QString("http://127.0.0.1:18080/api/v1/runs?limit=5&q=a%2Bb%20c%26d%3D%C3%A9&flag"));
}

TEST(HttpLoopback, RecognisesLoopbackHosts) {
  for (const char* host : {"127.0.0.1", "127.4.5.6", "localhost", "LOCALHOST", "::1", "[::1]"})
    EXPECT_TRUE(Http::isLoopback(host)) << host;
  for (const char* host : {"10.0.0.1", "example.org", "", "128.0.0.1"})
    EXPECT_FALSE(Http::isLoopback(host)) << host;
}

TEST(HttpLoopback, SecretsGoOverHttpsOrToThisMachineOnly) {
  for (const char* url : {"https://hub.example.org", "http://127.0.0.1:8080/x", "http://localhost/", "http://[::1]:9/"})
    EXPECT_TRUE(Http::safeForSecrets(QUrl(url))) << url;
  for (const char* url : {"http://hub.example.org", "ftp://127.0.0.1/", "127.0.0.1", ""})
    EXPECT_FALSE(Http::safeForSecrets(QUrl(url))) << url;
}

TEST_F(HttpTest, LoopbackNeverGoesThroughAProxy) {
  FakeHttpServer proxy;
  ASSERT_TRUE(proxy.listen());
  qputenv("http_proxy", proxy.baseUrl().toString().toLatin1());
  // The fixture's session was built before the variable was set, so a new one is needed to show
  // that the proxy is ignored even when known from the start.
  HttpSession fresh;
  const HttpResult result = await(fresh.send(get("/direct")));
  qunsetenv("http_proxy");
  // 404 is the target server's own reply to a path without a route, so the request reached it
  // directly.
  EXPECT_EQ(result.status, 404);
  EXPECT_EQ(server.count(), 1);
  EXPECT_EQ(proxy.count(), 0);
}

TEST_F(HttpTest, StreamsArriveInPieces) {
  server.on("GET", "/events",
            FakeResponse::stream(200, {{0, "data: 1\n\n"}, {30, "data: 2\n\n"}}));
  QNetworkReply* reply = session.open(get("/events"));
  QByteArray seen;
  QObject::connect(reply, &QNetworkReply::readyRead, [&] { seen += reply->readAll(); });
  ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
  // Picks up bytes that no readyRead handler has taken by the time the reply finishes.
  seen += reply->readAll();
  EXPECT_EQ(seen, QByteArray("data: 1\n\ndata: 2\n\n"));
  // The caller of open disposes of the reply, and deleteLater leaves the deletion to the event
  // loop.
  reply->deleteLater();
}

TEST_F(HttpTest, RequestsToOneHostAreAllOnTheWireTogether) {
  // More than the connections the network layer opens to one host: none waits for another.
  server.setFallback(FakeResponse::text(200, "ok"));
  // With answers held back, ten recorded requests must all be open at once. If the server answered
  // freely, a queue working through Qt's usual six connections per host would reach ten as well
  // and prove nothing.
  server.holdAnswers();
  std::vector<QCoro::Task<HttpResult>> sent;
  for (int i = 0; i < 10; ++i) sent.push_back(session.send(get(QStringLiteral("/held/%1").arg(i))));
  WAIT_EQ(server.count(), 10, 10'000);
  EXPECT_EQ(server.heldAnswers(), 10);
  server.releaseAnswers();
  for (auto& task : sent) EXPECT_EQ(await(std::move(task)).body, QByteArray("ok"));

  // Streams held open keep their connections; a request beside them still goes out.
  server.on("GET", "/events", FakeResponse::stream(200, {{0, "data: 1\n\n"}}, true));
  QList<QNetworkReply*> streams;
  // Six endless streams would use up Qt's usual six connections per host, so a request sharing
  // that limit would wait until its own timeout.
  for (int i = 0; i < 6; ++i) streams.append(session.open(get("/events")));
  WAIT_EQ(server.requestsTo("/events").size(), 6, 10'000);
  HttpRequest beside = get("/beside");
  beside.timeout = 10s;
  EXPECT_EQ(await(session.send(beside)).body, QByteArray("ok"));
  for (QNetworkReply* stream : streams) {
    // These streams do not end by themselves, so each is stopped before it is deleted.
    Http::stop(stream);
    stream->deleteLater();
  }
}

TEST_F(HttpTest, TheTimeLimitCountsTimeWithoutData) {
  // Thirty pieces 50 ms apart: longer than the limit in all, never silent for as long.
  QList<QPair<int, QByteArray>> pieces;
  QByteArray whole;
  for (int i = 0; i < 30; ++i) {
    pieces.append({50, QByteArray::number(i) + ';'});
    whole += QByteArray::number(i) + ';';
  }
  server.on("GET", "/trickle", FakeResponse::stream(200, pieces, false, "text/plain"));
  HttpRequest trickle = get("/trickle");
  // The pieces take about 1.5 s in all. A limit on the whole answer would cut it near the
  // twentieth piece; one restarted by each piece never comes close.
  trickle.timeout = 1s;
  const HttpResult result = await(session.send(trickle));
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, whole);

  // An answer that begins and then falls silent for longer than the limit is cut.
  server.on("GET", "/stalls", FakeResponse::stream(200, {{0, "0;"}}, true, "text/plain"));
  HttpRequest stalls = get("/stalls");
  // Having received the start of an answer does not lift the limit, and the two bytes already read
  // are not returned as a body.
  stalls.timeout = 300ms;
  try {
    await(session.send(stalls));
    FAIL() << "answered";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.kind(), TransportError::Kind::timedOut);
    EXPECT_EQ(e.description(), QString("la requête a expiré"));
  }
}
