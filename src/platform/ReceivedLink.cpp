#include "platform/ReceivedLink.h"

#include <QRegularExpression>
#include <QUrl>

namespace veldin::ReceivedLink {

std::optional<QString> scheme(const QString& text) {
  const qsizetype colon = text.indexOf(':');
  if (colon <= 0) return std::nullopt;
  const QString scheme = text.left(colon);
  for (qsizetype i = 0; i < scheme.size(); ++i) {
    const QChar c = scheme[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) return std::nullopt;
  }
  return scheme;
}

std::optional<std::pair<QString, QString>> schemeAndHost(const QString& text) {
  const auto scheme = ReceivedLink::scheme(text);
  if (!scheme) return std::nullopt;
  const qsizetype colon = scheme->size();
  if (text.mid(colon + 1, 2) != QLatin1String("//")) return std::nullopt;
  QString authority = text.mid(colon + 3);
  const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
  if (end >= 0) authority.truncate(end);
  authority = authority.mid(authority.lastIndexOf('@') + 1);
  QString host = authority;
  if (host.startsWith('[')) {
    host = host.left(host.indexOf(']') + 1);
  } else if (const qsizetype port = host.indexOf(':'); port >= 0) {
    host.truncate(port);
  }
  if (host.isEmpty()) return std::nullopt;
  return std::pair{*scheme, host};
}

bool matches(const QString& text, const QString& scheme, const QString& host) {
  const auto parts = schemeAndHost(text);
  return parts && parts->first == scheme && parts->second == host;
}

QueryItems queryItems(const QString& text) {
  QueryItems items;
  const QUrl url(text);
  if (!url.isValid() || !url.hasQuery()) return items;
  for (const QString& part : url.query(QUrl::FullyEncoded).split('&')) {
    const qsizetype eq = part.indexOf('=');
    const auto decoded = [](const QString& s) { return QUrl::fromPercentEncoding(s.toLatin1()); };
    if (eq < 0)
      items.append({decoded(part), std::nullopt});
    else
      items.append({decoded(part.left(eq)), decoded(part.mid(eq + 1))});
  }
  return items;
}

std::optional<QString> firstValue(const QueryItems& items, const QString& name) {
  for (const auto& [n, v] : items)
    if (n == name) return v;
  return std::nullopt;
}

}  // namespace veldin::ReceivedLink
