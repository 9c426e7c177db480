#pragma once
// The HTTP layer every service client sends through: one request value, one result value, a
// session over the GUI thread's QNetworkAccessManagers, and the one way of building addresses.
//
// Every request: redirects are never followed (a redirect never carries a key or token to
// another host), a time limit on time without data, and no proxy for loopback addresses.
// Requests sent together are on the wire together, however many go to one host.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace veldin {

// Explicit cancellation: the replies registered with a token are aborted when it is cancelled,
// and the operation then throws Cancelled (never a transport error).
class CancelToken {
 public:
  void cancel();
  bool isCancelled() const { return cancelled_; }
  void attach(QNetworkReply* reply);
  void detach(QNetworkReply* reply);

 private:
  bool cancelled_ = false;
  QList<QPointer<QNetworkReply>> replies_;
};

// Thrown by an operation whose CancelToken was cancelled.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

// A transport failure: no HTTP answer came. `description` is the French wording shown in
// parentheses after a client's own sentence.
class TransportError : public std::exception {
 public:
  enum class Kind {
    connectionRefused,
    hostNotFound,
    timedOut,
    connectionClosed,
    invalidUrl,
    tooLarge,
    other
  };
  TransportError(Kind kind, QString description);
  Kind kind() const { return kind_; }
  const QString& description() const { return description_; }
  const char* what() const noexcept override { return what_.c_str(); }
  friend bool operator==(const TransportError& a, const TransportError& b) {
    return a.kind_ == b.kind_ && a.description_ == b.description_;
  }

 private:
  Kind kind_;
  QString description_;
  std::string what_;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
  QUrl url;
  QByteArray method = "GET";
  HttpHeaders headers;
  QByteArray body;
  // The longest the request waits without receiving data (or sending its body); 0: no limit.
  std::chrono::milliseconds timeout{60'000};
  std::shared_ptr<CancelToken> cancel;
  // The largest body taken, in bytes; a longer answer is aborted and fails as a transport error
  // ("réponse trop volumineuse"). None: no limit.
  std::optional<qint64> maxBody;

  // Sets a header, replacing any header of the same name (names compare case-insensitively).
  void setHeader(const QByteArray& name, const QByteArray& value);
  std::optional<QByteArray> header(const QByteArray& name) const;
};

struct HttpResult {
  bool isHttp = true;  // false: an answer that carried no HTTP status
  int status = 0;
  HttpHeaders headers;
  QByteArray body;
  std::optional<QByteArray> header(const QByteArray& name) const;
};

// Sends one request and gives the whole answer, or throws TransportError / Cancelled.
using SendFunction = std::function<QCoro::Task<HttpResult>(HttpRequest)>;

// An HTTP session on the GUI thread. `route` is the seam tests use to reach a fake peer on an
// ephemeral port instead of a service's fixed address; it is identity in the application.
class HttpSession {
 public:
  explicit HttpSession(std::function<QUrl(const QUrl&)> route = {});
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // The process-wide session.
  static std::shared_ptr<HttpSession> shared();

  QCoro::Task<HttpResult> send(HttpRequest request);
  // A send function bound to this session.
  SendFunction sender();

  // For streaming readers: starts the request and gives the live reply (owned by the caller,
  // delete it with deleteLater). The time-out is not applied: a stream has none of its own.
  QNetworkReply* open(const HttpRequest& request);

  // The first of the session's managers.
  QNetworkAccessManager& manager();
  QUrl routed(const QUrl& url) const;
  QNetworkRequest networkRequest(const HttpRequest& request) const;

 private:
  struct Pool;
  // Sends the request; `timeLimited`: with the request's time limit on time without data.
  QNetworkReply* start(const HttpRequest& request, bool timeLimited);
  std::function<QUrl(const QUrl&)> route_;
  std::shared_ptr<Pool> pool_;
};

namespace Http {

// The transport error of a reply that ended without an HTTP answer.
TransportError transportError(QNetworkReply* reply);
// The transport error of a request that outlasted its time-out.
TransportError timedOut();

// Aborts a reply that is still running. Qt fails a reply (an error status, a cut connection) a
// moment before it finishes it; aborting in between would fail it a second time, so a reply
// that has already failed is left to finish on its own (deleting it stops its request too).
void stop(QNetworkReply* reply);

// Whether a host is a loopback address ("localhost", 127.0.0.0/8, ::1).
bool isLoopback(const QString& host);
// Whether a key or token may go to `url`: over https, or over plain http to this machine only.
bool safeForSecrets(const QUrl& url);

// One path segment, percent-encoded so that "/", "?", "#", "%" and ".." stay inside it.
QString pathSegment(const QString& text);

// Appends a path of segments below a base URL. Each element is one segment, encoded. An empty,
// "." or ".." segment gives an invalid URL, which sending refuses.
QUrl appendPath(const QUrl& base, const QStringList& segments);

// Encodes a query name or value: everything but unreserved characters is escaped ("+" too, which
// servers read as a space).
QByteArray queryEncode(const QString& text);

// Sets a query made of the items in order ("a=1&b"); an empty list leaves no "?".
QUrl withQuery(QUrl url, const QList<QPair<QString, std::optional<QString>>>& items);
// The same with every item valued, in the order of their names.
QUrl withSortedQuery(QUrl url, const QMap<QString, QString>& items);

}  // namespace Http

}  // namespace veldin
