#pragma once
// Links that reach an application on a URL scheme (the sign-in answer, documentation links, app
// links of the studio's apps), read as written. QUrl lower-cases schemes and hosts, and these links
// are recognised by an exact, case-sensitive scheme and host, so the test reads the text itself.
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace veldin::ReceivedLink {

// The scheme of a link as written (the text before the first ":", when it is a valid scheme);
// nothing otherwise. "qim:bug/12" has the scheme "qim" and no host.
std::optional<QString> scheme(const QString& text);

// The scheme and the host of a link as written ("scheme://[user@]host[:port]…"); nothing when the
// text has no scheme or no host.
std::optional<std::pair<QString, QString>> schemeAndHost(const QString& text);

// The link's scheme and host equal these exactly (case counts).
bool matches(const QString& text, const QString& scheme, const QString& host);

using QueryItems = QList<std::pair<QString, std::optional<QString>>>;
// The query items of a link in order, decoded; an item without "=" has no value. None when the
// text does not parse as an address.
QueryItems queryItems(const QString& text);
// The value of the first item named `name`; nothing when there is none or it has no value.
std::optional<QString> firstValue(const QueryItems& items, const QString& name);

}  // namespace veldin::ReceivedLink
