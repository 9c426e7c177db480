#include "support/FakeHub.h"

#include "core/hub/Forvale.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/base/Json.h"

namespace veldin::test {

// previous_ is read in the initializer list, before the body replaces the shared store; read any
// later, it would hold the fake's own store and the destructor would restore nothing.
FakeKeychain::FakeKeychain()
    : store_(std::make_shared<MemorySecretStore>()), previous_(SecretStore::shared()) {
  SecretStore::setShared(store_);
  Forvale::setRefused(false);
}

// Each instance puts back the store it found, so nested instances must be destroyed in the reverse
// order of their creation.
FakeKeychain::~FakeKeychain() {
  SecretStore::setShared(previous_);
  Forvale::setRefused(false);
}

FakeHub::FakeHub() {
  listening_ = hub.listen() && forum.listen();
  // The route keeps this and looks up the port at each call. session_ is the last member declared,
  // so it is destroyed before the servers its route points at.
  session_ = std::make_unique<HttpSession>([this](const QUrl& url) { return route(url); });
}

FakeHub::~FakeHub() = default;

QUrl FakeHub::route(const QUrl& url) const {
  const FakeHttpServer* target = nullptr;
  if (url.host() == TessaretAPI::base().host()) target = &hub;
  if (url.host() == Forvale::base().host()) target = &forum;
  if (!target) return QUrl();  // never out of the machine
  QUrl out = url;
  out.setScheme(QStringLiteral("http"));
  out.setHost(QStringLiteral("127.0.0.1"));
  out.setPort(target->port());
  return out;
}

// At the top of the outer loop, at stands on a delimiter: two dashes and the boundary. With
// boundary X, a body of just --X-- and CR LF gives an empty list, while a body that breaks off
// early gives nothing. The boundary is all the text after the prefix, so it must be unquoted and
// the last parameter.
std::optional<QList<FakeHub::FormPart>> FakeHub::formParts(const RecordedRequest& request) {
  const QByteArray type = request.header("Content-Type").value_or(QByteArray());
  const QByteArray prefix = "multipart/form-data; boundary=";
  if (!type.startsWith(prefix)) return std::nullopt;
  const QByteArray boundary = "--" + type.mid(prefix.size());
  const QByteArray& body = request.body;
  QList<FormPart> parts;
  qsizetype at = 0;
  while (true) {
    if (body.mid(at, boundary.size()) != boundary) return std::nullopt;
    at += boundary.size();
    if (body.mid(at) == "--\r\n") return parts;
    if (body.mid(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    FormPart part;
    // Header lines up to the empty line.
    while (true) {
      const qsizetype end = body.indexOf("\r\n", at);
      if (end < 0) return std::nullopt;
      const QByteArray line = body.mid(at, end - at);
      at = end + 2;
      if (line.isEmpty()) break;
      if (line.startsWith("Content-Type: ")) {
        part.contentType = line.mid(14);
      } else if (line.startsWith("Content-Disposition: form-data; name=\"")) {
        // 38 is the length of the prefix just matched, so rest starts at the field name and the
        // next quote ends it. A filename is required: for ; filename="a.png" the size is 18, and
        // mid(12, 5) leaves a.png.
        const QByteArray rest = line.mid(38);
        const qsizetype close = rest.indexOf('"');
        if (close < 0) return std::nullopt;
        part.name = QString::fromUtf8(rest.left(close));
        const QByteArray file = rest.mid(close + 1);
        if (!file.startsWith("; filename=\"") || !file.endsWith('"')) return std::nullopt;
        part.filename = QString::fromUtf8(file.mid(12, file.size() - 13));
      } else {
        return std::nullopt;
      }
    }
    // Data may contain line breaks, since only CR LF followed by the delimiter ends it. Moving on
    // by 2 skips that CR LF, which belongs to the delimiter and not to the data, and puts at back
    // where the outer loop expects it.
    const qsizetype next = body.indexOf("\r\n" + boundary, at);
    if (next < 0) return std::nullopt;
    part.data = body.mid(at, next - at);
    at = next + 2;
    parts.append(part);
  }
}

SendFunction FakeHub::sender() { return session_->sender(); }

// The key that on, enqueue and requestsTo share. The server matches paths still percent-encoded,
// so a decoded path would miss as soon as it held an escaped character.
QString FakeHub::apiPath(const TessaretAPI::Path& path) {
  // Built the way requests are, so the encoding is the one sent.
  return TessaretAPI::request(path, {}, {}).url.path(QUrl::FullyEncoded);
}

FakeHttpServer& FakeHub::serverFor(const TessaretAPI::Path& path) {
  return path.isForum() ? forum : hub;
}

void FakeHub::on(const QByteArray& method, const TessaretAPI::Path& path, FakeResponse response) {
  serverFor(path).on(method, apiPath(path), std::move(response));
}

void FakeHub::enqueue(const QByteArray& method, const TessaretAPI::Path& path, FakeResponse response) {
  serverFor(path).enqueue(method, apiPath(path), std::move(response));
}

QList<RecordedRequest> FakeHub::requestsTo(const TessaretAPI::Path& path) {
  return serverFor(path).requestsTo(apiPath(path));
}

void FakeHub::onToken(FakeResponse response) {
  hub.on("POST", QStringLiteral("/index.php"), std::move(response));
}

QList<RecordedRequest> FakeHub::tokenRequests() const {
  return hub.requestsTo(QStringLiteral("/index.php"));
}

void FakeHub::serveBugs(const QList<QPair<QString, QJsonObject>>& rows) {
  const QString list = apiPath(TessaretAPI::Endpoints::bugs());
  // The handler owns copies of the rows and the path, so the caller's list may go away. It is
  // asked before scripted answers, so a GET of the bug list no longer reaches those set with on or
  // enqueue; other requests still do.
  hub.setHandler([rows, list](const RecordedRequest& r) -> std::optional<FakeResponse> {
    if (r.method != "GET" || r.path != list) return std::nullopt;
    // Stays empty when the query has no project item, which keeps every row; when the item is
    // repeated, the last one counts.
    std::optional<QString> project;
    for (const auto& [name, value] : r.queryItems())
      if (name == QLatin1String("project")) project = value;
    QList<QPair<QString, QJsonObject>> kept;
    for (const auto& row : rows)
      if (!project || row.second.value("project").toString().toCaseFolded() == project->toCaseFolded())
        kept.append(row);
    return jsonApi(200, jsonApiList("bugs", kept));
  });
}

FakeResponse FakeHub::jsonApi(int status, const QByteArray& body) {
  return FakeResponse::text(status, body, "application/vnd.api+json");
}

QByteArray FakeHub::jsonApiList(const QString& type, const QList<QPair<QString, QJsonObject>>& rows) {
  QJsonArray data;
  for (const auto& [id, attributes] : rows)
    data.append(QJsonObject{{"type", type}, {"id", id}, {"attributes", attributes}});
  return json::sortedCompact(QJsonObject{{"data", data}});
}

void PrintTo(const ReceivedWrite& write, std::ostream* os) {
  *os << write.method.constData() << ' ' << write.path.toStdString() << ' ' << write.body.constData()
      << " key " << write.key.constData();
}

QList<ReceivedWrite> takeWrites(FakeHttpServer& server) {
  QList<ReceivedWrite> out;
  for (const RecordedRequest& r : server.requests())
    out.append({r.method, r.path, r.body, r.header("Idempotency-Key").value_or(QByteArray())});
  // Clearing after the copy makes each call return only what came since the one before.
  server.clearRequests();
  return out;
}

QByteArray FakeHub::jsonApiItem(const QString& type, const QString& id, const QJsonObject& attributes) {
  return json::sortedCompact(
      QJsonObject{{"data", QJsonObject{{"type", type}, {"id", id}, {"attributes", attributes}}}});
}

QByteArray FakeHub::jsonApiError(const QString& title) {
  return json::sortedCompact(QJsonObject{{"errors", QJsonArray{QJsonObject{{"title", title}}}}});
}

QByteArray FakeHub::spaces(const QJsonArray& rows) {
  return json::sortedCompact(QJsonObject{{"spaces", rows}});
}

QByteArray FakeHub::topics(const QJsonArray& rows) {
  return json::sortedCompact(QJsonObject{{"topics", rows}});
}

}  // namespace veldin::test

namespace veldin::TessaretAPI {
void PrintTo(const WriteAnswer& answer, std::ostream* os) {
  // Indexed by the numeric value of kind, so the names must stay in the order of the enum, and a
  // kind added there needs a name here.
  static const char* names[] = {"refused", "done", "missing", "signedOut", "failed"};
  *os << names[int(answer.kind)];
  if (answer.kind == WriteAnswer::Kind::refused) *os << "(\"" << answer.text.toStdString() << "\")";
}
}  // namespace veldin::TessaretAPI
