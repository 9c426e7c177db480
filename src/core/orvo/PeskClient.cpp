/*
 * Builds each request to Orvo, sends it through the client's HTTP session and turns failures into
 * French sentences. A key read from disk goes into a client, request() puts it in the headers, and
 * fetch() returns the body of a 2xx answer or throws a PeskError; the checked writes and the
 * health probe all pass through fetch(). A client is copied into the coroutines it starts, and the
 * copies share one session and one cancellation scope.
 */
#include "core/orvo/PeskClient.h"

#include "core/base/Files.h"
#include "core/base/Text.h"

#include <QDir>

namespace veldin {

PeskError::PeskError(Kind kind, QString path, int status, QString text)
    : kind_(kind), path_(std::move(path)), status_(status), text_(std::move(text)) {
  // what() hands out a pointer into this string, so the sentence is built once here, after the
  // fields that errorDescription() reads are set.
  what_ = errorDescription().toStdString();
}

PeskError PeskError::noKey(QString path) { return PeskError(Kind::noKey, std::move(path), 0, {}); }

PeskError PeskError::http(int status, QString text) {
  return PeskError(Kind::http, {}, status, std::move(text));
}

PeskError PeskError::tasksFile() { return PeskError(Kind::tasksFile, {}, 0, {}); }

QString PeskError::errorDescription() const {
  switch (kind_) {
    case Kind::noKey: return QStringLiteral("Clé Orvo introuvable (") + path_ + QStringLiteral(").");
    case Kind::http:
      // A 401 has its own sentence and drops text_; any other status, 0 included, is quoted with
      // it.
      if (status_ == 401) return QStringLiteral("Orvo refuse la clé (401).");
      return QStringLiteral("Orvo a répondu ") + QString::number(status_) + QStringLiteral(" : ") +
             text_;
    case Kind::tasksFile:
      return QStringLiteral("Cet automatisme vient de tasks.yaml : modifie-le dans le fichier.");
  }
  return {};
}

namespace {

// The wording of a failure that is not Orvo's own, quoted in the generic line.
QString describe(const std::exception& error) {
  if (const auto* t = dynamic_cast<const TransportError*>(&error)) return t->description();
  if (const auto* d = dynamic_cast<const DecodingError*>(&error)) {
    QString text = QStringLiteral("réponse illisible");
    if (!d->codingPath().isEmpty()) text += QStringLiteral(" à ") + d->codingPathText();
    return text + QStringLiteral(" : ") + d->debugDescription();
  }
  return QString::fromUtf8(error.what());
}

QString unreachableLine(const QString& description) {
  return QStringLiteral("Orvo ne répond pas. Vérifie qu’il tourne sur ce Mac, puis réessaie. (") +
         description + QStringLiteral(")");
}

}  // namespace

std::optional<QString> PeskError::unreachable(const std::exception& error) {
  // Cancellation is tested first so that a call the user gave up shows no status line. A PeskError
  // then keeps its own sentence, because Orvo did answer or was never asked, and the rest is
  // wrapped in the "ne répond pas" line.
  if (dynamic_cast<const Cancelled*>(&error)) return std::nullopt;
  if (const auto* pesk = dynamic_cast<const PeskError*>(&error)) return pesk->errorDescription();
  return unreachableLine(describe(error));
}

// Unlike unreachable(), this does not single out Cancelled: it is worded like any other exception,
// so callers that want silence must filter it themselves.
QString PeskError::description(std::exception_ptr error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const PeskError& e) {
    return e.errorDescription();
  } catch (const std::exception& e) {
    return describe(e);
  } catch (...) {
    return QStringLiteral("erreur inconnue");
  }
}

std::optional<QString> PeskError::unreachable(std::exception_ptr error) {
  if (!error) return std::nullopt;
  try {
    // Rethrowing is the only way to reach the object behind an exception_ptr; the overload above
    // then sorts it by type.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return unreachable(e);
  } catch (...) {
    return unreachableLine(QStringLiteral("erreur inconnue"));
  }
}

Health Health::decode(const JsonValue& v) {
  return {v.get<QString>("status"), v.opt<QString>("uptime")};
}

PeskClient::PeskClient(QString apiKey, std::shared_ptr<HttpSession> session,
                       std::shared_ptr<CancelScope> scope)
    : apiKey(std::move(apiKey)),
      session(session ? std::move(session) : HttpSession::shared()),
      scope(std::move(scope)) {}

PeskClient PeskClient::local() { return PeskClient(readKey(keyPath()), HttpSession::shared()); }

// A missing file, invalid UTF-8, a blank key and a control character inside the key all end in the
// same noKey error. A final line feed is harmless: "abc\n" gives "abc", while "ab\nc" is refused.
QString PeskClient::readKey(const QString& path) {
  const auto text = Files::readUtf8(path);
  if (!text) throw PeskError::noKey(path);
  // Unicode white space and line breaks at both ends; the key's inside stays as it is.
  const QString key = text->trimmed();
  // A key holding a line break or another control character could not go in a header as it is.
  if (key.isEmpty() || Text::hasControl(key)) throw PeskError::noKey(path);
  return key;
}

QUrl PeskClient::baseURL() {
  static const QUrl url(QStringLiteral("http://127.0.0.1:18080"));
  return url;
}

QString PeskClient::keyPath() {
  static const QString path = QDir::homePath() + QStringLiteral("/.config/pesk/api_key");
  return path;
}

PeskClient PeskClient::within(std::shared_ptr<CancelScope> scope) const {
  return PeskClient(apiKey, session, std::move(scope));
}

HttpRequest PeskClient::request(const QStringList& segments, const Query& query,
                                const QByteArray& method) const {
  HttpRequest r;
  r.url = Http::appendPath(baseURL(), segments);
  // A path that forms no address stays invalid; sending refuses it.
  if (r.url.isValid()) r.url = Http::withQuery(r.url, query);
  r.method = method;
  r.timeout = std::chrono::seconds(60);
  // A key that cannot be one header line goes nowhere: without it Orvo refuses the request.
  if (!Text::hasControl(apiKey)) r.setHeader("Authorization", "Bearer " + apiKey.toUtf8());
  r.setHeader("X-App-Source", "veldin");
  if (method != "GET") r.setHeader("Content-Type", "application/json");
  // The token is taken when the request is built, so within() must come before request(); scoping
  // the client afterwards does not affect a request already made.
  if (scope) r.cancel = scope->token();
  return r;
}

HttpRequest PeskClient::request(const QString& path, const Query& query,
                                const QByteArray& method) const {
  // Empty parts are kept: "api/v1/runs" gives three segments, but a leading "/" would add an empty
  // one in front.
  return request(path.split(QLatin1Char('/')), query, method);
}

namespace {

// The client is a by-value parameter, so it lives in the coroutine's frame and its session
// outlasts a temporary caller across the co_await.
QCoro::Task<QByteArray> fetchWith(PeskClient client, HttpRequest request) {
  const HttpResult result = co_await client.session->send(std::move(request));
  if (result.isHttp && result.status >= 200 && result.status <= 299) co_return result.body;
  throw PeskError::http(result.isHttp ? result.status : 0, PeskClient::errorText(result.body));
}

bool isEmptyBody(const QByteArray& body) { return body.trimmed().isEmpty(); }

QCoro::Task<void> checkedWith(PeskClient client, HttpRequest request, EmptyAnswer empty,
                              std::function<void(const QByteArray&)> check) {
  const QByteArray body = co_await client.fetch(std::move(request));
  // Under decodingError an empty body goes on to `check`, which decides whether it fails.
  if (empty == EmptyAnswer::success && isEmptyBody(body)) co_return;
  check(body);
}

}  // namespace

QCoro::Task<QByteArray> PeskClient::fetch(HttpRequest request) const {
  return fetchWith(*this, std::move(request));
}

QCoro::Task<void> PeskClient::sendIgnored(HttpRequest request, EmptyAnswer empty) const {
  // The parsed value is dropped; parsing serves only to throw on a body that is not JSON.
  return sendChecked(std::move(request), empty,
                     [](const QByteArray& body) { JsonValue::parse(body); });
}

QCoro::Task<void> PeskClient::sendTextMap(HttpRequest request, EmptyAnswer empty) const {
  return sendChecked(std::move(request), empty, [](const QByteArray& body) {
    PeskDate::decode<QMap<QString, QString>>(body);
  });
}

QCoro::Task<void> PeskClient::sendChecked(HttpRequest request, EmptyAnswer empty,
                                          std::function<void(const QByteArray&)> check) const {
  return checkedWith(*this, std::move(request), empty, std::move(check));
}

QCoro::Task<Health> PeskClient::health() const { return send<Health>(request("health")); }

QString PeskClient::errorText(const QByteArray& body) {
  try {
    // One value that is not a string fails the whole map: {"error":"busy","code":5} gives an empty
    // text, and with a 404 or 405 isUnknownEndpoint() is then true.
    return JsonValue::decode<QMap<QString, QString>>(body).value(QStringLiteral("error"));
  } catch (const DecodingError&) {
    return {};
  }
}

}  // namespace veldin
