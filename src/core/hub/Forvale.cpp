#include "core/hub/Forvale.h"

#include "core/base/Text.h"
#include "core/hub/Tessaret.h"
#include "platform/SecretStore.h"

#include <atomic>

namespace veldin::Forvale {

namespace {

std::atomic<bool> refusedFlag{false};

// Replaced, if at all, before the first forum call (tests): no lock needed.
KeySource& keySource() {
  static KeySource source;
  return source;
}

std::optional<QString> keychainKey() {
  return keyFrom(SecretStore::shared()->readNow(QStringLiteral("forvale")));
}

QString host() { return base().host(); }

}  // namespace

QUrl base() {
  static const QUrl value =
      TessaretAPI::configuredBase(QStringLiteral("forvale.base"), QUrl(QStringLiteral("https://forvale.qimco.fr")));
  return value;
}

std::optional<QString> readKey() {
  const KeySource& source = keySource();
  const std::optional<QString> key = source ? source() : keychainKey();
  // A key that cannot be one header line is no key.
  if (key && Text::hasControl(*key)) return std::nullopt;
  return key;
}

void setReadKey(KeySource source) { keySource() = std::move(source); }

std::optional<QString> keyFrom(const std::optional<QByteArray>& data) {
  if (!data) return std::nullopt;
  // fromUtf8 replaces invalid sequences with U+FFFD; trimmed drops white space and line ends.
  const QString key = QString::fromUtf8(*data).trimmed();
  if (key.isEmpty() || Text::hasControl(key)) return std::nullopt;
  return key;
}

bool isCommunity(const HttpRequest& request) {
  const QString mine = request.url.host();
  const QString forum = base().host();
  if (mine.isEmpty() || forum.isEmpty()) return mine.isEmpty() && forum.isEmpty();
  return mine == forum;
}

bool refused() { return refusedFlag.load(std::memory_order_relaxed); }

void setRefused(bool value) { refusedFlag.store(value, std::memory_order_relaxed); }

void noteReadAnswer(const HttpResult& result) {
  setRefused(result.isHttp && (result.status == 401 || result.status == 403));
}

QString keychainCommand() {
  // The key is typed at the tool's prompt (or piped on standard input), never written on the
  // command line, where it would stay in the shell history and show in the process list.
#ifdef Q_OS_MACOS
  // With -w last, the tool asks for the password itself.
  return QStringLiteral("security add-generic-password -U -s veldin -a forvale -T /Applications/Veldin.app -w");
#else
  return QStringLiteral("secret-tool store --label='Veldin Forvale' ") +
         SecretStore::secretServiceAttributes(QStringLiteral("forvale")).join(' ');
#endif
}

QString missingKey() {
  static const QString text = QStringLiteral("Veldin n’a pas encore sa clé Forvale (<host>). Crée-la dans l’administration d’<host> › Utilisateurs › ta fiche › onglet « Jeton d’API Joomla », puis range-la dans le Trousseau (Terminal) : ").replace(QLatin1String("<host>"), host()) +
                              keychainCommand();
  return text;
}

QString wrongKey() {
  static const QString text = QStringLiteral("<host> refuse la clé Forvale de Veldin (expirée, ou sans les droits core.manage + forvale.link). Remplace-la dans le Trousseau (Terminal) : ").replace(QLatin1String("<host>"), host()) +
                              keychainCommand();
  return text;
}

QString noRight() {
  static const QString text = QStringLiteral("Ta clé Forvale peut lire les sujets, pas y répondre ni changer leur statut : sur <host>, donne à ton compte le droit « Valider » de Forvale (Options › Permissions). Rien n’a été envoyé.").replace(QLatin1String("<host>"), host());
  return text;
}

QStringList notices() { return {missingKey(), wrongKey(), noRight()}; }

std::optional<QString> problem() {
  if (!readKey()) return missingKey();
  if (refused()) return wrongKey();
  return std::nullopt;
}

}  // namespace veldin::Forvale
