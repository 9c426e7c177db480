/*
 * Runs a small HTTP server on the loopback address, in a thread of its own, and turns posted
 * bodies into debug messages. Server makes a Connection for each accepted descriptor; the
 * Connection collects bytes, frames them with HTTPRequest::head, gets its reply from
 * DebugReceiver::answer, sends it and closes, so each connection serves one request. The callbacks
 * run on the server thread when reached through a connection or start(). stop() and the destructor
 * block until that thread has done their work, so calling them from it would deadlock.
 */
#include "core/local/DebugReceiver.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace veldin {

namespace {

const QByteArray blankLine = "\r\n\r\n";

QString reason(int status) {
  switch (status) {
    case 201: return QStringLiteral("Created");
    case 400: return QStringLiteral("Bad Request");
    case 404: return QStringLiteral("Not Found");
    case 408: return QStringLiteral("Request Timeout");
    case 413: return QStringLiteral("Payload Too Large");
    default: return QStringLiteral("OK");
  }
}

// An optional sign and digits, nothing else, within the signed 64-bit range.
std::optional<qint64> decimal(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
  if (!form.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok, 10);
  return ok ? std::optional(value) : std::nullopt;
}

// Strips only spaces and tabs, the blanks HTTP allows around a header value; QString::trimmed()
// would take other white space too.
QString trimSpaces(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.mid(begin, end - begin);
}

const QString badRequest = QStringLiteral(R"({"error":"bad request"})");
const QString tooBig = QStringLiteral(R"({"error":"too big"})");
const QString timedOut = QStringLiteral(R"({"error":"request timeout"})");

}  // namespace

qsizetype HTTPRequest::headerEnd(QByteArrayView bytes, qsizetype from) {
  // The result is the position of the blank line's first byte, or -1. A negative start is raised
  // to 0 because indexOf would count it from the end.
  return bytes.indexOf(QByteArrayView(blankLine), std::max<qsizetype>(0, from));
}

// Each early return leaves the kind at its initial value. Only a head that passes every check
// reaches the end, where "incomplete" means well framed, with the body still to be counted by the
// caller.
HTTPRequest::Head HTTPRequest::head(QByteArrayView header, qsizetype maxBody) {
  Head out;
  if (header.size() > maxHeader) return out;
  const QStringList lines = QString::fromUtf8(header).split(QStringLiteral("\r\n"));
  // "POST / HTTP/1.1" gives method "POST" and path "/"; the words after the second are not read.
  const QStringList words = lines.first().split(' ', Qt::SkipEmptyParts);
  if (words.size() < 2) return out;
  out.method = words[0];
  out.path = words[1];

  std::optional<qint64> length;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon < 0) continue;
    const QString rawName = lines[i].left(colon);
    const QString name = trimSpaces(rawName).toLower();
    const QString value = trimSpaces(lines[i].mid(colon + 1));
    if (name == QStringLiteral("transfer-encoding")) return out;  // a body we would not frame as the sender does
    if (name == QStringLiteral("expect")) out.expectsContinue = value.toLower() == QStringLiteral("100-continue");
    if (name != QStringLiteral("content-length")) continue;
    // A length that is not plain, negative, or given twice differently: the body cannot be framed.
    const auto n = decimal(value);
    // The raw name's size shows blanks around the name: "Content-Length : 5" has a 15-character
    // name instead of 14 and is refused. The same length given twice is accepted.
    if (rawName.size() != QStringLiteral("content-length").size() || !n || *n < 0 || (length && *length != *n))
      return out;
    length = n;
  }
  // Without a length header the body counts as empty. A length equal to the maximum is still
  // accepted.
  out.length = length.value_or(0);
  out.kind = out.length > maxBody ? Parse::Kind::tooBig : Parse::Kind::incomplete;
  return out;
}

HTTPRequest::Parse HTTPRequest::parse(const QByteArray& bytes, qsizetype maxBody) {
  const qsizetype end = headerEnd(bytes);
  if (end < 0) return {bytes.size() > maxHeader ? Parse::Kind::bad : Parse::Kind::incomplete, {}};
  const Head h = head(QByteArrayView(bytes).first(end), maxBody);
  if (h.kind != Parse::Kind::incomplete) return {h.kind, {}};
  const qsizetype bodyStart = end + blankLine.size();
  // With the blank line at byte 40 the body starts at 44; for a length of 10, 50 bytes in hand
  // hold only 6 of it, so more are needed. Bytes past the length are ignored.
  if (bytes.size() - bodyStart < h.length) return {Parse::Kind::incomplete, {}};
  return {Parse::Kind::done, {h.method, h.path, bytes.mid(bodyStart, h.length)}};
}

QByteArray HTTPRequest::response(int status, const QString& json) {
  // Converted first because the length header counts UTF-8 bytes, not characters: "é" counts as 2.
  const QByteArray body = json.toUtf8();
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status).toUtf8() +
         "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

QString DebugReceiver::json(const QJsonObject& object) {
  // In JSON a slash can occur only inside a text, so escaping every slash leaves the document
  // valid and its values unchanged.
  QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
  // The senders' libraries read the identifier as the platform writer wrote it: slashes escaped.
  return text.replace('/', QStringLiteral("\\/"));
}

QByteArray DebugReceiver::answer(const HTTPRequest& request) {
  if (request.method == QStringLiteral("GET") && request.path == QStringLiteral("/_availability_check"))
    return HTTPRequest::response(200, QStringLiteral(R"({"available":true})"));
  // Paths are compared whole, so "/?a=1" gets the 404 answer.
  const bool batch = request.path == QStringLiteral("/");
  if (request.method != QStringLiteral("POST") || (!batch && request.path != QStringLiteral("/api/v1/events")))
    return HTTPRequest::response(404, QStringLiteral(R"({"error":"not found"})"));
  const auto messages = DebugWire::messages(request.path, request.body, QDateTime::currentDateTimeUtc());
  if (messages.isEmpty())
    return HTTPRequest::response(400, QStringLiteral(R"({"error":"Missing 'uuid' or 'payloads' field"})"));
  // The handler runs before the answer is built, so a slow one delays this reply and, on the
  // server thread, all other connections.
  if (received_) received_(messages);
  if (batch) return HTTPRequest::response(200, QStringLiteral(R"({"status":"received"})"));
  return HTTPRequest::response(201, json({{QStringLiteral("id"), messages.first().id}, {QStringLiteral("ok"), true}}));
}

// One accepted connection, read and written on the descriptor itself: a peer that closes its
// sending side still gets its answer (a socket object would close both ways at the end of input).
class Connection final : public QObject {
 public:
  // The descriptor is made non-blocking because all connections share one thread: a read or write
  // that waited would stall the others.
  Connection(int fd, DebugReceiver* receiver, const DebugReceiver::Limits& limits, QObject* parent)
      : QObject(parent), fd_(fd), receiver_(receiver), linger_(limits.linger) {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
#ifdef SO_NOSIGPIPE
    // Where the system has this option, it keeps a write to a closed connection from raising
    // SIGPIPE, which by default ends the process. On other systems the send flag in writeSome()
    // does this.
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    reader_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    writer_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    // A socket with room is writable nearly all the time, so this notifier is turned on only while
    // a send is held up; otherwise it would fire without pause.
    writer_->setEnabled(false);
    connect(reader_, &QSocketNotifier::activated, this, [this] { readSome(); });
    connect(writer_, &QSocketNotifier::activated, this, [this] { writeSome(); });
    // One timer has two uses: it first limits the whole request, counted from the start and not
    // extended by each read, and writeSome() then restarts it to limit the wait for the peer's
    // end.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
      if (!answered_) reply(HTTPRequest::response(408, timedOut));
      else finish();
    });
    deadline_.start(limits.requestTimeout);
  }
  ~Connection() override { ::close(fd_); }

  std::function<void()> onClosed;

 private:
  void readSome() {
    char chunk[65'536];
    // One read per signal is enough: the notifier fires again while bytes remain, which lets other
    // connections have their turn.
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    const bool end = n <= 0;
    // At the end of input the socket stays readable, so the notifier would keep firing if left on.
    if (end) reader_->setEnabled(false);
    if (answered_) {
      // What comes after the answer is dropped; the end of it lets us close.
      if (end) finish();
      return;
    }
    if (n > 0) buffer_.append(chunk, n);
    // Set before advance(), which uses it to tell a request cut short from one still arriving.
    ended_ = end;
    advance();
  }

  void advance() {
    if (!head_) {
      // The blank line may be split between two reads, with up to three of its four bytes already
      // searched. After 100 bytes the search resumes at 97, so earlier bytes are not scanned
      // again.
      const qsizetype end = HTTPRequest::headerEnd(buffer_, scanned_ - 3);
      if (end < 0) {
        scanned_ = buffer_.size();
        if (buffer_.size() > HTTPRequest::maxHeader || ended_) reply(HTTPRequest::response(400, badRequest));
        return;
      }
      // The head is parsed once and kept; later reads only compare the number of bytes with the
      // expected length.
      head_ = HTTPRequest::head(QByteArrayView(buffer_).first(end), DebugWire::maxBody);
      bodyStart_ = end + blankLine.size();
      if (head_->kind == HTTPRequest::Parse::Kind::bad) return reply(HTTPRequest::response(400, badRequest));
      if (head_->kind == HTTPRequest::Parse::Kind::tooBig) return reply(HTTPRequest::response(413, tooBig));
    }
    if (buffer_.size() - bodyStart_ >= head_->length) {
      const HTTPRequest request{head_->method, head_->path, buffer_.mid(bodyStart_, head_->length)};
      // The request holds its own copy of the body, so the buffer can be released before the
      // handler runs.
      buffer_.clear();
      return reply(receiver_->answer(request));
    }
    if (ended_) return reply(HTTPRequest::response(400, badRequest));
    // Some clients hold back the body until they get this interim answer. It is sent once, and
    // only when the body is not already complete.
    if (head_->expectsContinue && !continued_) {
      continued_ = true;
      out_ = "HTTP/1.1 100 Continue\r\n\r\n";
      writeSome();
    }
  }

  void reply(const QByteArray& response) {
    // Set before writing, because writeSome() closes the sending side only once the final answer
    // is queued.
    answered_ = true;
    // Appended, so that an interim answer still waiting to be sent goes out first.
    out_ += response;
    writeSome();
  }

  void writeSome() {
    while (!out_.isEmpty()) {
#ifdef MSG_NOSIGNAL
      const ssize_t n = ::send(fd_, out_.constData(), out_.size(), MSG_NOSIGNAL);
#else
      const ssize_t n = ::send(fd_, out_.constData(), out_.size(), 0);
#endif
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // The unsent bytes stay in out_, and the notifier calls this method again when the socket
        // has room.
        writer_->setEnabled(true);
        return;
      }
      if (n < 0) return finish();  // the peer is gone
      out_.remove(0, n);
    }
    writer_->setEnabled(false);
    // Only the interim answer has gone out, so the connection stays open for the body.
    if (!answered_) return;
    // Answer sent: end our side, then read until the peer's end so that closing does not reset
    // the connection under an answer it has not read yet.
    ::shutdown(fd_, SHUT_WR);
    if (ended_) return finish();
    deadline_.start(linger_);
  }

  void finish() {
    // Several paths lead here before the object is really deleted; only the first one counts.
    if (closed_) return;
    closed_ = true;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    deadline_.stop();
    // This takes the connection out of the server's set, so closeAll() cannot delete an object
    // that is already due for deletion.
    if (onClosed) onClosed();
    // Deletion is deferred because this runs inside the object's own methods and its notifiers'
    // signals.
    deleteLater();
  }

  int fd_;
  DebugReceiver* receiver_;
  std::chrono::milliseconds linger_;
  QSocketNotifier* reader_ = nullptr;
  QSocketNotifier* writer_ = nullptr;
  QTimer deadline_;
  QByteArray buffer_;
  QByteArray out_;
  // How many bytes of buffer_ have been searched without finding the end of the head.
  qsizetype scanned_ = 0;
  std::optional<HTTPRequest::Head> head_;
  qsizetype bodyStart_ = 0;
  bool ended_ = false;
  bool continued_ = false;
  bool answered_ = false;
  bool closed_ = false;
};

class DebugReceiver::Server final : public QTcpServer {
 public:
  Server(DebugReceiver* receiver, Limits limits) : receiver_(receiver), limits_(limits) {}

  void closeAll() {
    close();
    const auto connections = std::exchange(connections_, {});
    for (Connection* c : connections) {
      // Without its callback, a connection cannot change the server while the loop is running.
      c->onClosed = nullptr;
      delete c;
    }
  }

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* connection = new Connection(int(descriptor), receiver_, limits_, this);
    connections_.insert(connection);
    connection->onClosed = [this, connection] {
      connections_.remove(connection);
      // Below the cap again: take the connections that waited in the backlog.
      if (connections_.size() < limits_.maxConnections && maxPendingConnections() == 0) {
        // A limit of 0 marks the stopped state, so accepting is resumed once and not at each
        // close. Thirty is QTcpServer's usual limit.
        setMaxPendingConnections(30);
        if (isListening()) resumeAccepting();
      }
    };
    // At the cap: QTcpServer's accept loop ends only on its pending-connection limit, so that
    // limit is what stops it; the system keeps the next connections waiting meanwhile.
    if (connections_.size() >= limits_.maxConnections) {
      setMaxPendingConnections(0);
      pauseAccepting();
    }
  }

 private:
  DebugReceiver* receiver_;
  Limits limits_;
  QSet<Connection*> connections_;
};

DebugReceiver::DebugReceiver(Received received, State state)
    : DebugReceiver(std::move(received), std::move(state), Limits{}) {}

DebugReceiver::DebugReceiver(Received received, State state, Limits limits)
    : received_(std::move(received)), state_(std::move(state)), limits_(limits),
      thread_(std::make_unique<QThread>()) {
  thread_->setObjectName(QStringLiteral("qimco.veldin.debug"));
  // Created without a parent, because Qt does not move an object that has one to another thread.
  server_ = new Server(this, limits_);
  server_->moveToThread(thread_.get());
  thread_->start();
}

DebugReceiver::~DebugReceiver() {
  Server* server = server_;
  // The server's sockets, notifiers and timers belong to its thread, so they are destroyed there.
  // The call waits for that, and only then is the thread told to quit.
  QMetaObject::invokeMethod(server, [server] {
    server->closeAll();
    delete server;
  }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
}

// Returns before the port is open; the outcome comes through the state callback, on the server
// thread.
void DebugReceiver::start(quint16 port) {
  QMetaObject::invokeMethod(server_, [this, port] {
    if (server_->listen(QHostAddress::LocalHost, port)) {
      // Read back from the server because port 0 lets the system choose a free one.
      port_ = server_->serverPort();
      if (state_) state_(true, std::nullopt);
      return;
    }
    if (!state_) return;
    if (server_->serverError() == QAbstractSocket::AddressInUseError)
      state_(false, QStringLiteral("Le port %1 est d\u00E9j\u00E0 pris (l\u2019ancienne app Kovasti ?). "
                                   "Quitte-la, puis relance Veldin.").arg(port));
    else
      state_(false, QStringLiteral("Le r\u00E9cepteur s\u2019est arr\u00EAt\u00E9 : ") + server_->errorString());
  });
}

void DebugReceiver::stop() {
  port_ = -1;
  Server* server = server_;
  QMetaObject::invokeMethod(server, [server] { server->closeAll(); }, Qt::BlockingQueuedConnection);
}

std::optional<quint16> DebugReceiver::port() const {
  // Copied once, so the test and the conversion see the same value even if the server thread
  // changes it in between. A negative value means no port.
  const int p = port_;
  return p < 0 ? std::nullopt : std::optional(quint16(p));
}

}  // namespace veldin
