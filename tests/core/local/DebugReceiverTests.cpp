/*
 * Checks the HTTP parser, the response bytes, the routing of a request to its answer, and then the
 * receiver on a real loopback socket. Parsing, responses and routing are called directly; the
 * LiveReceiver tests start a receiver on a port the system picks and talk to it through blocking
 * sockets. Those client calls hold the test thread, so the receiver has to serve on another one,
 * and its callbacks store batches and state under a mutex.
 */
#include "core/local/DebugReceiver.h"

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>

using namespace veldin;
using Kind = HTTPRequest::Parse::Kind;

namespace {

// The length is counted from the body, so the two agree. What is passed as extra must be whole
// header lines, each ending in CRLF, because it is placed straight before Content-Length.
QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extra = {}) {
  return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "Content-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
const QByteArray batchBody = R"({"uuid":"u1","payloads":[{"type":"log","content":{"content":"hello"}}]})";

}  // namespace

TEST(HTTPRequest, ParseEdgeCases) {
  const QByteArray bigHead = QByteArray(HTTPRequest::maxHeader, 'a');
  // Incomplete means that more bytes could still help, so input that can no longer become valid
  // has to be bad or tooBig. A declared 2000000 is incomplete until the body comes, while 2000001
  // is tooBig from the header alone. Outcomes other than done carry an empty request, and the
  // comparison covers that as well.
  const struct {
    const char* name;
    QByteArray bytes;
    HTTPRequest::Parse parse;
  } cases[] = {
      {"no end yet", "GET / HTTP/1.1\r\n", {Kind::incomplete, {}}},
      {"64000 bytes without end", bigHead, {Kind::incomplete, {}}},
      {"one byte more", bigHead + 'a', {Kind::bad, {}}},
      {"header over the limit", "GET / " + bigHead + "\r\n\r\n", {Kind::bad, {}}},
      {"one word", "GET\r\n\r\n", {Kind::bad, {}}},
      {"three words, any version", "get /x?q=1 WHATEVER/9\r\n\r\n", {Kind::done, {"get", "/x?q=1", {}}}},
      {"no length", "GET / HTTP/1.1\r\n\r\nrest", {Kind::done, {"GET", "/", {}}}},
      {"capitals and spaces", "POST / H\r\nCONTENT-LENGTH:   12  \r\n\r\n123456789012", {Kind::done, {"POST", "/", "123456789012"}}},
      {"plus sign", "POST / H\r\ncontent-length: +3\r\n\r\nabc", {Kind::done, {"POST", "/", "abc"}}},
      {"bytes after the body dropped", "POST / H\r\nContent-Length: 2\r\n\r\nabGET / H\r\n\r\n", {Kind::done, {"POST", "/", "ab"}}},
      {"short body", "POST / H\r\nContent-Length: 5\r\n\r\nabc", {Kind::incomplete, {}}},
      {"length at the limit", "POST / H\r\nContent-Length: 2000000\r\n\r\n", {Kind::incomplete, {}}},
      {"length over the limit", "POST / H\r\nContent-Length: 2000001\r\n\r\n", {Kind::tooBig, {}}},
      {"negative length", "POST / H\r\nContent-Length: -1\r\n\r\n", {Kind::bad, {}}},
      {"letters after digits", "POST / H\r\nContent-Length: 12abc\r\n\r\n", {Kind::bad, {}}},
      {"empty length", "POST / H\r\nContent-Length:\r\n\r\n", {Kind::bad, {}}},
      {"space before the colon", "POST / H\r\nContent-Length : 5\r\n\r\nabcde", {Kind::bad, {}}},
      {"out of range", "POST / H\r\nContent-Length: 99999999999999999999\r\n\r\n", {Kind::bad, {}}},
      {"two different lengths", "POST / H\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", {Kind::bad, {}}},
      {"two equal lengths", "POST / H\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nab", {Kind::done, {"POST", "/", "ab"}}},
      {"transfer encoding", "POST / H\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", {Kind::bad, {}}},
      {"transfer encoding with a length", "POST / H\r\nContent-Length: 1\r\nTransfer-Encoding: identity\r\n\r\na", {Kind::bad, {}}},
      {"a line without colon is ignored", "POST / H\r\nnonsense\r\nContent-Length: 1\r\n\r\na", {Kind::done, {"POST", "/", "a"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(HTTPRequest::parse(c.bytes, DebugWire::maxBody), c.parse) << c.name;

  // With all 2,000,000 bytes present, the length at the limit is done, not merely incomplete.
  QByteArray full = "POST / H\r\nContent-Length: 2000000\r\n\r\n" + QByteArray(2'000'000, 'x');
  const auto done = HTTPRequest::parse(full, DebugWire::maxBody);
  EXPECT_EQ(done.kind, Kind::done);
  EXPECT_EQ(done.request.body.size(), 2'000'000);
}

TEST(HTTPRequest, ResponseBytes) {
  const struct {
    int status;
    const char* reason;
  } cases[] = {{200, "OK"}, {201, "Created"}, {400, "Bad Request"}, {404, "Not Found"},
               {408, "Request Timeout"}, {413, "Payload Too Large"}, {500, "OK"}};
  // The length counts UTF-8 bytes, not characters: the body has 9 characters, but é takes two
  // bytes, which makes 10. The 500 row shows that a status without a reason of its own gets "OK".
  for (const auto& c : cases)
    EXPECT_EQ(HTTPRequest::response(c.status, QStringLiteral("{\"a\":\"\u00E9\"}")),
              "HTTP/1.1 " + QByteArray::number(c.status) + ' ' + c.reason +
                  "\r\nContent-Type: application/json\r\nContent-Length: 10\r\nConnection: close\r\n\r\n{\"a\":\"\xC3\xA9\"}");
}

TEST(DebugReceiver, RoutesRequestsExactly) {
  QList<QList<DebugMessage>> got;
  DebugReceiver receiver([&](QList<DebugMessage> m) { got.append(m); }, {});
  // The answer is a regular expression, and received counts batches handed to the callback, not
  // messages. Method and path match exactly: "get", a trailing slash or a query string gives 404.
  // A refused request must leave the callback uncalled. The slash in the id "a/b" comes back
  // escaped in the JSON.
  const struct {
    QString method, path;
    QByteArray body;
    QByteArray answer;
    int received;
  } cases[] = {
      {"GET", "/_availability_check", "ignored", "200 OK\r\n.*\\{\"available\":true\\}", 0},
      {"get", "/_availability_check", {}, "404 Not Found\r\n.*\\{\"error\":\"not found\"\\}", 0},
      {"GET", "/", {}, "404", 0},
      {"POST", "/?x=1", batchBody, "404", 0},
      {"POST", "/api/v1/events/", "{}", "404", 0},
      {"POST", "/_availability_check", {}, "404", 0},
      {"POST", "/", batchBody, "200 OK\r\n.*\\{\"status\":\"received\"\\}", 1},
      {"POST", "/", R"({"uuid":"u","payloads":[]})", "400 Bad Request\r\n.*\\{\"error\":\"Missing 'uuid' or 'payloads' field\"\\}", 0},
      {"POST", "/api/v1/events", "[]", "400 .*Missing 'uuid'", 0},
      {"POST", "/api/v1/events", {}, "400 .*Missing 'uuid'", 0},
      {"POST", "/api/v1/events", R"({"id":"a/b"})", "201 Created\r\n.*\\{\"id\":\"a\\\\/b\",\"ok\":true\\}$", 1},
  };
  for (const auto& c : cases) {
    got.clear();
    const QString answer = QString::fromUtf8(receiver.answer({c.method, c.path, c.body}));
    // The dot has to match line ends as well, since the other headers stand between the status
    // line and the body.
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.answer), QRegularExpression::DotMatchesEverythingOption)
                    .match(answer)
                    .hasMatch())
        << c.method.toStdString() << ' ' << c.path.toStdString() << " -> " << answer.toStdString();
    EXPECT_EQ(got.size(), c.received) << c.path.toStdString();
  }

  got.clear();
  // An event without an id gets a new one, and the sender must be told the same id that the stored
  // message carries.
  const QString fresh = QString::fromUtf8(receiver.answer({"POST", "/api/v1/events", "{}"}));
  ASSERT_EQ(got.size(), 1);
  EXPECT_TRUE(fresh.endsWith("{\"id\":\"" + got[0][0].id + "\",\"ok\":true}")) << fresh.toStdString();
}

// A receiver listening on an ephemeral port, and a plain blocking-socket client.
class LiveReceiver : public ::testing::Test {
 protected:
  // Both times are well under the 5 s a client waits in recv, so a timeout answer arrives before
  // the client gives up.
  void SetUp() override { start({std::chrono::milliseconds(1500), 64, std::chrono::milliseconds(400)}); }

  // Returns once the receiver has reported either success or a problem, so tests can read state
  // straight away. Port 0 lets the system pick a free port.
  void start(DebugReceiver::Limits limits, quint16 port = 0) {
    receiver = std::make_unique<DebugReceiver>(
        [this](QList<DebugMessage> m) {
          std::lock_guard lock(mutex);
          batches.append(m);
        },
        [this](bool listening, std::optional<QString> problem) {
          std::lock_guard lock(mutex);
          state = {listening, problem};
          changed.notify_all();
        },
        limits);
    // The mutex is not held here: the status callback takes it and may run before start() returns.
    receiver->start(port);
    std::unique_lock lock(mutex);
    // The report may already be in by now; the predicate is checked first, so an early
    // notification is not missed.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return state.has_value(); }));
  }

  // The caller owns the returned descriptor and closes it.
  static int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A receiver that stays silent then ends recv with an error after 5 s and does not hang the
    // test.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  // Works only while the receiver listens, since port() is empty otherwise.
  int open() { return connectTo(*receiver->port()); }
  static void sendAll(int fd, QByteArray bytes) {
    while (!bytes.isEmpty()) {
      // send may take only part of the bytes, so the loop drops what went out and goes on. The
      // receiver may answer and close before it has read everything; MSG_NOSIGNAL turns the
      // SIGPIPE this would raise into an error, which simply ends the sending.
      const ssize_t n = ::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove(0, n);
    }
  }
  // Everything until the receiver closes (or 5 s of silence).
  static QByteArray readAll(int fd) {
    QByteArray out;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      // Zero is the peer's close and a negative value an error or the timeout; both return what
      // has come so far.
      if (n <= 0) return out;
      out.append(buf, n);
    }
  }
  // Whether anything (data or the end) arrives within `ms`.
  static bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }
  // Counts on the receiver closing after its answer. If the connection stayed open, readAll would
  // sit out its 5 s.
  QByteArray exchange(const QByteArray& request) {
    const int fd = open();
    sendAll(fd, request);
    const QByteArray answer = readAll(fd);
    ::close(fd);
    return answer;
  }
  // Tests call this right after reading an answer, so a batch must be stored before its answer is
  // sent.
  qsizetype received() {
    std::lock_guard lock(mutex);
    return batches.size();
  }

  // Guards state and batches, which the receiver's callbacks write.
  std::mutex mutex;
  std::condition_variable changed;
  // Empty until the first report; then whether it listens, and the problem if there is one.
  std::optional<std::pair<bool, std::optional<QString>>> state;
  QList<QList<DebugMessage>> batches;
  // Declared last so that it is destroyed first: its callbacks use the members above.
  std::unique_ptr<DebugReceiver> receiver;
};

TEST_F(LiveReceiver, ListensOnLoopbackAndAnswersOneRequestPerConnection) {
  EXPECT_EQ(state, (std::pair<bool, std::optional<QString>>{true, std::nullopt}));
  // Two requests go out in one write. The second must be dropped, which the single status line and
  // the single batch show.
  const QByteArray answer = exchange(post("/", batchBody) + post("/", batchBody));
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.toStdString();
  EXPECT_TRUE(answer.endsWith("{\"status\":\"received\"}"));
  EXPECT_EQ(answer.count("HTTP/1.1"), 1);
  ASSERT_EQ(received(), 1);
  EXPECT_EQ(batches[0][0].text, QStringLiteral("hello"));
}

TEST_F(LiveReceiver, WritesSplitAtEveryByteMakeOneRequest) {
  const int fd = open();
  // Turns off the joining of small writes, so the bytes can reach the receiver in many pieces.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
  for (const char c : post("/", batchBody)) sendAll(fd, QByteArray(1, c));
  EXPECT_TRUE(readAll(fd).startsWith("HTTP/1.1 200 OK"));
  ::close(fd);
  EXPECT_EQ(received(), 1);
}

// Shutting down the write side tells the receiver that no more input comes, yet it can still send.
// A whole request is answered as usual; one cut off in the body or in the request line is a bad
// request, and adds no batch.
TEST_F(LiveReceiver, HalfClosedPeersGetTheirAnswer) {
  int fd = open();
  sendAll(fd, post("/", batchBody));
  ::shutdown(fd, SHUT_WR);
  EXPECT_TRUE(readAll(fd).startsWith("HTTP/1.1 200 OK"));
  ::close(fd);

  fd = open();
  sendAll(fd, "POST / HTTP/1.1\r\nContent-Length: 50\r\n\r\nshort");
  ::shutdown(fd, SHUT_WR);
  EXPECT_TRUE(readAll(fd).endsWith("{\"error\":\"bad request\"}"));
  ::close(fd);

  fd = open();
  sendAll(fd, "GET / HT");
  ::shutdown(fd, SHUT_WR);
  EXPECT_TRUE(readAll(fd).startsWith("HTTP/1.1 400 Bad Request"));
  ::close(fd);
  EXPECT_EQ(received(), 1);
}

TEST_F(LiveReceiver, ABodyNeverSentTimesOut) {
  const int fd = open();
  // The write side stays open, so nothing but the passing of time can end this request.
  sendAll(fd, "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n");
  EXPECT_TRUE(readAll(fd).startsWith("HTTP/1.1 408 Request Timeout\r\n"));
  ::close(fd);
}

TEST_F(LiveReceiver, ExpectContinueIsAnsweredBeforeTheBody) {
  const int fd = open();
  sendAll(fd, "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                  QByteArray::number(batchBody.size()) + "\r\n\r\n");
  char buf[256];
  const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
  ASSERT_GT(n, 0);
  // The exact match shows that the final answer is not sent along with the interim one.
  EXPECT_EQ(QByteArray(buf, n), "HTTP/1.1 100 Continue\r\n\r\n");
  sendAll(fd, batchBody);
  EXPECT_TRUE(readAll(fd).startsWith("HTTP/1.1 200 OK"));
  ::close(fd);
  EXPECT_EQ(received(), 1);
}

TEST_F(LiveReceiver, LimitsAreAnsweredAtOnce) {
  int fd = open();
  // No body follows: the declared length, one over the limit, is enough for the refusal.
  sendAll(fd, "POST / HTTP/1.1\r\nContent-Length: 2000001\r\n\r\n");
  EXPECT_TRUE(readAll(fd).startsWith("HTTP/1.1 413 Payload Too Large"));
  ::close(fd);

  fd = open();
  // One byte more than a header may have, with no blank line in it.
  sendAll(fd, QByteArray(64'001, 'a'));
  EXPECT_TRUE(readAll(fd).startsWith("HTTP/1.1 400 Bad Request"));
  ::close(fd);

  // A body at the limit is read whole.
  QByteArray big = R"({"uuid":"u","payloads":[{"content":{"content":")" + QByteArray(1'999'900, 'x') + "\"}}]}";
  // The JSON around the text adds 52 bytes, so the body is 1,999,952 bytes long, just under the
  // limit.
  EXPECT_TRUE(exchange(post("/", big)).startsWith("HTTP/1.1 200 OK"));
  ASSERT_EQ(received(), 1);
  // The text is cut to 4000 characters, and the ellipsis makes 4001.
  EXPECT_EQ(batches[0][0].text.size(), 4001);
}

TEST_F(LiveReceiver, SlowAndIdleClientsDoNotHoldOthersUp) {
  // One client sends nothing and one stops in the middle of its request line. Were connections
  // served one after the other, the third client would wait for both.
  const int idle = open();
  const int slow = open();
  sendAll(slow, "POST / HT");
  EXPECT_TRUE(exchange(post("/", batchBody)).startsWith("HTTP/1.1 200 OK"));
  sendAll(slow, "TP/1.1\r\nContent-Length: 0\r\n\r\n");
  EXPECT_TRUE(readAll(slow).startsWith("HTTP/1.1 400"));  // no body: no messages
  EXPECT_TRUE(readAll(idle).startsWith("HTTP/1.1 408"));  // closed once its time is up
  ::close(idle);
  ::close(slow);
}

TEST_F(LiveReceiver, StopsAcceptingAtTheCapAndResumesWhenOneCloses) {
  // The old receiver goes first, so that it cannot report again after state is cleared. With the
  // old state left in place, start() would return before the new receiver had reported.
  receiver.reset();
  state.reset();
  // The long time keeps the held connections from expiring during the test, which would free a
  // place for the 65th too early.
  start({std::chrono::seconds(30), 64, std::chrono::milliseconds(400)});
  QList<int> held;
  for (int i = 0; i < 64; ++i) held.append(open());
  // The 65th connects (the system queues it) but is not served while 64 are open.
  const int last = open();
  sendAll(last, post("/", batchBody));
  EXPECT_FALSE(readable(last, 300));
  // One held connection finishes: the 65th is taken and answered.
  sendAll(held[0], "GET /_availability_check HTTP/1.1\r\n\r\n");
  // readAll returns when the receiver closes this connection, and that close is what frees the
  // place.
  EXPECT_TRUE(readAll(held[0]).startsWith("HTTP/1.1 200 OK"));
  EXPECT_TRUE(readAll(last).startsWith("HTTP/1.1 200 OK"));
  EXPECT_EQ(received(), 1);
  for (int fd : held) ::close(fd);
  ::close(last);
}

TEST_F(LiveReceiver, RandomGarbageNeverCrashesIt) {
  // The fixed seed gives the same bytes on each run, so the i printed on failure identifies the
  // input.
  std::mt19937 random(1234);
  const QByteArray pieces[] = {"GET ", "POST ", "/", "/api/v1/events", " HTTP/1.1", "\r\n", "\r\n\r\n",
                               "Content-Length: ", "Expect: 100-continue\r\n", "-", "7", "{", "}", "\"uuid\"",
                               "\x00", "\xff\xfe", ":", " ", "Transfer-Encoding: x\r\n"};
  for (int i = 0; i < 200; ++i) {
    QByteArray bytes;
    const int parts = int(random() % 20);
    for (int p = 0; p < parts; ++p) {
      // About a third of the parts are random bytes; the others are pieces of real requests, which
      // get the input further into the parser.
      if (random() % 3 == 0)
        bytes.append(char(random() % 256));
      else
        bytes.append(pieces[random() % std::size(pieces)]);
    }
    const int fd = open();
    sendAll(fd, bytes);
    ::shutdown(fd, SHUT_WR);
    const QByteArray answer = readAll(fd);  // an answer, or a plain close
    EXPECT_TRUE(answer.isEmpty() || answer.startsWith("HTTP/1.1 ")) << i;
    ::close(fd);
  }
  // The receiver must still serve a normal request after all 200 rounds.
  EXPECT_TRUE(exchange(post("/", batchBody)).startsWith("HTTP/1.1 200 OK"));
}

TEST_F(LiveReceiver, AStoppedReceiverNoLongerListens) {
  // Read before stop(), because port() is empty afterwards.
  const quint16 port = *receiver->port();
  receiver->stop();
  EXPECT_EQ(receiver->port(), std::nullopt);
  // Opens its own socket because connectTo() expects the connection to succeed.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

TEST_F(LiveReceiver, ATakenPortIsReportedWithTheFormerAppsName) {
  // This server holds the port for the whole test, so the receiver cannot bind it.
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
  receiver.reset();
  state.reset();
  // A failure to listen comes through the same callback as a success, so the wait in start() ends
  // here too.
  start({}, other.serverPort());
  // A failed assertion inside start() leaves only start(), so state is checked again before it is
  // used.
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->first);
  EXPECT_EQ(state->second, QStringLiteral("Le port %1 est d\u00E9j\u00E0 pris (l\u2019ancienne app Kovasti ?). "
                                          "Quitte-la, puis relance Veldin.")
                               .arg(other.serverPort()));
  EXPECT_EQ(receiver->port(), std::nullopt);
}
