// Debug messages per second through the receiver, against a minimal loopback server that only
// reads a request and answers 200, in the same run: N messages (--messages, default 20,000), one
// request per connection, from C client threads with blocking sockets (--threads, default 4).
// The two take turns for R rounds (--rounds, default 5), so that a busy moment of the machine
// weighs on both alike. Prints each median rate, the median of the rounds' ratios and the
// losses over all rounds: answered but not handed over, sent but not answered.
#include "core/local/DebugReceiver.h"
#include "support/Bench.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads one request (header and announced body), answers 200 and closes.
class MinimalServer final : public QTcpServer {
 public:
  MinimalServer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so the queue is emptied each time.
      while (QTcpSocket* socket = nextPendingConnection()) {
        // A request can arrive in several pieces. The buffer is shared with the readyRead lambda
        // and lives as long as that connection, so each socket gathers its own bytes.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
          buffer->append(socket->readAll());
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          const qsizetype at = buffer->toLower().indexOf("content-length:");
          // The lowered copy serves only to find the name; its offsets hold in the buffer because
          // lowering keeps the length. The name and its colon take 15 bytes, so the value runs
          // from there to the end of the line. Without the header the length is 0.
          const qsizetype length = at < 0 ? 0 : buffer->mid(at + 15, buffer->indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
          // The 4 is the blank line's "\r\n\r\n". With end at 100 and a length of 50, the answer
          // waits until 154 bytes are there.
          if (buffer->size() - end - 4 < length) return;
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
          // Qt sends what is still to be written before closing. The close matters to the clients
          // here, which read until the end of the connection.
          socket->disconnectFromHost();
        });
      }
    });
  }
};

// The result of one call of run: answered and unanswered add up to the number of messages.
struct Outcome {
  double seconds = 0;
  long answered = 0;
  long unanswered = 0;
};

// Sends the messages from several threads and returns once all of them have finished, so two calls
// in a row never load both servers at once.
Outcome run(quint16 port, int messages, int threads) {
  std::atomic<int> next{0};
  std::atomic<long> answered{0}, unanswered{0};
  auto client = [&] {
    // The shared counter gives each index to exactly one thread, and a thread stops at its first
    // index past the end. A faster thread simply takes more messages.
    for (int i = next++; i < messages; i = next++) {
      const std::string body = R"({"uuid":"bench-)" + std::to_string(i) +
                               R"(","meta":{"project_name":"bench"},"payloads":[{"type":"log","content":{"content":"message )" +
                               std::to_string(i) + R"("}}]})";
      const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body;
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(port);
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // From here on a failure clears ok, which skips the remaining steps and leaves the answer
      // empty; the message then counts as unanswered and the thread goes on with the next.
      bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      for (size_t sent = 0; ok && sent < request.size();) {
        // send may take part of the request, hence the loop. Without MSG_NOSIGNAL, writing to a
        // connection the server has closed would raise SIGPIPE and end the bench.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        ok = n > 0;
        sent += n > 0 ? size_t(n) : 0;
      }
      std::string answer;
      char buf[512];
      // Reads until the server closes, not until the announced length: a server that kept the
      // connection open would hold this thread here.
      for (ssize_t n; ok && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, size_t(n));
      ::close(fd);
      (answer.rfind("HTTP/1.1 200", 0) == 0 ? answered : unanswered)++;
    }
  };
  Outcome out;
  // The time includes starting and joining the threads; timeMs gives milliseconds, turned into
  // seconds for the rates.
  out.seconds = bench::timeMs([&] {
                  std::vector<std::thread> pool;
                  for (int t = 0; t < threads; ++t) pool.emplace_back(client);
                  for (auto& t : pool) t.join();
                }) /
                1000.0;
  out.answered = answered;
  out.unanswered = unanswered;
  return out;
}

// The first occurrence of the name wins. A name given last, without a value, is ignored, and a
// value that is zero, negative or not a number becomes 1.
int argument(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::max(1, std::atoi(argv[i + 1]));
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int messages = argument(argc, argv, "--messages", 20'000);
  const int threads = argument(argc, argv, "--threads", 4);
  const int rounds = argument(argc, argv, "--rounds", 5);
  bench::title("debug receiver: " + std::to_string(messages) + " messages, " + std::to_string(threads) +
               " client threads, one request per connection, " + std::to_string(rounds) +
               " rounds taken in turn");

  // The minimal server, on a thread of its own like the receiver.
  QThread serverThread;
  // Made without a parent, as moveToThread refuses an object that has one.
  auto* minimal = new MinimalServer;
  minimal->moveToThread(&serverThread);
  serverThread.start();
  std::atomic<int> minimalPort{0};
  // listen runs on the server's thread, where its socket events are handled. The call blocks, so
  // the port chosen by the system is stored before it is read.
  QMetaObject::invokeMethod(minimal, [&] {
    minimal->listen(QHostAddress::LocalHost, 0);
    minimalPort = minimal->serverPort();
  }, Qt::BlockingQueuedConnection);
  // The server is deleted on its own thread while that thread's event loop still runs. After quit,
  // the blocking call would wait for a loop that no longer answers.
  const auto stopMinimal = [&] {
    QMetaObject::invokeMethod(minimal, [&] { delete minimal; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
  };

  std::atomic<long> delivered{0};
  // Declared before the receiver, and so destroyed after it, since its callbacks hold these by
  // reference.
  std::mutex mutex;
  std::condition_variable ready;
  bool listening = false;
  veldin::DebugReceiver receiver([&](QList<veldin::DebugMessage> batch) { delivered += batch.size(); },
                                 [&](bool up, std::optional<QString>) {
                                   std::lock_guard lock(mutex);
                                   listening = up;
                                   ready.notify_all();
                                 });
  receiver.start(0);
  {
    std::unique_lock lock(mutex);
    // The predicate covers a receiver that reported before the wait began. After five seconds the
    // wait gives up, and the port check below decides.
    ready.wait_for(lock, std::chrono::seconds(5), [&] { return listening; });
  }
  if (!receiver.port()) {
    std::printf("  the receiver did not listen\n");
    // Needed on this early return too: destroying a QThread that is still running aborts the
    // program.
    stopMinimal();
    return 1;
  }

  std::vector<double> plainRates, debugRates, ratios;
  long debugAnswered = 0, debugUnanswered = 0, plainUnanswered = 0;
  for (int round = 0; round < rounds; ++round) {
    const Outcome plain = run(quint16(minimalPort.load()), messages, threads);
    const Outcome debug = run(*receiver.port(), messages, threads);
    // Only answered messages count: 20,000 answered in 2 s make 10,000 per second, and lost ones
    // lower the rate.
    const double plainRate = plain.answered / plain.seconds, debugRate = debug.answered / debug.seconds;
    plainRates.push_back(plainRate);
    debugRates.push_back(debugRate);
    // The ratio is taken within the round, between two neighbouring measurements, so a slow round
    // affects both of its sides.
    ratios.push_back(debugRate / plainRate);
    debugAnswered += debug.answered;
    debugUnanswered += debug.unanswered;
    plainUnanswered += plain.unanswered;
    std::printf("  round %-34d %10.2f x\n", round + 1, debugRate / plainRate);
  }
  stopMinimal();

  std::printf("  %-40s %10.0f msg/s\n", "minimal QTcpServer (median)", bench::median(plainRates));
  std::printf("  %-40s %10.0f msg/s\n", "DebugReceiver (median)", bench::median(debugRates));
  bench::ratio("DebugReceiver / minimal (median)", bench::median(ratios));
  // delivered adds up over all rounds, so it is set against the sum of the answers and not against
  // one round.
  std::printf("  %-40s %10ld\n", "answered but not delivered", debugAnswered - delivered.load());
  std::printf("  %-40s %10ld\n", "sent but not answered (receiver)", debugUnanswered);
  std::printf("  %-40s %10ld\n", "sent but not answered (minimal)", plainUnanswered);
  return 0;
}
