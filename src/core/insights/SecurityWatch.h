#pragma once
// The security-watch agent's findings: Kestrom runs as an Orvo task and leaves JSON files in its
// own folder. They are read here (never written) and turned into alerts: one per host, package
// and version, the most pressing first, with the date each was first seen and its
// acknowledgement note.
#include "core/base/Json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace veldin {

struct KestromFinding {
  QString key;
  QString where;
  QString host;
  QString scope;
  QString kind;
  QString name;
  QString version;
  QString id;
  QString severity;
  QString fixed;
  QString url;
  QString title;
  std::optional<QString> extra;
  QStringList cves;
  std::optional<double> score;
  bool kev = false;

  friend bool operator==(const KestromFinding&, const KestromFinding&) = default;
  static KestromFinding decode(const JsonValue& value);

  // "critical" 4, "high" 3, "medium" 2, "low" 1; compared exactly.
  static const QHash<QString, int>& sevRank();
  // This finding's severity rank, 0 for a severity outside the table.
  int rank() const;
  // Known-exploited, or critical.
  bool urgent() const;
  // Whether this finding comes before `other`: known exploitation, then severity, then public
  // scope, then a strictly higher score. False both ways on a tie.
  bool ranksAbove(const KestromFinding& other) const;
};

struct KestromAlert {
  QList<KestromFinding> findings;  // never empty, best-ranked first
  std::optional<QDateTime> firstSeen;
  std::optional<QString> note;

  friend bool operator==(const KestromAlert&, const KestromAlert&) = default;

  const KestromFinding& top() const { return findings.first(); }
  // "host|name|version" of the top finding.
  QString id() const;
  bool kev() const;
  bool urgent() const;
  // Each finding's CVE identifiers (its advisory identifier when it has none), first
  // occurrences only.
  QStringList cves() const;
  // Each finding's place, first occurrences only.
  QStringList places() const;
  // The top finding's name; for an environment version ("envver") the name without
  // "_VERSION", in lower case.
  QString package() const;
  // First seen less than seven days (604800 s) before `now`, or after it.
  bool isNew(const QDateTime& now) const;
};

namespace Kestrom {

// What "targets.json" holds: the lowest severity for which a public finding raises an alert.
struct Targets {
  std::optional<QString> min_severity_public;

  friend bool operator==(const Targets&, const Targets&) = default;
  static Targets decode(const JsonValue& value);
};

// "~/Documents/SItes/veille", with "SItes" spelled as this machine spells it. Fixed: neither the
// environment nor a setting moves it. A plain path without a trailing slash.
QString folder();

// Reads the four files of the folder's "state" and builds the alerts; nothing when
// "findings.json" cannot be read or decoded. The other files fall back to empty tables and
// the threshold "high". Seen times are wall-clock times of `zone`. Blocks on the file system.
std::optional<QList<KestromAlert>> alerts(const QString& folder,
                                          const QTimeZone& zone = QTimeZone::systemTimeZone());

// Keeps the findings worth an alert, groups them by host, name and version, dates and
// acknowledges each group and orders the alerts. Pure.
QList<KestromAlert> alerts(const QList<KestromFinding>& findings,
                           const QMap<QString, QString>& seen, const QMap<QString, QString>& acks,
                           const QString& minSeverityPublic,
                           const QTimeZone& zone = QTimeZone::systemTimeZone());

// The note of the first pattern (fnmatch rules, no flags) that matches the finding's
// acknowledgement key "host|name|cve,cve" (its advisory identifier when it has no CVE).
std::optional<QString> ack(const KestromFinding& finding, const QMap<QString, QString>& acks);

// The sentence shown when the findings cannot be read.
QString problem();

// A first-seen text "yyyy-MM-dd'T'HH:mm:ss", a wall-clock time of `zone`, as an instant in UTC.
std::optional<QDateTime> seenDate(const QString& text, const QTimeZone& zone);

// Whether `key` matches the whole `pattern` under the fnmatch rules with no flags: "*" any run
// (also of "/", "|" and ","), "?" one character, bracket expressions, backslash escapes, case
// compared.
bool globMatches(const QString& pattern, const QString& key);

}  // namespace Kestrom

}  // namespace veldin
