#include "core/base/Http.h"

#include <QCoreApplication>
#include <QHash>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <coroutine>
#include <limits>
#include <utility>
#include <vector>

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

// Loopback goes direct; everything else follows the system's proxy settings.
class LoopbackDirectProxyFactory final : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    if (Http::isLoopback(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return systemProxyForQuery(query);
  }
};

}  // namespace

// Set on the replies a destroyed session stops.
constexpr const char* kSessionGone = "veldinSessionGone";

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
  // Whether the reply ended aborted, and whether its session stopped it as it went.
  bool aborted() const { return aborted_; }
  bool sessionGone() const { return sessionGone_; }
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
      aborted_ = true;
      sessionGone_ = reply_->property(kSessionGone).toBool();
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
  bool aborted_ = false;
  bool sessionGone_ = false;
  bool ended_ = false;
  std::coroutine_handle<> waiter_;
};

// Qt opens at most six connections to one host per manager and queues the requests beyond them,
// where they wait for another to end while their time limit already runs. So a request goes to
// the first manager with a connection to spare for its host, and a manager is added when none
// has one: requests sent together are on the wire together. A stream held open keeps its place.
struct HttpSession::Pool : std::enable_shared_from_this<Pool> {
  static constexpr int connectionsPerHost = 6;

  struct Member {
    std::unique_ptr<QNetworkAccessManager> manager;
    QHash<QString, int> inFlight;  // requests not ended, by host
  };
  std::vector<Member> members;

  QNetworkAccessManager& add() {
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setProxyFactory(new LoopbackDirectProxyFactory);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    members.push_back({std::move(manager), {}});
    return *members.back().manager;
  }

  QNetworkReply* send(const QNetworkRequest& request, const QByteArray& method,
                      const QByteArray& body) {
    const QUrl url = request.url();
    const QString host = url.scheme() + QLatin1String("://") + url.host() + u':' +
                         QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    std::size_t index = 0;
    while (index < members.size() && members[index].inFlight.value(host) >= connectionsPerHost)
      ++index;
    if (index == members.size()) add();
    QNetworkReply* reply = members[index].manager->sendCustomRequest(request, method, body);
    ++members[index].inFlight[host];
    // Counted off once, when the reply ends or goes, whichever comes first; a pool already gone
    // (its session destroyed) has nothing to count.
    auto ended = [pool = weak_from_this(), index, host, done = std::make_shared<bool>(false)] {
      if (std::exchange(*done, true)) return;
      if (const auto self = pool.lock()) {
        QHash<QString, int>& inFlight = self->members[index].inFlight;
        if (--inFlight[host] <= 0) inFlight.remove(host);
      }
    };
    QObject::connect(reply, &QNetworkReply::finished, ended);
    QObject::connect(reply, &QObject::destroyed, ended);
    return reply;
  }
};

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
    : route_(std::move(route)), pool_(std::make_shared<Pool>()) {
  pool_->add();
}

HttpSession::~HttpSession() {
  // Requests still running are stopped, and their waiters end on a later turn (Cancelled). The
  // managers and their replies go later too: a reply may be inside its own abort() further up the
  // stack (the cancel that let go of this session), and deleting it there would pull it from
  // under Qt. Without an event loop nothing runs any more, and the managers go now.
  if (!QCoreApplication::instance() || QCoreApplication::closingDown()) return;
  for (Pool::Member& member : pool_->members) {
    for (QNetworkReply* reply : member.manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
      // Told apart from the time limit, which Qt also reports as a cancellation.
      reply->setProperty(kSessionGone, true);
      Http::stop(reply);
    }
    member.manager.release()->deleteLater();
  }
}

std::shared_ptr<HttpSession> HttpSession::shared() {
  static std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>();
  return session;
}

QNetworkAccessManager& HttpSession::manager() { return *pool_->members.front().manager; }

QUrl HttpSession::routed(const QUrl& url) const { return route_ ? route_(url) : url; }

QNetworkRequest HttpSession::networkRequest(const HttpRequest& request) const {
  QNetworkRequest r(routed(request.url));
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
  // QNetworkAccessManager adds its own Accept-Language and encoding headers; keep our own set.
  for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);
  return r;
}

QNetworkReply* HttpSession::open(const HttpRequest& request) { return start(request, false); }

QNetworkReply* HttpSession::start(const HttpRequest& request, bool timeLimited) {
  QNetworkRequest r = networkRequest(request);
  // The network layer's transfer time-out: it runs from the sending and starts again at each
  // piece of data, so a slow answer that keeps coming is not cut.
  if (timeLimited && request.timeout.count() > 0)
    r.setTransferTimeout(int(std::min<std::chrono::milliseconds::rep>(
        request.timeout.count(), std::numeric_limits<int>::max())));
  QNetworkReply* reply = pool_->send(r, request.method, request.body);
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
  const QPointer<QNetworkReply> raw = start(request, true);
  struct Release {
    QPointer<QNetworkReply> reply;
    ~Release() {
      if (!reply) return;
      Http::stop(reply);
      reply->deleteLater();
    }
  } release{raw};
  ReplyEnd ended(raw);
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

  if (request.cancel) request.cancel->detach(raw);
  if (tooLarge)
    throw TransportError(TransportError::Kind::tooLarge,
                         QStringLiteral("réponse trop volumineuse"));
  if (request.cancel && request.cancel->isCancelled()) throw Cancelled();
  // Besides the above, only the time limit aborts a reply (Qt reports it as a cancellation, and
  // an aborted reply is gone by now): a reply stopped with its session is a cancellation.
  if (ended.aborted()) {
    if (!ended.sessionGone() && request.timeout.count() > 0) throw Http::timedOut();
    throw Cancelled();
  }
  if (!raw) throw Cancelled();  // gone with its session

  const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Codes below 100 are failures of the connection itself: with a status they mean the answer
  // was cut short, and a partial body must not pass for the whole one. (Higher codes only
  // restate an error status, which the caller reads from the status.)
  const bool cutShort = raw->error() != QNetworkReply::NoError && raw->error() < 100;
  if (!status.isValid() || cutShort) throw Http::transportError(raw);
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
