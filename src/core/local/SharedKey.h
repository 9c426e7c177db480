#pragma once
// The mailbox key's copy in the synchronised keychain, which the phone companion reads: reading,
// writing, comparing and checking the item, and keychain statuses as French sentences. No key is
// built in: it is read at run time. Everything is synchronous and answers values, never throws.
#include <QString>

#include <optional>
#include <utility>

namespace veldin::SharedKey {

// The access group shared by the studio's signed apps, the service and the mailbox key's account.
inline const QString group = QStringLiteral("Z9TEAMID00.qimco.veldin.shared");
inline const QString service = QStringLiteral("veldin");
inline const QString orvoAccount = QStringLiteral("orvo-mailbox");

// The item's value (when the status is 0 and the data is UTF-8) and the keychain's status;
// `syncedOnly` finds only the synchronised copy.
std::pair<std::optional<QString>, int> lookup(const QString& account, bool syncedOnly);
std::optional<QString> read(const QString& account);
// Removes every earlier copy, then adds the synchronised one; the status of the add.
int write(const QString& key, const QString& account);
// Nothing when the synchronised copy holds `key`; otherwise what is wrong, in French.
std::optional<QString> check(const QString& key, const QString& account);
std::optional<QString> sendAndCheck(const QString& key, const QString& account);
// The trimmed source when it must be written (not blank, not already the shared copy).
std::optional<QString> needsCopy(const std::optional<QString>& source, const std::optional<QString>& shared);
// "aucune erreur" for 0; otherwise a sentence and " (code N)".
QString explain(int status);

}  // namespace veldin::SharedKey
