#pragma once
// The family apps, each with its URL scheme and the kinds of reference it owns, and the app links
// that ask an app to show a reference: "<scheme>://open?ref=qim:<kind>/<id>".
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

#include "kit/QimRef.h"
#include "kit/Raw.h"

#include <optional>

namespace qim {

class QimApp {
 public:
  // Declaration order is the order of all().
  enum Case { tobrin, wesk, veldin, ulmara, dorvik, pellory, zarni, brommel };

  constexpr QimApp(Case app) : case_(app) {}

  Case value() const { return case_; }
  // The raw value.
  QString scheme() const;
  // "qimco." + the scheme.
  QString bundleID() const;

  // The one app that owns a kind.
  static QimApp home(QimRef::Kind kind);
  static const QList<QimApp>& all();
  // The app whose scheme is exactly `text` (case counts).
  static std::optional<QimApp> fromRaw(const QString& text);

  friend bool operator==(const QimApp&, const QimApp&) = default;

 private:
  Case case_;
};

QString rawValue(QimApp app);
// The app whose scheme is exactly `text`.
template <>
std::optional<QimApp> fromRaw<QimApp>(const QString& text);

inline size_t qHash(const QimApp& app, size_t seed = 0) { return qHash(rawValue(app), seed); }

namespace QimLink {

// The app link of a reference, in its owner's scheme unless an app is named. Only the family's
// own schemes are ever used; the reference text needs no percent-encoding.
QUrl url(const QimRef& ref, std::optional<QimApp> app = std::nullopt);
// The same link as text.
QString text(const QimRef& ref, std::optional<QimApp> app = std::nullopt);

// The reference a received link carries, read as written: a bare "qim:" reference (parsed
// undecoded), or a family app's "open" link with a "ref" item (its first "ref" item decides).
std::optional<QimRef> ref(const QString& link);

}  // namespace QimLink

}  // namespace qim
