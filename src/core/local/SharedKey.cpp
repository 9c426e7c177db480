/*
 * Keeps the mailbox key in the synced secret store and words the store's failures in French.
 * sendAndCheck writes the key, then reads the synchronised copy back through check; both return
 * nothing on success and a sentence on failure. needsCopy decides beforehand whether a copy is
 * due, and touches no store.
 */
#include "core/local/SharedKey.h"

#include "platform/SyncedSecretStore.h"

#include <QStringDecoder>

namespace veldin::SharedKey {

namespace {
SyncedSecretStore::Item item(const QString& account) { return {service, account, group}; }
const QString label = QString::fromUtf8("Veldin : clé de la boîte d’Orvo");
}  // namespace

// The status is the store's own, so bytes that are not valid UTF-8 give no value together with
// success. Callers must test the value as well.
std::pair<std::optional<QString>, int> lookup(const QString& account, bool syncedOnly) {
  const auto [status, data] = SyncedSecretStore::shared()->lookup(item(account), syncedOnly);
  if (status != SyncedSecretStore::success || !data) return {std::nullopt, status};
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The decoder does its work on conversion to QString, so hasError means something only after
  // this line.
  const QString text = utf8.decode(*data);
  if (utf8.hasError()) return {std::nullopt, status};
  return {text, status};
}

std::optional<QString> read(const QString& account) { return lookup(account, false).first; }

int write(const QString& key, const QString& account) {
  const auto store = SyncedSecretStore::shared();
  store->remove(item(account));  // every earlier copy, synchronised or not
  return store->add(item(account), key.toUtf8(), label);
}

// Looks at synchronised copies only, so a copy that exists just on this device does not pass.
std::optional<QString> check(const QString& key, const QString& account) {
  const auto [value, status] = lookup(account, true);
  if (status != SyncedSecretStore::success)
    return QString::fromUtf8("relecture de la copie iCloud impossible : ") + explain(status);
  // An undecodable copy has no value, differs from the key and is reported as a mismatch.
  if (value == key) return std::nullopt;
  return QString::fromUtf8("la copie iCloud ne correspond pas à la clé d’Orvo");
}

std::optional<QString> sendAndCheck(const QString& key, const QString& account) {
  const int status = write(key, account);
  if (status == SyncedSecretStore::success) return check(key, account);
  return QString::fromUtf8("écriture refusée : ") + explain(status);
}

std::optional<QString> needsCopy(const std::optional<QString>& source, const std::optional<QString>& shared) {
  if (!source) return std::nullopt;
  const QString trimmed = source->trimmed();
  // With no shared key the comparison is false, so a copy is due. A source of "abc" plus a line
  // break matches a shared "abc" and needs none.
  if (trimmed.isEmpty() || trimmed == shared) return std::nullopt;
  return trimmed;
}

QString explain(int status) {
  if (status == SyncedSecretStore::success) return QStringLiteral("aucune erreur");
  QString sentence;
  switch (status) {
    case SyncedSecretStore::missingEntitlement:
      sentence = QString::fromUtf8("cette copie de Veldin n’est pas signée pour partager la clé");
      break;
    case SyncedSecretStore::interactionNotAllowed:
      sentence = QString::fromUtf8("le trousseau est verrouillé (appareil pas encore déverrouillé)");
      break;
    case SyncedSecretStore::itemNotFound: sentence = QString::fromUtf8("la clé n’est pas dans le trousseau"); break;
    case SyncedSecretStore::duplicateItem: sentence = QString::fromUtf8("une autre copie de la clé gêne"); break;
    case SyncedSecretStore::notAvailable: sentence = QStringLiteral("trousseau indisponible"); break;
    default:
      // For other codes the store's own message is used when it has one.
      sentence = SyncedSecretStore::shared()->message(status).value_or(QStringLiteral("erreur du trousseau"));
  }
  return sentence + QStringLiteral(" (code ") + QString::number(status) + ')';
}

}  // namespace veldin::SharedKey
