#pragma once
// The transport of every hub (Tessaret) and forum (Forvale) call: it builds the request for an
// API path, picks the site from the path, puts the right credential on it, sends it through a
// send function the caller may replace, and turns the answer into a small result value. Nothing
// here throws: a signed-out hub, a missing forum key, a refusal or a dead network are results.
//
// Nothing here logs: requests carry the hub token or the forum key.
#include "core/base/Http.h"
#include "core/base/Json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <concepts>
#include <optional>
#include <utility>

namespace veldin::TessaretAPI {

// Every hub and forum request times out after this.
inline constexpr std::chrono::milliseconds timeout{20'000};

// The hub's address: https, no path. Read once, on first use, from the "tessaret.base" user
// default; the built-in address otherwise.
QUrl base();

// A site address kept in a user default: used when it is https (http only for a loopback host)
// with a host and no path, query or fragment; `builtIn` otherwise.
QUrl configuredBase(const QString& settingKey, const QUrl& builtIn);

// The default send function: the shared HTTP session.
SendFunction urlSession();

// An API path below "api/index.php/", as segments. A fixed path is written as text and cut at
// its slashes ("v1/interactions/bugs"); anything from outside (a hub or forum identifier) is
// appended with `/` as ONE segment, so "a/b" or "?x" stays inside it.
class Path {
 public:
  Path(const char* fixed);  // NOLINT: fixed paths read best as text
  explicit Path(QStringList segments) : segments_(std::move(segments)) {}

  Path operator/(const QString& segment) const;
  const QStringList& segments() const { return segments_; }
  // The segments joined by "/", as the site rule reads the path.
  QString text() const { return segments_.join('/'); }
  // Paths that begin with "v1/forvale" go to the forum.
  bool isForum() const;

  friend bool operator==(const Path&, const Path&) = default;

 private:
  QStringList segments_;
};

// The request for a path: the site's base, "api/index.php/" and the path; the query sorted by
// name (none when empty); GET; 20-second time-out; the hub token in "X-Joomla-Token" for the
// hub, the forum key as a bearer "Authorization" for the forum (the token never goes there).
HttpRequest request(const Path& path, const QMap<QString, QString>& query, const QString& token);

// The result of a read.
template <typename T>
struct Answer {
  enum class Kind { ok, signedOut, unavailable };
  Kind kind = Kind::unavailable;
  std::optional<T> value;  // set for `ok`

  static Answer ok(T v) { return {Kind::ok, std::move(v)}; }
  static Answer signedOut() { return {Kind::signedOut, std::nullopt}; }
  static Answer unavailable() { return {Kind::unavailable, std::nullopt}; }
  bool isOk() const { return kind == Kind::ok; }

  // The same case with the value transformed (an envelope's list taken out of it).
  template <typename F>
  auto map(F f) const -> Answer<std::invoke_result_t<F, const T&>> {
    using U = std::invoke_result_t<F, const T&>;
    if (kind == Kind::ok) return Answer<U>::ok(f(*value));
    return {static_cast<typename Answer<U>::Kind>(static_cast<int>(kind)), std::nullopt};
  }
};

// The result of a write. Equal when the same case and, for `refused`, the same text.
struct WriteAnswer {
  enum class Kind { refused, done, missing, signedOut, failed };
  Kind kind = Kind::failed;
  QString text;  // for `refused`: the text to show

  static WriteAnswer refused(QString text) { return {Kind::refused, std::move(text)}; }
  static WriteAnswer done() { return {Kind::done, {}}; }
  static WriteAnswer missing() { return {Kind::missing, {}}; }
  static WriteAnswer signedOut() { return {Kind::signedOut, {}}; }
  static WriteAnswer failed() { return {Kind::failed, {}}; }

  friend bool operator==(const WriteAnswer&, const WriteAnswer&) = default;
};

namespace transport {
struct Fetched {
  Answer<QByteArray>::Kind kind;
  QByteArray body;  // for `ok`: the body to decode
};
QCoro::Task<Fetched> fetch(HttpRequest request, SendFunction send);
// Sends and keeps the answer; nothing when none came (transport failure, cancellation).
QCoro::Task<std::optional<HttpResult>> answerTo(HttpRequest request, SendFunction send);
}  // namespace transport

// Sends a built request and reads the answer as T (through JsonValue: any type with a
// `decode`). Hub: 200 decodes, 401 and 403 are signed out, anything else unavailable. Forum:
// nothing is sent without a key; 200 decodes, anything else is unavailable; the answer keeps
// Forvale::refused up to date. A body that does not decode is unavailable.
template <typename T>
QCoro::Task<Answer<T>> get(HttpRequest request, SendFunction send = urlSession()) {
  const transport::Fetched fetched = co_await transport::fetch(std::move(request), std::move(send));
  if (fetched.kind != Answer<QByteArray>::Kind::ok)
    co_return Answer<T>{static_cast<typename Answer<T>::Kind>(static_cast<int>(fetched.kind)),
                        std::nullopt};
  std::optional<T> value;
  try {
    value.emplace(JsonValue::decode<T>(fetched.body));
  } catch (...) {
    // An answer that does not decode is as good as no answer.
  }
  if (!value) co_return Answer<T>::unavailable();
  co_return Answer<T>::ok(std::move(*value));
}

// Sends a JSON write (keys sorted, compact) with the given method and idempotency key, and maps
// the answer. A forum write without a stored key is refused with Forvale::missingKey and not
// sent. Writes never change Forvale::refused.
QCoro::Task<WriteAnswer> write(Path path, QByteArray method, QJsonObject json, QString key,
                               QString token, SendFunction send = urlSession());

// The write answer for a status, as `write` maps it (for operations that send their own
// request): 2xx done; forum 401 wrongKey, forum 403 noRight; hub 403, 409, 422, 429 refused with
// the site's message; 404, 405, 501 missing; hub 401 signed out; anything else failed.
WriteAnswer writeAnswer(bool forum, const HttpResult& result);

// The site's message in a refusal body: the first "errors" entry's "title", else "error", else
// "message" (texts only), else "refusé".
QString refusalText(const QByteArray& body);

// The idempotency key of an action: the SHA-256 of its parts joined by U+001F, written as an
// upper-case version-5 UUID. The same parts give the same key everywhere, always.
QString actionKey(const QStringList& parts);
template <typename... Parts>
  requires(std::convertible_to<const Parts&, QString> && ...)
QString actionKey(const Parts&... parts) {
  return actionKey(QStringList{QString(parts)...});
}

// A fresh random idempotency key (upper-case UUID text), for writes that must not repeat.
QString randomKey();

// Shown when a hub call gives `signedOut`.
QString reconnect();

}  // namespace veldin::TessaretAPI
