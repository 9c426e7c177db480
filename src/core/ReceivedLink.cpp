/*
 * Splits a link's text by hand into scheme and host, and compares both exactly, case included.
 */
#include "core/ReceivedLink.h"

#include <QRegularExpression>

namespace veldin::ReceivedLink {

std::optional<std::pair<QString, QString>> schemeAndHost(const QString& text) {
  const qsizetype colon = text.indexOf(':');
  if (colon <= 0) return std::nullopt;
  const QString scheme = text.left(colon);
  for (qsizetype i = 0; i < scheme.size(); ++i) {
    const QChar c = scheme[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    // Digits, plus, minus and dot are accepted only after a first letter.
    if (!(letter || (i > 0 && other))) return std::nullopt;
  }
  if (text.mid(colon + 1, 2) != QLatin1String("//")) return std::nullopt;
  QString authority = text.mid(colon + 3);
  const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
  // Cut before looking for the at sign, so that one in the path or query is not taken for the end
  // of the user part.
  if (end >= 0) authority.truncate(end);
  authority = authority.mid(authority.lastIndexOf('@') + 1);
  QString host = authority;
  if (host.startsWith('[')) {
    // Without a closing bracket indexOf gives -1, the host becomes empty and the text is refused
    // below.
    host = host.left(host.indexOf(']') + 1);
  } else if (const qsizetype port = host.indexOf(':'); port >= 0) {
    // Drops the port: home:80 becomes home.
    host.truncate(port);
  }
  if (host.isEmpty()) return std::nullopt;
  return std::pair{scheme, host};
}

bool matches(const QString& text, const QString& scheme, const QString& host) {
  const auto parts = schemeAndHost(text);
  return parts && parts->first == scheme && parts->second == host;
}

}  // namespace veldin::ReceivedLink
