/*
 * Carries images to a report and fetches attachments back. A list of paths goes through `split`,
 * then `upload` reads the chosen files, builds one multipart request and has `uploadAnswer` turn
 * the reply into a `WriteAnswer`, which `summary` words for the user. On the way back,
 * `attachmentRoute` reduces an address to a known API route, `download` requests that route, and
 * `saveDownload` writes the bytes to disk. Hub and forum share these paths but differ on a 401 and
 * on the key, which the forum needs before anything is sent.
 */
#include "core/reports/Attachments.h"

#include "core/base/Files.h"
#include "core/hub/Forvale.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/reports/PrivateFiles.h"
#include "core/reports/ReportWrites.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <limits>

namespace veldin {

namespace BugFiles {

const QMap<QString, QString>& mimes() {
  static const QMap<QString, QString> table{
      {QStringLiteral("png"), QStringLiteral("image/png")},
      {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("webp"), QStringLiteral("image/webp")},
      {QStringLiteral("gif"), QStringLiteral("image/gif")},
  };
  return table;
}

// Goes by the last extension alone, in any case: "photo.PNG" gives image/png, "photo.png.txt"
// gives nothing. The file's content is not looked at.
std::optional<QString> mime(const QString& path) {
  const auto it = mimes().constFind(QFileInfo(path).suffix().toLower());
  if (it == mimes().constEnd()) return std::nullopt;
  return *it;
}

Split split(const QStringList& paths) {
  Split out;
  for (const QString& path : paths) {
    // A size that cannot be read becomes the largest qint64, so it fails the `maxSize` test below
    // and the file is kept.
    const qint64 size = PrivateFiles::size(path).value_or(std::numeric_limits<qint64>::max());
    // Only files that go use up a place: with a text file followed by six small images, the first
    // five images go, and the text file and the sixth image are kept. Both lists keep the order of
    // `paths`.
    if (out.send.size() < maxCount && mime(path) && size <= maxSize) out.send.append(path);
    else out.keep.append(path);
  }
  return out;
}

QByteArray multipart(const QList<Part>& parts, const QString& boundary) {
  const QByteArray b = boundary.toUtf8();
  QByteArray body;
  for (const Part& part : parts) {
    QString name = part.name;
    // A quote would end the quoted file name early, and a CR or LF would end the header line, so
    // all three are dropped.
    name.remove(u'"').remove(u'\r').remove(u'\n');
    body += "--" + b + "\r\n";
    body += "Content-Disposition: form-data; name=\"file[]\"; filename=\"" + name.toUtf8() + "\"\r\n";
    body += "Content-Type: " + part.mime.toUtf8() + "\r\n";
    body += "\r\n";
    // The CR LF after the data belongs to the next boundary line, not to the file.
    body += part.data + "\r\n";
  }
  body += "--" + b + "--\r\n";
  return body;
}

std::optional<QString> summary(qint64 sent, qint64 kept,
                               const std::optional<TessaretAPI::WriteAnswer>& answer) {
  using Kind = TessaretAPI::WriteAnswer::Kind;
  // The clause starts with a space so that it can follow the "done" sentence; the last line cuts
  // that space off when the clause stands alone.
  QString keptClause;
  if (kept == 1)
    keptClause = QStringLiteral(" 1 fichier reste sur ce Mac (pas une image, trop lourd ou au-delà de 5).");
  else if (kept != 0)
    keptClause = u' ' + QString::number(kept) +
                 QStringLiteral(" fichiers restent sur ce Mac (pas des images, trop lourds ou au-delà de 5).");
  // With nothing sent the answer is ignored and only the kept files are told. Apart from `done`,
  // the cases leave the kept clause out, since their own sentence already says that the images
  // stay.
  if (sent > 0 && answer) {
    switch (answer->kind) {
      case Kind::done:
        return (sent == 1 ? QStringLiteral("1 image jointe au bug.")
                          : QString::number(sent) + QStringLiteral(" images jointes au bug.")) +
               keptClause;
      case Kind::missing:
        return QStringLiteral("Tessaret ne prend pas encore les fichiers des bugs : ils restent sur ce Mac.");
      case Kind::signedOut:
        return QStringLiteral("Reconnecte-toi à Tessaret : ton accès a expiré. Les images restent sur ce Mac.");
      case Kind::failed:
        return QStringLiteral("Les images n’ont pas pu partir : elles restent sur ce Mac.");
      case Kind::refused:
        // A text listed in `Forvale::notices()` is used as a sentence of its own; other texts are
        // quoted in brackets.
        if (Forvale::notices().contains(answer->text))
          return answer->text + QStringLiteral(" Les images restent sur ce Mac.");
        return QStringLiteral("Tessaret a refusé les images (") + answer->text +
               QStringLiteral(") : elles restent sur ce Mac.");
    }
  }
  if (keptClause.isEmpty()) return std::nullopt;
  return keptClause.mid(1);
}

std::optional<QString> summary(const TessaretAPI::Upload& upload, qint64 kept) {
  // Files left out while reading count as kept too: 2 kept by `split` and 1 skipped by `upload`
  // are told as 3.
  return summary(upload.sent, kept + upload.skipped, upload.answer);
}

QString saveDownload(const Report::Attachment& attachment, const QByteArray& data, const QString& folder) {
  PrivateFiles::makeFolder(folder);
  // `safeName` keeps the last path component only, so a name such as "../a.png" lands in `folder`
  // as "a.png".
  const QString path = QDir(folder).filePath(PrivateFiles::safeName(attachment.name));
  PrivateFiles::write(path, data);
  return path;
}

}  // namespace BugFiles

namespace TessaretAPI {

namespace {

// The site's message in an upload's error answer; "Resource not found" says nothing.
std::optional<QString> uploadMessage(const QByteArray& body) {
  const QJsonDocument doc = QJsonDocument::fromJson(body);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  std::optional<QString> message;
  const QJsonValue errors = o.value(QLatin1String("errors"));
  // The first title counts only when every entry of "errors" is an object; otherwise the plain
  // "error" text is tried.
  if (errors.isArray() && !errors.toArray().isEmpty()) {
    const QJsonArray list = errors.toArray();
    const bool objects = std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); });
    const QJsonValue title = list.first().toObject().value(QLatin1String("title"));
    if (objects && title.isString()) message = title.toString();
  }
  if (!message && o.value(QLatin1String("error")).isString()) message = o.value(QLatin1String("error")).toString();
  if (message == QLatin1String("Resource not found")) return std::nullopt;
  return message;
}

// The order of the tests matters: a forum 401 means a wrong key whatever its body says, and a 2xx
// is a success before any error text is looked for.
Upload uploadAnswer(bool forum, const std::optional<HttpResult>& result) {
  if (!result) return {WriteAnswer::failed(), {}};
  // An answer that is not HTTP gets status 0, which matches no range below and ends as `failed`.
  const int status = result->isHttp ? result->status : 0;
  if (forum && status == 401) return {WriteAnswer::refused(Forvale::wrongKey()), {}};
  if (status >= 200 && status <= 299) {
    Upload done{WriteAnswer::done(), {}};
    const QJsonDocument doc = QJsonDocument::fromJson(result->body);
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    if (doc.isObject() && data.isArray()) {
      const QJsonArray list = data.toArray();
      // One entry that is not an object leaves the whole list empty, while an object that `from`
      // cannot read is merely passed over. The upload stays `done` in both cases.
      if (std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isObject(); }))
        for (const QJsonValue& v : list)
          if (auto a = Report::Attachment::from(v.toObject())) done.attachments.append(*a);
    }
    return done;
  }
  if (!forum && status == 401) return {WriteAnswer::signedOut(), {}};
  const auto message = uploadMessage(result->body);
  // These statuses mean that the site has no such endpoint, unless it gives a message of its own.
  // "Resource not found" was already turned into no message, so a 404 with that text ends as
  // `missing`.
  if (status == 404 || status == 405 || status == 501)
    return {message ? WriteAnswer::refused(*message) : WriteAnswer::missing(), {}};
  // A 422 or a 500 with a message is refused with that text; a 302 with one is a failure. Without
  // a message, a 413 is refused with a fixed word and a 500 is a failure.
  if (message) return {status >= 400 ? WriteAnswer::refused(*message) : WriteAnswer::failed(), {}};
  if (status >= 400 && status <= 499) return {WriteAnswer::refused(QStringLiteral("refusé")), {}};
  return {WriteAnswer::failed(), {}};
}

bool isHubRoute(const QString& route) { return route.startsWith(QLatin1String("v1/interactions/bugs/")); }
bool isForumRoute(const QString& route) { return route.startsWith(QLatin1String("v1/forvale/topics/")); }

// Every segment a real name: no empty, "." or ".." segment anywhere.
bool plainSegments(const QString& route) {
  // `split` keeps empty parts, so a doubled slash, a trailing slash and an empty route are all
  // turned down.
  for (const QString& s : route.split(u'/'))
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return false;
  return true;
}

}  // namespace

QCoro::Task<Upload> upload(QStringList files, ReportRef ref, QString token, SendFunction send) {
  if (files.isEmpty()) co_return Upload{WriteAnswer::done(), {}};
  // Checked before the reference goes into the key and the request path. All files count as sent,
  // so that `summary` tells the refusal.
  if (!ref.isValid()) co_return Upload{WriteAnswer::refused(invalidRef()), {}, files.size(), 0};

  QList<BugFiles::Part> parts;
  // The key's parts follow the order of `files`: the same report and files in the same order give
  // the same parts, a reordered list gives others. The random boundary is not among them, so it
  // cannot change the key of a repeated upload.
  QStringList keyParts{QStringLiteral("upload"), ref.slug()};
  for (const QString& path : files) {
    const auto type = BugFiles::mime(path);
    if (!type) continue;
    // The limit is applied again here because the file may have changed since `split` looked at
    // its size.
    const auto read = Files::read(path, BugFiles::maxSize);
    if (!read) continue;  // unreadable or too large: it stays on this Mac
    const QByteArray& data = *read;
    const QString name = QFileInfo(path).fileName();
    // Name, size and content: two different images of one name and size are two uploads.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    keyParts.append(name + u':' + QString::number(data.size()) + u':' + digest);
    parts.append({name, *type, data});
  }
  const qint64 skipped = files.size() - parts.size();
  // Nothing to send is no request at all.
  if (parts.isEmpty()) co_return Upload{WriteAnswer::done(), {}, 0, skipped};

  HttpRequest r = request(Endpoints::attachments(reportPath(ref)), {}, token);
  const bool forum = Forvale::isCommunity(r);
  // Without a stored key the forum request is never sent; `sent` still counts the parts it would
  // have carried.
  if (forum && !Forvale::readKey())
    co_return Upload{WriteAnswer::refused(Forvale::missingKey()), {}, parts.size(), skipped};
  // A fresh UUID makes it practically impossible for the boundary to occur inside an image. The
  // header and the body must use the same one.
  const QString boundary =
      QStringLiteral("veldin-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  r.method = "POST";
  r.setHeader("Idempotency-Key", actionKey(keyParts).toUtf8());
  r.timeout = std::chrono::milliseconds(120'000);
  r.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
  r.body = BugFiles::multipart(parts, boundary);
  const auto result = co_await transport::answerTo(std::move(r), std::move(send));
  Upload out = uploadAnswer(forum, result);
  // Set whatever the answer was, since `summary` needs both counts for failures as well.
  out.sent = parts.size();
  out.skipped = skipped;
  co_return out;
}

// Gives back the route alone: the address's host, query and port are dropped, and `download`
// builds its request anew from the route.
std::optional<QString> attachmentRoute(const std::optional<QUrl>& url) {
  if (!url || url->isEmpty() || !url->isValid()) return std::nullopt;
  // An encoded slash or backslash would turn into a path separator once decoded.
  const QString encoded = url->path(QUrl::FullyEncoded);
  for (const char* escape : {"%2F", "%2f", "%5C", "%5c"})
    if (encoded.contains(QLatin1String(escape))) return std::nullopt;
  // Decoding comes before the segment test, so "%2e%2e" is seen as ".." and refused.
  const QString path = url->path(QUrl::FullyDecoded);
  if (path.contains(u'\\')) return std::nullopt;

  QString route;
  if (!url->scheme().isEmpty()) {
    if (url->scheme() != QLatin1String("https")) return std::nullopt;
    const QString prefix = QStringLiteral("/api/index.php/");
    if (!path.startsWith(prefix)) return std::nullopt;
    route = path.mid(prefix.size());
  } else {
    // An address such as "//host/path" has a host but no scheme, and is refused.
    if (!url->host().isEmpty()) return std::nullopt;
    route = path;
    if (route.startsWith(u'/')) route.remove(0, 1);
    // 14 is the length of "api/index.php/", so "/api/index.php/v1/x" and "v1/x" give the same
    // route.
    if (route.startsWith(QLatin1String("api/index.php/"))) route.remove(0, 14);
  }
  if (!plainSegments(route)) return std::nullopt;
  const bool hub = isHubRoute(route), forum = isForumRoute(route);
  const QString host = url->host();
  // A named host must match the kind of route: a forum route on the hub's host gives nothing, and
  // so does any third host.
  if (!host.isEmpty()) {
    if (host == base().host()) return hub ? std::optional(route) : std::nullopt;
    if (host == Forvale::base().host()) return forum ? std::optional(route) : std::nullopt;
    return std::nullopt;
  }
  if (hub || forum) return route;
  return std::nullopt;
}

QCoro::Task<Download> download(Report::Attachment attachment, QString token, SendFunction send) {
  const auto route = attachmentRoute(attachment.url);
  if (!route) co_return Download{std::nullopt, WriteAnswer::refused(QStringLiteral("adresse hors de Tessaret"))};
  HttpRequest r = request(Path(route->split(u'/')), {}, token);
  r.timeout = std::chrono::milliseconds(60'000);
  const bool forum = Forvale::isCommunity(r);
  if (forum && !Forvale::readKey()) co_return Download{std::nullopt, WriteAnswer::refused(Forvale::missingKey())};
  const auto result = co_await transport::answerTo(std::move(r), std::move(send));
  if (!result) co_return Download{std::nullopt, WriteAnswer::failed()};
  if (!result->isHttp) co_return Download{std::nullopt, WriteAnswer::failed()};
  if (forum && result->status == 401) co_return Download{std::nullopt, WriteAnswer::refused(Forvale::wrongKey())};
  // Only a 200 counts as success here, whereas an upload accepts any 2xx.
  if (result->status == 200) co_return Download{result->body, WriteAnswer::done()};
  if (!forum && result->status == 401) co_return Download{std::nullopt, WriteAnswer::signedOut()};
  co_return Download{std::nullopt, WriteAnswer::failed()};
}

}  // namespace TessaretAPI

}  // namespace veldin
