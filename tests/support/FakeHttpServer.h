#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 with an ephemeral port, the base of the fake Orvo,
// hub and forum. Tests script answers per method and path (statuses, bodies, delays, hangs,
// dropped connections, streamed events) and read back every request it received, in order.
// Answers always go out on a later turn of the event loop.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <optional>

namespace veldin::test {

struct RecordedRequest {
  QByteArray method;
  QString target;  // as sent: path and query, still percent-encoded
  QString path;    // the target before "?", still percent-encoded
  QString query;   // the target after "?", still percent-encoded; empty when none
  bool hasQuery = false;
  QList<QPair<QByteArray, QByteArray>> headers;  // in arrival order, names as sent
  QByteArray body;

  std::optional<QByteArray> header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const { return header(name).has_value(); }
  // The query items in order, decoded.
  QList<QPair<QString, QString>> queryItems() const;
};

struct FakeResponse {
  enum class Kind { answer, hang, drop, stream };
  Kind kind = Kind::answer;
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  QList<QPair<QByteArray, QByteArray>> headers;
  int delayMs = 0;
  // For a stream: pieces written one after another, each after its delay; then the
  // connection closes unless `holdOpen`.
  QList<QPair<int, QByteArray>> pieces;
  bool holdOpen = false;

  static FakeResponse json(int status, const QByteArray& body);
  static FakeResponse text(int status, const QByteArray& body, const QByteArray& type = "text/plain");
  static FakeResponse empty(int status);
  static FakeResponse hang();
  static FakeResponse drop();
  static FakeResponse stream(int status, QList<QPair<int, QByteArray>> pieces,
                             bool holdOpen = false,
                             const QByteArray& contentType = "text/event-stream");
  FakeResponse& after(int ms) {
    delayMs = ms;
    return *this;
  }
  FakeResponse& withHeader(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
  }
};

class FakeHttpServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<std::optional<FakeResponse>(const RecordedRequest&)>;

  explicit FakeHttpServer(QObject* parent = nullptr);
  ~FakeHttpServer() override;

  // Listens on 127.0.0.1; port 0 picks an ephemeral port. Returns false when it cannot.
  bool listen(quint16 port = 0);
  quint16 port() const;
  QUrl baseUrl() const;  // http://127.0.0.1:<port>

  // The standing answer for a method and path (path without query, percent-encoded as sent).
  void on(const QByteArray& method, const QString& path, FakeResponse response);
  // One-shot answers, used in order before the standing answer.
  void enqueue(const QByteArray& method, const QString& path, FakeResponse response);
  // A handler asked before the scripted answers; nothing lets the script answer.
  void setHandler(Handler handler);
  // The answer when nothing matches (default: 404 with an empty body).
  void setFallback(FakeResponse response);
  // Whether a scripted answer waits for a method and path: a standing one, or a one-shot answer
  // not used yet.
  bool scripted(const QByteArray& method, const QString& path) const;

  QList<RecordedRequest> requests() const { return requests_; }
  // Every request as "METHOD target", in order.
  QStringList requestLines() const;
  // The requests to one path (query left out), in order.
  QList<RecordedRequest> requestsTo(const QString& path) const;
  RecordedRequest last() const;
  int count() const { return int(requests_.size()); }
  void clearRequests() { requests_.clear(); }
  // Connections still open after their request came (a stream held open counts). A connection
  // that never carried a request is left out: the client's connection pool may open a spare one
  // and keep it idle.
  int openConnections() const;

  // Holds every answer back, from the next request on, until releaseAnswers(): the requests are
  // received and recorded, none is answered. Shows what a client has on the wire at once.
  void holdAnswers() { holding_ = true; }
  // Sends the held answers, in the order their requests came, and answers at once from then on.
  void releaseAnswers();
  int heldAnswers() const { return int(held_.size()); }

 private:
  struct Connection;
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void respond(QTcpSocket* socket, const RecordedRequest& request);
  void send(QTcpSocket* socket, const FakeResponse& response);
  FakeResponse answerFor(const RecordedRequest& request);
  void writeAnswer(QPointer<QTcpSocket> socket, const FakeResponse& response);
  void writeStream(QPointer<QTcpSocket> socket, FakeResponse response, int index);

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QSet<QTcpSocket*> asked_;  // connections whose request has come
  QMap<QPair<QByteArray, QString>, FakeResponse> standing_;
  QMap<QPair<QByteArray, QString>, QList<FakeResponse>> queued_;
  Handler handler_;
  FakeResponse fallback_ = FakeResponse::empty(404);
  QList<RecordedRequest> requests_;
  bool holding_ = false;
  QList<QPair<QPointer<QTcpSocket>, FakeResponse>> held_;
};

// A loopback port that refuses every connection, held for as long as this lives: a socket bound
// to it that never listens. (A port freed by closing a server may be taken at once by a fake of
// another test running beside this one.)
class RefusingPort {
 public:
  RefusingPort();
  quint16 port() const { return socket_.localPort(); }

 private:
  QTcpSocket socket_;
};

}  // namespace veldin::test
