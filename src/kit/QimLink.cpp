/*
 * Ties each family app to its URL scheme and each reference kind to its owning app, and writes and
 * reads app links on that basis. Writing takes the owner's scheme, or a named app's, and appends
 * the reference text; reading checks the scheme against the same list before QimRef::parse judges
 * the "ref" value.
 */
#include "kit/QimLink.h"

#include "platform/ReceivedLink.h"

#include <iterator>

namespace qim {

namespace {

// Indexed by the case's value, so the order must follow the enum; the assertion below notices a
// missing entry but not two swapped ones.
constexpr const char* kSchemes[] = {"tobrin", "wesk",    "veldin", "ulmara",
                                    "dorvik", "pellory", "zarni",  "brommel"};
static_assert(std::size(kSchemes) == QimApp::brommel + 1);

}  // namespace

QString rawValue(QimApp app) { return QString::fromLatin1(kSchemes[app.value()]); }

template <>
std::optional<QimApp> fromRaw<QimApp>(const QString& text) {
  for (const QimApp app : QimApp::all())
    if (rawValue(app) == text) return app;
  return std::nullopt;
}

QString QimApp::scheme() const { return rawValue(*this); }

QString QimApp::bundleID() const { return QStringLiteral("qimco.") + scheme(); }

QimApp QimApp::home(QimRef::Kind kind) {
  using K = QimRef::Kind;
  switch (kind) {
    case K::note:
      return wesk;
    case K::release:
    case K::peskProject:
    case K::bug:
    case K::topic:
    case K::run:
      return veldin;
    case K::brand:
      return ulmara;
    case K::company:
    case K::mission:
    case K::quote:
    case K::invoice:
    case K::lead:
    case K::product:
      return dorvik;
    case K::moodboard:
    case K::presentation:
    case K::pelloryProject:
      return pellory;
    case K::ticket:
    case K::conversation:
    case K::call:
      return zarni;
  }
  // Reached only by a value outside the enumeration, as each kind returns above.
  return veldin;
}

const QList<QimApp>& QimApp::all() {
  static const QList<QimApp> apps{tobrin, wesk, veldin, ulmara, dorvik, pellory, zarni, brommel};
  return apps;
}

std::optional<QimApp> QimApp::fromRaw(const QString& text) { return qim::fromRaw<QimApp>(text); }

namespace QimLink {

QString text(const QimRef& ref, std::optional<QimApp> app) {
  const QimApp target = app.value_or(QimApp::home(ref.kind()));
  return target.scheme() + QStringLiteral("://open?ref=") + ref.text();
}

QUrl url(const QimRef& ref, std::optional<QimApp> app) {
  return QUrl(text(ref, app), QUrl::StrictMode);
}

std::optional<QimRef> ref(const QString& link) {
  const auto scheme = veldin::ReceivedLink::scheme(link);
  if (!scheme) return std::nullopt;
  if (*scheme == QLatin1String("qim")) return QimRef::parse(link);
  // Any family scheme passes, not just the owner's, because text() may have been given another
  // app.
  if (!fromRaw<QimApp>(*scheme)) return std::nullopt;
  if (!veldin::ReceivedLink::matches(link, *scheme, QStringLiteral("open"))) return std::nullopt;
  const auto value = veldin::ReceivedLink::firstValue(veldin::ReceivedLink::queryItems(link),
                                                      QStringLiteral("ref"));
  if (!value) return std::nullopt;
  return QimRef::parse(*value);
}

}  // namespace QimLink

}  // namespace qim
