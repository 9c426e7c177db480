#pragma once
// The fake hub (Tessaret) and fake forum (Forvale): two scriptable HTTP servers on loopback,
// reached through an HTTP session whose route sends the hub's and the forum's real addresses to
// them, so requests are built exactly as in the application and go over real sockets. The fake
// also stands in for the login keychain (an in-memory store holding the forum key) for its
// lifetime, and starts with the forum's refused flag cleared.
#include "core/base/Http.h"
#include "core/hub/Tessaret.h"
#include "platform/SecretStore.h"
#include "support/FakeHttpServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>
#include <ostream>

namespace veldin::test {

// Stands in for the login keychain for its lifetime: an in-memory store becomes the process-wide
// one, and the forum's refused flag starts cleared. Both are restored afterwards.
class FakeKeychain {
 public:
  FakeKeychain();
  ~FakeKeychain();
  FakeKeychain(const FakeKeychain&) = delete;
  FakeKeychain& operator=(const FakeKeychain&) = delete;

  MemorySecretStore& store() { return *store_; }
  void setForumKey(const QByteArray& key) { store_->set(QStringLiteral("forvale"), key); }
  void removeForumKey() { store_->clear(QStringLiteral("forvale")); }

 private:
  std::shared_ptr<MemorySecretStore> store_;
  std::shared_ptr<SecretStore> previous_;
};

// A request as a site received it, the way write tests compare them: method, path, body and
// its "Idempotency-Key" (empty when none).
struct ReceivedWrite {
  QByteArray method;
  QString path;
  QByteArray body;
  QByteArray key;
  friend bool operator==(const ReceivedWrite&, const ReceivedWrite&) = default;
};
void PrintTo(const ReceivedWrite& write, std::ostream* os);
// The requests the server received, in order; its record is cleared.
QList<ReceivedWrite> takeWrites(FakeHttpServer& server);

class FakeHub {
 public:
  FakeHub();
  ~FakeHub();
  FakeHub(const FakeHub&) = delete;
  FakeHub& operator=(const FakeHub&) = delete;

  // Both servers listen.
  bool listening() const { return listening_; }

  FakeHttpServer hub;
  FakeHttpServer forum;

  // The send function to pass to hub and forum calls. Any host other than the hub's and the
  // forum's goes nowhere.
  SendFunction sender();
  HttpSession& session() { return *session_; }

  // The path a server receives for an API path, percent-encoded as sent.
  static QString apiPath(const TessaretAPI::Path& path);
  // The server that answers a path (the forum for "v1/forvale…").
  FakeHttpServer& serverFor(const TessaretAPI::Path& path);
  // Standing and one-shot answers for an API path, on its server.
  void on(const QByteArray& method, const TessaretAPI::Path& path, FakeResponse response);
  void enqueue(const QByteArray& method, const TessaretAPI::Path& path, FakeResponse response);
  // The requests an API path received, in order.
  QList<RecordedRequest> requestsTo(const TessaretAPI::Path& path);

  // The sign-in plugin's token endpoint ("index.php", POST).
  void onToken(FakeResponse response);
  QList<RecordedRequest> tokenRequests() const;

  // The hub's bug list ("v1/interactions/bugs", GET) as the hub serves it: the rows, in order,
  // narrowed by the "project" query item the way the hub's filter compares, ignoring letter case
  // but not accents ("agenda" finds "AGENDA", not "Agénda"). Other query items are not applied.
  void serveBugs(const QList<QPair<QString, QJsonObject>>& rows);

  // JSON:API answers of the hub.
  static FakeResponse jsonApi(int status, const QByteArray& body);
  static QByteArray jsonApiList(const QString& type, const QList<QPair<QString, QJsonObject>>& rows);
  static QByteArray jsonApiError(const QString& title);
  // A JSON:API single-item answer: {"data": {"type", "id", "attributes"}} (a bug's detail).
  static QByteArray jsonApiItem(const QString& type, const QString& id, const QJsonObject& attributes);
  // The forum's list envelopes: {"spaces": [...]} and {"topics": [...]}.
  static QByteArray spaces(const QJsonArray& rows);
  static QByteArray topics(const QJsonArray& rows);

  // One part of a multipart/form-data body as the hub reads it.
  struct FormPart {
    QString name;      // the form field
    QString filename;  // as sent
    QByteArray contentType;
    QByteArray data;
  };
  // The parts of a received multipart body, by the boundary of its Content-Type; nothing when
  // the body does not follow the format (every line ending CR LF, the closing line last).
  static std::optional<QList<FormPart>> formParts(const RecordedRequest& request);

  // The keychain the fake stands in for (service "veldin").
  FakeKeychain keychain;
  void setForumKey(const QByteArray& key) { keychain.setForumKey(key); }
  void removeForumKey() { keychain.removeForumKey(); }

 private:
  QUrl route(const QUrl& url) const;

  bool listening_ = false;
  std::unique_ptr<HttpSession> session_;
};

}  // namespace veldin::test

namespace veldin::TessaretAPI {
// Readable write answers in test failures.
void PrintTo(const WriteAnswer& answer, std::ostream* os);
}  // namespace veldin::TessaretAPI
