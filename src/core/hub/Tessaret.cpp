/*
 * Builds the request for an API path, sends it and reduces the answer to a small result. request()
 * picks the site from the path and attaches that site's credential. Reads then pass through
 * transport::fetch and writes through write(); both send by way of transport::answerTo, where
 * exceptions stop, so callers see only result values. The two sides share the forum refusal flag
 * in Forvale: fetch() updates it, write() leaves it alone.
 */
#include "core/hub/Tessaret.h"

#include "core/base/Defaults.h"
#include "core/base/Text.h"
#include "core/hub/Forvale.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace veldin::TessaretAPI {

QUrl configuredBase(const QString& settingKey, const QUrl& builtIn) {
  const auto text = Defaults::standard().string(settingKey);
  if (!text) return builtIn;
  // Strict parsing makes a malformed setting an invalid URL instead of a repaired one, so it ends
  // at the built-in address below.
  QUrl url(*text, QUrl::StrictMode);
  // The hub token and the forum key go to this address: never in the clear to another machine.
  const bool secure = Http::safeForSecrets(url);
  const bool bare = (url.path().isEmpty() || url.path() == QLatin1String("/")) && !url.hasQuery() &&
                    !url.hasFragment() && url.userInfo().isEmpty();
  if (!url.isValid() || !secure || url.host().isEmpty() || !bare) return builtIn;
  // A lone "/" passed the test above; dropping it gives both accepted spellings the same form.
  url.setPath(QString());
  return url;
}

QUrl base() {
  // Initialised at the first call and kept until the process ends, so a later change of the
  // default has no effect before a restart.
  static const QUrl value =
      configuredBase(QStringLiteral("tessaret.base"), QUrl(QStringLiteral("https://tessaret.qimco.fr")));
  return value;
}

SendFunction urlSession() { return HttpSession::shared()->sender(); }

Path::Path(const char* fixed) : segments_(QString::fromUtf8(fixed).split('/')) {}

Path Path::operator/(const QString& segment) const {
  Path out = *this;
  out.segments_.append(segment);
  return out;
}

bool Path::isForum() const { return text().startsWith(QLatin1String("v1/forvale")); }

HttpRequest request(const Path& path, const QMap<QString, QString>& query, const QString& token) {
  const bool forum = path.isForum();
  QUrl url = Http::appendPath(forum ? Forvale::base() : base(),
                              QStringList{QStringLiteral("api"), QStringLiteral("index.php")} +
                                  path.segments());
  if (url.isValid() && !query.isEmpty()) url = Http::withSortedQuery(url, query);
  HttpRequest r;
  r.url = url;
  r.timeout = timeout;
  if (forum) {
    // Without a key the request is still built, just without this header; fetch() and write() look
    // for the key themselves and stop before sending.
    if (const auto key = Forvale::readKey()) r.setHeader("Authorization", "Bearer " + key->toUtf8());
    r.setHeader("Accept", "application/json");
  } else {
    // A token that cannot be one header line goes nowhere: the hub answers as to a signed-out user.
    if (!Text::hasControl(token)) r.setHeader("X-Joomla-Token", token.toUtf8());
    r.setHeader("Accept", "application/vnd.api+json, application/json");
  }
  return r;
}

namespace transport {

QCoro::Task<std::optional<HttpResult>> answerTo(HttpRequest request, SendFunction send) {
  try {
    // The co_await stays inside the try, so an exception raised when the send resumes is caught
    // like one thrown by the call itself.
    co_return co_await send(std::move(request));
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<Fetched> fetch(HttpRequest request, SendFunction send) {
  using Kind = Answer<QByteArray>::Kind;
  // Worked out before the request is moved away, because the site still matters once the answer is
  // in.
  const bool forum = Forvale::isCommunity(request);
  if (forum && !Forvale::readKey()) co_return Fetched{Kind::unavailable, {}};
  const auto result = co_await answerTo(std::move(request), std::move(send));
  if (!result) co_return Fetched{Kind::unavailable, {}};
  // Runs before the status is examined, so a 200 clears the flag just as a 401 sets it. When no
  // answer came, the line above has already returned and the flag keeps its value.
  if (forum) Forvale::noteReadAnswer(*result);
  if (!result->isHttp) co_return Fetched{Kind::unavailable, {}};
  if (result->status == 200) co_return Fetched{Kind::ok, result->body};
  // Signed out concerns the hub token alone; a forum 401 or 403 falls through to unavailable, and
  // the flag noted above tells the reason.
  if (!forum && (result->status == 401 || result->status == 403))
    co_return Fetched{Kind::signedOut, {}};
  co_return Fetched{Kind::unavailable, {}};
}

}  // namespace transport

QCoro::Task<WriteAnswer> write(Path path, QByteArray method, QJsonObject json, QString key,
                               QString token, SendFunction send) {
  HttpRequest r = request(path, {}, token);
  r.method = method;
  r.setHeader("Idempotency-Key", key.toUtf8());
  r.setHeader("Content-Type", "application/json");
  // Lookup of a name before "::" ignores variables, so the parameter json does not hide the json
  // that owns sortedCompact.
  r.body = json::sortedCompact(json);
  const bool forum = Forvale::isCommunity(r);
  if (forum && !Forvale::readKey()) co_return WriteAnswer::refused(Forvale::missingKey());
  const auto result = co_await transport::answerTo(std::move(r), std::move(send));
  if (!result) co_return WriteAnswer::failed();
  co_return writeAnswer(forum, *result);
}

WriteAnswer writeAnswer(bool forum, const HttpResult& result) {
  if (!result.isHttp) return WriteAnswer::failed();
  const int s = result.status;
  // The forum cases come first because 403 is also in the list below: from the forum it gives
  // noRight, from the hub the site's own message. A forum 409 still reaches refusalText.
  if (forum && s == 401) return WriteAnswer::refused(Forvale::wrongKey());
  if (forum && s == 403) return WriteAnswer::refused(Forvale::noRight());
  if (s >= 200 && s <= 299) return WriteAnswer::done();
  if (s == 403 || s == 409 || s == 422 || s == 429)
    return WriteAnswer::refused(refusalText(result.body));
  if (s == 404 || s == 405 || s == 501) return WriteAnswer::missing();
  if (s == 401) return WriteAnswer::signedOut();
  return WriteAnswer::failed();
}

QString refusalText(const QByteArray& body) {
  const QString fallback = QStringLiteral("refusé");
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return fallback;
  const QJsonObject object = doc.object();
  const QJsonValue errors = object.value(QLatin1String("errors"));
  if (errors.isArray()) {
    const QJsonArray list = errors.toArray();
    // One entry that is not an object rules out the whole list: with errors [{"title":"A"}, 3] and
    // message "B", the result is "B". all_of is true for an empty list, hence the separate isEmpty
    // test before first().
    const bool allObjects =
        std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); });
    if (!list.isEmpty() && allObjects) {
      const QJsonValue title = list.first().toObject().value(QLatin1String("title"));
      if (title.isString()) return title.toString();
    }
  }
  for (const char* name : {"error", "message"}) {
    const QJsonValue v = object.value(QLatin1String(name));
    if (v.isString()) return v.toString();
  }
  return fallback;
}

QString actionKey(const QStringList& parts) {
  // The separator keeps the boundaries between parts: "ab","c" and "a","bc" give different keys.
  // Changing it, or the order of the parts, would make a repeated action look new to the hub.
  const QByteArray joined = parts.join(QChar(0x1F)).toUtf8();
  // The digest has 32 bytes and a UUID holds 16, so the first half is kept. The next two lines
  // overwrite six bits of it: a byte 6 of 0xAB becomes 0x5B, a byte 8 of 0xFF becomes 0xBF.
  QByteArray bytes = QCryptographicHash::hash(joined, QCryptographicHash::Sha256).left(16);
  bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x50);  // version 5
  bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);  // RFC 4122 variant
  return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

QString randomKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString reconnect() { return QStringLiteral("Reconnecte-toi à Tessaret : ton accès a expiré."); }

}  // namespace veldin::TessaretAPI
