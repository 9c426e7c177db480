/*
 * Serves scripted HTTP answers on the loopback address and records what clients asked. A new
 * socket gets a buffer, which grows until one whole request is in; the request is then recorded,
 * matched to an answer and sent from a later turn of the event loop. Each connection carries one
 * request. Sockets belong to the server object through the keys of the buffer map and leave it
 * when they disconnect, so delayed work holds them by guarded pointers. Script the answers before
 * the client's request arrives, since the answer is chosen at that moment.
 */
#include "support/FakeHttpServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

namespace veldin::test {

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
  for (const auto& [n, v] : headers)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

// Cuts each part at its first '=', so "a=b=c" gives "a" and "b=c". A part without '=' gets a null
// value, while "a=" gets an empty one. Percent escapes are decoded after the cut, so an escaped
// '&' or '=' stays inside its item; a '+' stays a plus.
QList<QPair<QString, QString>> RecordedRequest::queryItems() const {
  QList<QPair<QString, QString>> items;
  if (!hasQuery) return items;
  for (const auto& part : query.split('&')) {
    const int eq = int(part.indexOf('='));
    const QString name = eq < 0 ? part : part.left(eq);
    const QString value = eq < 0 ? QString() : part.mid(eq + 1);
    items.append({QUrl::fromPercentEncoding(name.toLatin1()),
                  QUrl::fromPercentEncoding(value.toLatin1())});
  }
  return items;
}

FakeResponse FakeResponse::json(int status, const QByteArray& body) {
  FakeResponse r;
  r.status = status;
  r.body = body;
  return r;
}

FakeResponse FakeResponse::text(int status, const QByteArray& body, const QByteArray& type) {
  FakeResponse r = json(status, body);
  r.contentType = type;
  return r;
}

FakeResponse FakeResponse::empty(int status) {
  FakeResponse r;
  r.status = status;
  // An empty type makes writeAnswer leave the Content-Type header out.
  r.contentType.clear();
  return r;
}

FakeResponse FakeResponse::hang() {
  FakeResponse r;
  r.kind = Kind::hang;
  return r;
}

FakeResponse FakeResponse::drop() {
  FakeResponse r;
  r.kind = Kind::drop;
  return r;
}

FakeResponse FakeResponse::stream(int status, QList<QPair<int, QByteArray>> pieces, bool holdOpen,
                                  const QByteArray& contentType) {
  FakeResponse r;
  r.kind = Kind::stream;
  r.status = status;
  r.pieces = std::move(pieces);
  r.holdOpen = holdOpen;
  r.contentType = contentType;
  return r;
}

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer() {
  // Works on a copy of the keys. Detaching first matters: abort() can emit disconnected, whose
  // handler would change the map and schedule a deletion of a socket that is deleted right here.
  const auto sockets = buffers_.keys();
  for (QTcpSocket* s : sockets) {
    s->disconnect(this);
    s->abort();
    delete s;
  }
}

bool FakeHttpServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

quint16 FakeHttpServer::port() const { return server_.serverPort(); }

QUrl FakeHttpServer::baseUrl() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, FakeResponse response) {
  // Replaces an earlier standing answer for the same method and path, whereas enqueue adds to a
  // list.
  standing_.insert({method, path}, std::move(response));
}

void FakeHttpServer::enqueue(const QByteArray& method, const QString& path, FakeResponse response) {
  queued_[{method, path}].append(std::move(response));
}

void FakeHttpServer::setHandler(Handler handler) { handler_ = std::move(handler); }

void FakeHttpServer::setFallback(FakeResponse response) { fallback_ = std::move(response); }

bool FakeHttpServer::scripted(const QByteArray& method, const QString& path) const {
  const QPair<QByteArray, QString> key{method, path};
  return standing_.contains(key) || !queued_.value(key).isEmpty();
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QString& path) const {
  QList<RecordedRequest> out;
  for (const auto& r : requests_)
    if (r.path == path) out.append(r);
  return out;
}

QStringList FakeHttpServer::requestLines() const {
  QStringList out;
  for (const auto& r : requests_) out << QString::fromLatin1(r.method) + u' ' + r.target;
  return out;
}

RecordedRequest FakeHttpServer::last() const {
  return requests_.isEmpty() ? RecordedRequest{} : requests_.last();
}

// Counts connections whose whole request has arrived and which are still connected; one that has
// sent nothing, or only part of a request, is left out.
int FakeHttpServer::openConnections() const {
  int n = 0;
  for (auto it = buffers_.constBegin(); it != buffers_.constEnd(); ++it)
    if (asked_.contains(it.key()) && it.key()->state() == QAbstractSocket::ConnectedState) ++n;
  return n;
}

void FakeHttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // The pending socket starts as a child of the QTcpServer; without a parent, its deletion is
    // left to the disconnected handler or the destructor.
    socket->setParent(nullptr);
    buffers_.insert(socket, {});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      buffers_.remove(socket);
      asked_.remove(socket);
      socket->deleteLater();
    });
  }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  // One request per connection: every answer closes it, so pipelining never arises.
  const int headerEnd = int(buffer.indexOf("\r\n\r\n"));
  // Headers are still incomplete: the bytes stay in the map's buffer and the next readyRead adds
  // to them.
  if (headerEnd < 0) return;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  RecordedRequest request;
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0);
  request.target = QString::fromLatin1(requestLine.value(1));
  const int q = int(request.target.indexOf('?'));
  request.path = q < 0 ? request.target : request.target.left(q);
  // Tells "/a?" from "/a": both have an empty query, but only the first has a question mark.
  request.hasQuery = q >= 0;
  request.query = q < 0 ? QString() : request.target.mid(q + 1);
  qsizetype contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const int colon = int(line.indexOf(':'));
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    request.headers.append({name, value});
    if (name.compare("content-length", Qt::CaseInsensitive) == 0) contentLength = value.toLongLong();
  }
  // The body is not all here yet. Nothing has been recorded, so the next readyRead parses the
  // longer buffer again from its start.
  if (buffer.size() < headerEnd + 4 + contentLength) return;
  request.body = buffer.mid(headerEnd + 4, contentLength);
  buffer.clear();
  // Bytes arriving after the request must not be read as a second one. The disconnected handler
  // stays connected and still cleans up.
  disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
  asked_.insert(socket);
  requests_.append(request);
  respond(socket, request);
}

// The handler comes first and may decline by returning an empty result; then a queued answer, used
// once, then the standing one, then the fallback. With two queued answers and a standing one, the
// third request gets the standing one.
FakeResponse FakeHttpServer::answerFor(const RecordedRequest& request) {
  if (handler_) {
    if (auto r = handler_(request)) return *r;
  }
  const QPair<QByteArray, QString> key{request.method, request.path};
  auto queued = queued_.find(key);
  if (queued != queued_.end() && !queued->isEmpty()) return queued->takeFirst();
  auto standing = standing_.constFind(key);
  if (standing != standing_.constEnd()) return *standing;
  return fallback_;
}

void FakeHttpServer::respond(QTcpSocket* socket, const RecordedRequest& request) {
  const FakeResponse response = answerFor(request);
  // The answer is already chosen, so held requests use up queued answers in order of arrival, not
  // of release.
  if (holding_) {
    held_.append({QPointer<QTcpSocket>(socket), response});
    return;
  }
  send(socket, response);
}

void FakeHttpServer::releaseAnswers() {
  holding_ = false;
  // Held answers go out in arrival order, and their scripted delays start counting only now.
  const auto held = std::exchange(held_, {});
  for (const auto& [socket, response] : held)
    if (socket) send(socket, response);
}

void FakeHttpServer::send(QTcpSocket* socket, const FakeResponse& response) {
  // The client may leave during the delay, and its socket is then deleted; the guard turns null
  // and the answer is dropped.
  QPointer<QTcpSocket> guard(socket);
  // Never synchronously: a later turn of the event loop, after the scripted delay.
  QTimer::singleShot(response.delayMs, this, [this, guard, response] {
    if (!guard) return;
    switch (response.kind) {
      // Nothing is written and the connection stays open, so the client waits until it gives up.
      case FakeResponse::Kind::hang: return;
      case FakeResponse::Kind::drop: guard->abort(); return;
      case FakeResponse::Kind::answer: writeAnswer(guard, response); return;
      case FakeResponse::Kind::stream: writeStream(guard, response, -1); return;
    }
  });
}

namespace {
QByteArray statusLine(int status) {
  return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
}
}  // namespace

void FakeHttpServer::writeAnswer(QPointer<QTcpSocket> socket, const FakeResponse& response) {
  QByteArray out = statusLine(response.status);
  if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
  for (const auto& [n, v] : response.headers) out += n + ": " + v + "\r\n";
  out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out += response.body;
  socket->write(out);
  // Closes only after the pending bytes are written, unlike abort(), which discards them.
  socket->disconnectFromHost();
}

// Index -1 writes the headers, then each call schedules one piece and the next call. Delays add
// up: pieces at 10 and 50 ms arrive about 10 and 60 ms after the headers. No Content-Length is
// sent, so the closing connection marks the end of the body.
void FakeHttpServer::writeStream(QPointer<QTcpSocket> socket, FakeResponse response, int index) {
  if (!socket) return;
  if (index < 0) {
    QByteArray out = statusLine(response.status);
    out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [n, v] : response.headers) out += n + ": " + v + "\r\n";
    out += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
    socket->write(out);
    index = 0;
  }
  if (index >= response.pieces.size()) {
    // With holdOpen the client sees all the pieces but no end of the stream.
    if (!response.holdOpen) socket->disconnectFromHost();
    return;
  }
  const int delay = response.pieces[index].first;
  QTimer::singleShot(delay, this, [this, socket, response, index] {
    if (!socket) return;
    socket->write(response.pieces[index].second);
    socket->flush();
    writeStream(socket, response, index + 1);
  });
}

// Port 0 lets the system pick a free port. The socket is bound but not set to listen here.
RefusingPort::RefusingPort() {
  // No address sharing: no other socket may bind the port while this one holds it.
  socket_.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
}

}  // namespace veldin::test
