#include "core/base/Http.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <coroutine>
#include <utility>

namespace veldin {

Q_LOGGING_CATEGORY(lcHttp, "qimco.veldin.http", QtWarningMsg)

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  const auto replies = replies_;
  for (const auto& r : replies)
    if (r) Http::stop(r);
}

void CancelToken::attach(QNetworkReply* reply) {
  replies_.removeAll(nullptr);
  replies_.append(reply);
  if (cancelled_) Http::stop(reply);
}

void CancelToken::detach(QNetworkReply* reply) {
  replies_.removeAll(reply);
  replies_.removeAll(nullptr);
}

TransportError::TransportError(Kind kind, QString description)
    : kind_(kind), description_(std::move(description)), what_(description_.toStdString()) {}

namespace {

bool sameName(const QByteArray& a, const QByteArray& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> findHeader(const HttpHeaders& headers, const QByteArray& name) {
  for (const auto& [n, v] : headers)
    if (sameName(n, name)) return v;
  return std::nullopt;
}

// The end of one request, for the coroutine that waits for it. The waiter resumes on a later turn
// of the event loop, never inside the reply's own signal: Qt goes on using a reply after it emits
// `finished` (an abort emits it inside abort()), and a waiter resumed there could let go of the
// last owner of the session and delete the reply under Qt's feet. A reply deleted with its
// session ends the wait too. Lives in the waiting frame: what it is connected to goes with it.
class ReplyEnd final : public QObject {
 public:
  explicit ReplyEnd(QNetworkReply* reply) : reply_(reply) {
    connect(reply, &QNetworkReply::finished, this, &ReplyEnd::end);
    connect(reply, &QObject::destroyed, this, &ReplyEnd::end);
  }
  auto operator co_await() noexcept {
    struct Awaiter {
      ReplyEnd& end;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> waiter) noexcept {
        end.waiter_ = waiter;
        if (end.ended_) end.resumeLater();
      }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

 private:
  void end() {
    if (ended_) return;
    ended_ = true;
    // An aborted reply goes at once: the network thread may still post the answer it had
    // (an error status), which would fail the reply a second time. Gone, it receives nothing.
    if (reply_ && reply_->error() == QNetworkReply::OperationCanceledError) {
      reply_->deleteLater();
      QCoreApplication::removePostedEvents(reply_, QEvent::MetaCall);
    }
    if (waiter_) resumeLater();
  }
  void resumeLater() {
    QMetaObject::invokeMethod(
        this, [this] { if (waiter_) std::exchange(waiter_, {}).resume(); }, Qt::QueuedConnection);
  }
  QPointer<QNetworkReply> reply_;
  bool ended_ = false;
  std::coroutine_handle<> waiter_;
};

// Loopback goes direct; everything else follows the system's proxy settings.
class LoopbackDirectProxyFactory final : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    if (Http::isLoopback(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return systemProxyForQuery(query);
  }
};

}  // namespace

TransportError Http::transportError(QNetworkReply* reply) {
  using E = QNetworkReply::NetworkError;
  switch (reply->error()) {
    case E::ConnectionRefusedError:
      return {TransportError::Kind::connectionRefused, QStringLiteral("connexion refusée")};
    case E::HostNotFoundError:
      return {TransportError::Kind::hostNotFound, QStringLiteral("serveur introuvable")};
    case E::RemoteHostClosedError:
      return {TransportError::Kind::connectionClosed,
              QStringLiteral("la connexion a été coupée")};
    case E::TimeoutError:
      return Http::timedOut();
    default:
      return {TransportError::Kind::other, reply->errorString()};
  }
}

void Http::stop(QNetworkReply* reply) {
  if (reply->isRunning() && reply->error() == QNetworkReply::NoError) reply->abort();
}

TransportError Http::timedOut() {
  return {TransportError::Kind::timedOut, QStringLiteral("la requête a expiré")};
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
  headers.removeIf([&](const auto& h) { return sameName(h.first, name); });
  headers.append({name, value});
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
  return findHeader(headers, name);
}

std::optional<QByteArray> HttpResult::header(const QByteArray& name) const {
  return findHeader(headers, name);
}

HttpSession::HttpSession(std::function<QUrl(const QUrl&)> route)
    : route_(std::move(route)), manager_(std::make_unique<QNetworkAccessManager>()) {
  manager_->setProxyFactory(new LoopbackDirectProxyFactory);
  manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  manager_->setAutoDeleteReplies(false);
}

HttpSession::~HttpSession() {
  // Requests still running are stopped, and their waiters end on a later turn (Cancelled). The
  // manager and its replies go later too: a reply may be inside its own abort() further up the
  // stack (the cancel that let go of this session), and deleting it there would pull it from
  // under Qt. Without an event loop nothing runs any more, and the manager goes now.
  if (!QCoreApplication::instance() || QCoreApplication::closingDown()) return;
  for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
    Http::stop(reply);
  manager_.release()->deleteLater();
}

std::shared_ptr<HttpSession> HttpSession::shared() {
  static std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>();
  return session;
}

QNetworkAccessManager& HttpSession::manager() { return *manager_; }

QUrl HttpSession::routed(const QUrl& url) const { return route_ ? route_(url) : url; }

QNetworkRequest HttpSession::networkRequest(const HttpRequest& request) const {
  QNetworkRequest r(routed(request.url));
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
  // QNetworkAccessManager adds its own Accept-Language and encoding headers; keep our own set.
  for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
  return r;
}

QNetworkReply* HttpSession::open(const HttpRequest& request) {
  QNetworkRequest r = networkRequest(request);
  QNetworkReply* reply = manager_->sendCustomRequest(r, request.method, request.body);
  if (request.cancel) request.cancel->attach(reply);
  return reply;
}

SendFunction HttpSession::sender() {
  return [this](HttpRequest request) { return send(std::move(request)); };
}

QCoro::Task<HttpResult> HttpSession::send(HttpRequest request) {
  if (!request.url.isValid() || request.url.scheme().isEmpty()) {
    throw TransportError(TransportError::Kind::invalidUrl, QStringLiteral("adresse invalide"));
  }
  if (request.cancel && request.cancel->isCancelled()) throw Cancelled();

  // A reply ends once: stopped if still running, finished by Qt, deleted on a later turn. It may
  // have gone with its session meanwhile, hence the guard.
  const QPointer<QNetworkReply> raw = open(request);
  struct Release {
    QPointer<QNetworkReply> reply;
    ~Release() {
      if (!reply) return;
      Http::stop(reply);
      reply->deleteLater();
    }
  } release{raw};
  ReplyEnd ended(raw);
  // Our own timer, so that a time-out is told apart from a cancellation (Qt reports both as
  // OperationCanceledError).
  bool timedOut = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &ended, [&timedOut, raw] {
    timedOut = true;
    if (raw) Http::stop(raw);
  });
  if (request.timeout.count() > 0) timer.start(request.timeout);
  bool tooLarge = false;
  if (request.maxBody) {
    const qint64 limit = *request.maxBody;
    QObject::connect(raw, &QNetworkReply::downloadProgress, &ended,
                     [&tooLarge, raw, limit](qint64 received, qint64 total) {
                       if (tooLarge || (received <= limit && total <= limit)) return;
                       tooLarge = true;
                       Http::stop(raw);
                     });
  }

  co_await ended;

  timer.stop();
  if (request.cancel) request.cancel->detach(raw);
  if (timedOut) throw Http::timedOut();
  if (tooLarge)
    throw TransportError(TransportError::Kind::tooLarge,
                         QStringLiteral("réponse trop volumineuse"));
  // Gone: aborted, or with its session.
  if (!raw || (request.cancel && request.cancel->isCancelled())) throw Cancelled();

  const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Codes below 100 are failures of the connection itself: with a status they mean the answer
  // was cut short, and a partial body must not pass for the whole one. (Higher codes only
  // restate an error status, which the caller reads from the status.)
  const bool cutShort = raw->error() != QNetworkReply::NoError && raw->error() < 100;
  if (!status.isValid() || cutShort) {
    if (raw->error() == QNetworkReply::OperationCanceledError) throw Cancelled();
    throw Http::transportError(raw);
  }
  HttpResult result;
  result.status = status.toInt();
  for (const auto& pair : raw->rawHeaderPairs()) result.headers.append(pair);
  result.body = raw->readAll();
  co_return result;
}

namespace Http {

bool isLoopback(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QString bare = host;
  if (bare.startsWith('[') && bare.endsWith(']')) bare = bare.mid(1, bare.size() - 2);
  const QHostAddress address(bare);
  return !address.isNull() && address.isLoopback();
}

bool safeForSecrets(const QUrl& url) {
  return url.scheme() == QLatin1String("https") ||
         (url.scheme() == QLatin1String("http") && isLoopback(url.host()));
}

QString pathSegment(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl appendPath(const QUrl& base, const QStringList& segments) {
  QString path = base.path(QUrl::FullyEncoded);
  if (path.endsWith('/')) path.chop(1);
  for (const auto& s : segments) {
    // QUrl decodes "%2E" and the network layer folds dot segments, so an identifier "." or ".."
    // would climb out of its endpoint: no address is formed for it.
    if (s == QLatin1String(".") || s == QLatin1String("..") || s.isEmpty()) return QUrl();
    path += '/' + pathSegment(s);
  }
  QUrl url = base;
  url.setPath(path, QUrl::TolerantMode);
  return url;
}

QByteArray queryEncode(const QString& text) { return QUrl::toPercentEncoding(text); }

QUrl withQuery(QUrl url, const QList<QPair<QString, std::optional<QString>>>& items) {
  if (items.isEmpty()) {
    url.setQuery(QString());
    url.setQuery(nullptr);
    return url;
  }
  QByteArray query;
  for (const auto& [name, value] : items) {
    if (!query.isEmpty()) query += '&';
    query += queryEncode(name);
    if (value) query += '=' + queryEncode(*value);
  }
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return url;
}

QUrl withSortedQuery(QUrl url, const QMap<QString, QString>& items) {
  QList<QPair<QString, std::optional<QString>>> list;
  for (auto it = items.cbegin(); it != items.cend(); ++it) list.append({it.key(), it.value()});
  return withQuery(std::move(url), list);  // QMap keeps the names sorted
}

}  // namespace Http

}  // namespace veldin
