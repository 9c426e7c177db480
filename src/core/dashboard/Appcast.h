#pragma once
// Reading the studio's update feeds: the version and date of each item, and the dates alone.
//
// A feed is read as text with plain substring searches, not as XML: element values stay raw
// (no entity decoded, no CDATA unwrapped), and only the plain element form "<name>" is found.
// The readers are static members of Dashboard (core/dashboard/Dashboard.h); they live here so
// that what reads feeds needs nothing else of the dashboard.
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace veldin {

// One item of an update feed.
struct AppcastVersion {
  QString version{};  // as written in the feed, trimmed; never empty
  std::optional<QDateTime> date{};

  friend bool operator==(const AppcastVersion&, const AppcastVersion&) = default;
};

size_t qHash(const AppcastVersion& version, size_t seed = 0);

struct AppcastReader {
  // The prefix the studio's feeds bind to the update framework's namespace.
  static inline const QString feedNamespace = QStringLiteral("sparkle");

  // The first `limit` usable items, in feed order: each item's version is its short-version
  // element, else its version element, else its title (the first present one, skipped when
  // empty); its date is its "pubDate", absent when missing or not in the feed's date shape.
  static QList<AppcastVersion> appcastVersions(const QString& text, qsizetype limit);
  // One publication date per item, in feed order; items without a readable date give none.
  // The channel's own date is not a release.
  static QList<QDateTime> appcastDates(const QString& text);

  friend bool operator==(const AppcastReader&, const AppcastReader&) = default;
};

}  // namespace veldin
