#pragma once
// The debug receiver: a small HTTP/1.1 server on 127.0.0.1 that the studio's apps send their
// debug messages to. One request per connection: it reads the request, hands its messages to the
// owner, answers with a short JSON body and closes.
//
// It serves any local process, so it trusts nothing it reads: the header and the body are
// bounded, a body it cannot frame is refused, a request must be complete within a time limit,
// and the number of open connections is capped. Everything runs on one thread of its own; the
// callbacks are called there and the owner moves to its own thread itself.
#include "core/local/Debug.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace veldin {

struct HTTPRequest {
  QString method{};
  QString path{};  // the raw request target, query included
  QByteArray body{};

  enum class ParseKind { done, incomplete, tooBig, bad };
  struct Parse;

  // The outcome of parsing the bytes read so far.
  static Parse parse(const QByteArray& bytes, qsizetype maxBody);
  // The complete response: status line, JSON content type and length, "Connection: close".
  static QByteArray response(int status, const QString& json);

  // The pieces `parse` is made of, for readers that grow their buffer a little at a time.
  // The longest header, in bytes, without its final empty line.
  static constexpr qsizetype maxHeader = 64'000;
  // Where the blank line that ends the header begins, searching from `from`; -1 when not there.
  static qsizetype headerEnd(QByteArrayView bytes, qsizetype from = 0);
  struct Head {
    ParseKind kind = ParseKind::bad;  // incomplete when the header is sound
    QString method{};
    QString path{};
    qint64 length = 0;
    bool expectsContinue = false;
  };
  // Reads a whole header (the bytes before the blank line).
  static Head head(QByteArrayView header, qsizetype maxBody);

  friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};

struct HTTPRequest::Parse {
  using Kind = ParseKind;
  Kind kind = Kind::incomplete;
  HTTPRequest request{};  // for `done`
  friend bool operator==(const Parse&, const Parse&) = default;
};

class DebugReceiver final {
 public:
  using Received = std::function<void(QList<DebugMessage>)>;
  using State = std::function<void(bool listening, std::optional<QString> problem)>;

  struct Limits {
    std::chrono::milliseconds requestTimeout{10'000};  // from the connection to its complete request
    int maxConnections = 64;
    std::chrono::milliseconds linger{2'000};  // reading what a peer still sends after the answer
  };

  DebugReceiver(Received received, State state);
  DebugReceiver(Received received, State state, Limits limits);
  ~DebugReceiver();
  DebugReceiver(const DebugReceiver&) = delete;
  DebugReceiver& operator=(const DebugReceiver&) = delete;

  // Listens on 127.0.0.1 at `port` (0: any free port); the outcome comes through `state`.
  void start(quint16 port);
  // Closes the listener and every connection.
  void stop();
  // The bound port, once listening.
  std::optional<quint16> port() const;

  // The response to one request; calls `received` first when the request carried messages.
  QByteArray answer(const HTTPRequest& request);
  // A JSON object with sorted keys, compact.
  static QString json(const QJsonObject& object);

  class Server;

 private:
  Received received_;
  State state_;
  Limits limits_;
  std::unique_ptr<QThread> thread_;
  Server* server_ = nullptr;  // lives on thread_
  std::atomic<int> port_{-1};
};

}  // namespace veldin
