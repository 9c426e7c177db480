#pragma once
// The forum's side of the hub transport: its address, the personal API key kept in the login
// keychain, the test that tells a forum request from a hub request, the flag that remembers the
// forum refused the key, and the French help texts shown for a missing or refused key.
#include "core/base/Http.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace veldin::Forvale {

// The forum's address: https, no path, another host than the hub's. Read once, on first use,
// from the "forvale.base" user default; the built-in address otherwise.
QUrl base();

// The key source: gives the key text or nothing. The default reads the login keychain item
// (service "veldin", account "forvale") afresh on every call; nothing is cached.
using KeySource = std::function<std::optional<QString>()>;
// Calls the current key source.
std::optional<QString> readKey();
// Replaces the key source for the whole process (before the first forum call); an empty
// function restores the keychain.
void setReadKey(KeySource source);
// The key as stored data becomes: UTF-8 (invalid bytes replaced), trimmed; empty is no key.
std::optional<QString> keyFrom(const std::optional<QByteArray>& data);

// Whether a built request goes to the forum: its host equals the forum's (exactly; two absent
// hosts also count as equal).
bool isCommunity(const HttpRequest& request);

// Whether the last forum read that got an answer was refused (401 or 403). False at launch; the
// last write wins. Safe from any thread.
bool refused();
void setRefused(bool value);
// Keeps `refused` up to date after a forum read that got an answer: true for 401 and 403, false
// for any other status and for an answer that is not HTTP.
void noteReadAnswer(const HttpResult& result);

// The command that stores the key in the keychain by hand, as the help texts show it.
QString keychainCommand();
// The help texts: no key stored, the key refused, a key without the right to write.
QString missingKey();
QString wrongKey();
QString noRight();
// The three texts in that order.
QStringList notices();
// What the screens show about the key: `missingKey` without a key, `wrongKey` after a refusal,
// nothing otherwise. Read afresh on each call.
std::optional<QString> problem();

}  // namespace veldin::Forvale
