/*
 * Signs the user in to the hub through the browser, keeps the token in the secret store and the
 * display name in the defaults, and reports changes by signal. start creates an attempt and opens
 * its page; finish uses up that attempt, trades the answer for a name and token, and stores them;
 * signOut drops both. Finish and signOut share a generation counter, so an exchange overtaken by
 * either gives up its result. The setters emit only on a real change.
 */
#include "app/services/TessaretSession.h"

#include "core/hub/Tessaret.h"
#include "platform/AppOpener.h"

#include <QPointer>

namespace veldin {

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kKeychainRefused =
    "Le Trousseau refuse d’enregistrer l’accès. Relance « Se connecter avec Tessaret ».";
const char* const kNoAnswer =
    "Tessaret ne répond pas. Vérifie ta connexion puis relance « Se connecter avec Tessaret ».";

// The removal holds the store until it ends, even when the session is gone by then.
QCoro::Task<bool> removeFrom(std::shared_ptr<SecretStore> store, QString account) {
  co_return co_await store->remove(std::move(account));
}

}  // namespace

TessaretSession::TessaretSession(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Services left empty get their defaults before the name or the store is read, so the methods
  // below call send and openBrowser without testing them; activate has no default and is tested
  // where it is used.
  if (!services_.send) services_.send = TessaretAPI::urlSession();
  if (!services_.openBrowser)
    services_.openBrowser = [](const QUrl& url) { return AppOpener::shared()->open(url); };
  if (services_.base.isEmpty()) services_.base = TessaretAPI::base();
  name_ = services_.defaults.string(QString::fromLatin1(nameKey));
  if (!services_.askOnFirstUse) signedIn();
}

bool TessaretSession::signedIn() const {
  if (!signedIn_) {
    const bool held = services_.secrets->readNow(QString::fromLatin1(account)).has_value();
    // A sign-in or sign-out that ended during the wait has the last word.
    if (!signedIn_) signedIn_ = held;
  }
  return *signedIn_;
}

TessaretSession& TessaretSession::shared() {
  // Made on the first call and never deleted, so references to it hold until the process ends.
  static TessaretSession* session = [] {
    Services s;
    s.askOnFirstUse = true;
    return new TessaretSession(std::move(s));
  }();
  return *session;
}

QCoro::Task<std::optional<QString>> TessaretSession::token(std::shared_ptr<SecretStore> secrets) {
  const auto bytes = co_await secrets->read(QString::fromLatin1(account));
  if (!bytes || bytes->isEmpty()) co_return std::nullopt;
  co_return QString::fromUtf8(*bytes);
}

std::optional<QString> TessaretSession::pendingState() const {
  if (!login_) return std::nullopt;
  return login_->state();
}

void TessaretSession::start() {
  // Replacing the attempt also replaces the state that pendingState reports, and finish will match
  // an answer against the newest attempt only.
  login_.emplace(QStringLiteral("veldin"), services_.base);
  setMessage(std::nullopt);
  services_.openBrowser(login_->authorizeURL());
}

QCoro::Task<void> TessaretSession::finish(QString answer) {
  if (!login_) {
    setMessage(TessaretLogin::LoginError::unexpected().description());
    co_return;
  }
  // The attempt is taken out before the first wait, so a second answer arriving meanwhile finds
  // none pending and gets the unexpected-answer message.
  const TessaretLogin attempt = *std::exchange(login_, std::nullopt);
  if (services_.activate) services_.activate();
  // If this exchange gets generation 1 and a sign-out raises it to 2 during the wait, the check
  // after the exchange sees 1 against 2 and drops the token without a message.
  const quint64 generation = ++generation_;
  // The session may be destroyed during any wait below; members are touched again only after this
  // pointer is tested.
  QPointer<TessaretSession> self(this);
  const SendFunction send = services_.send;
  std::pair<QString, QString> granted;
  try {
    const QString code = attempt.code(answer);
    granted = co_await attempt.finish(code, send);
  } catch (const TessaretLogin::LoginError& e) {
    if (self) setMessage(e.description());
    co_return;
  } catch (...) {
    if (self) setMessage(text(kNoAnswer));
    co_return;
  }
  if (!self || generation != generation_) co_return;
  const auto& [name, token] = granted;
  // The new token replaces the old one in one write: a refusal leaves the earlier token usable.
  const std::shared_ptr<SecretStore> secrets = services_.secrets;  // outlives this session if need be
  const bool saved = co_await secrets->write(QString::fromLatin1(account), token.toUtf8());
  if (!self) co_return;
  if (!saved) {
    setMessage(text(kKeychainRefused));
    // After a refused write the store is asked again, so signedIn follows what it really holds.
    const auto held = co_await secrets->read(QString::fromLatin1(account));
    if (self) setSignedIn(held.has_value());
    co_return;
  }
  // The name is set before the sign-in flag, so a slot on signedInChanged already reads the new
  // name.
  services_.defaults.setString(QString::fromLatin1(nameKey), name);
  setName(name);
  setSignedIn(true);
  setMessage(std::nullopt);
}

void TessaretSession::signOut(std::optional<QString> reason) {
  // Makes an exchange still waiting on the hub fail its generation check.
  ++generation_;
  // Removal is asynchronous in the keychain; the session is signed out at once either way.
  QCoro::connect(removeFrom(services_.secrets, QString::fromLatin1(account)), this, [](bool) {});
  services_.defaults.remove(QString::fromLatin1(nameKey));
  setName(std::nullopt);
  setSignedIn(false);
  setMessage(std::move(reason));
}

void TessaretSession::setName(std::optional<QString> value) {
  if (name_ == value) return;
  name_ = std::move(value);
  emit nameChanged();
}

void TessaretSession::setSignedIn(bool value) {
  // Compares through signedIn(), which reads the store first if it was never asked.
  if (signedIn() == value) return;
  signedIn_ = value;
  emit signedInChanged();
}

void TessaretSession::setMessage(std::optional<QString> value) {
  if (message_ == value) return;
  // Stored before the signal, so a slot that calls message() gets the new value.
  message_ = std::move(value);
  emit messageChanged();
}

}  // namespace veldin
