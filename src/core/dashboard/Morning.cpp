/*
 * Condenses the stored dashboard input into the digest of one night. `compute` first fixes the
 * start of the window, then fills four lists of lines from the runs, releases, bugs and approvals,
 * each put in date order, and counts the successful runs. `summary` and `isEmpty` read only those
 * results. The seen mark lives in user defaults, in UTC; `compute` does not fetch it but receives
 * it as an argument, so the caller reads it first with `seen`.
 */
#include "core/dashboard/Morning.h"

#include "core/base/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <string>

namespace veldin {

namespace {

// Seconds since 1970 as the shortest text that reads back as the same value, a whole number
// still written with ".0".
QString secondsText(const QDateTime& date) {
  // 1700000000500 ms gives "1700000000.5" and 1700000000000 ms gives "1700000000.0". The fixed
  // format keeps exponents out of the identifiers built from this text.
  const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0;
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds,
                                       std::chars_format::fixed);
  QString text = QString::fromLatin1(buffer, ec == std::errc() ? end - buffer : 0);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

// A line without a date sorts as if it had the date `undated`; equal dates keep the order of the
// input.
void byDate(QList<Morning::Line>& lines, const QDateTime& undated) {
  std::stable_sort(lines.begin(), lines.end(), [&](const Morning::Line& a, const Morning::Line& b) {
    return a.date.value_or(undated) < b.date.value_or(undated);
  });
}

QString counted(qsizetype n, const char* one, const char* many) {
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

}  // namespace

std::optional<QDateTime> Morning::seen(const Defaults& defaults) {
  const QVariant v = defaults.value(seenKey);
  // No conversion is tried: a date stored as text counts as no mark at all.
  if (v.typeId() != QMetaType::QDateTime) return std::nullopt;
  const QDateTime when = v.toDateTime();
  if (!when.isValid()) return std::nullopt;
  return when.toUTC();
}

void Morning::setSeen(Defaults& defaults, const QDateTime& when) {
  defaults.setValue(seenKey, when.toUTC());
}

QDateTime Morning::evening(const QDateTime& before, const Calendar& calendar) {
  const QTime eight(20, 0);
  QDate day = calendar.date(before);
  // At 08:00 on the 12th, 20:00 that day is still ahead, so the answer is 20:00 on the 11th; at
  // 21:30 on the 12th it is 20:00 on the 12th. Exactly 20:00 gives itself.
  QDateTime at = calendar.instant(day, eight);
  if (at > before) at = calendar.instant(day.addDays(-1), eight);
  return at;
}

Morning Morning::compute(const DashboardInput& input, const std::optional<QDateTime>& seen,
                         const QDateTime& now, const Calendar& calendar) {
  Morning m;
  const QDateTime evening = Morning::evening(now, calendar);
  // At 08:00, a mark set at 22:00 last night wins; one from three days ago gives way to 20:00 last
  // evening.
  m.since = seen && *seen > evening ? *seen : evening;

  // Points into `input.projects`, which must not change while the map is in use. For a repeated
  // identifier the first project stands.
  QHash<QString, const Project*> byID;
  for (const Project& p : input.projects)
    if (!byID.contains(p.id)) byID.insert(p.id, &p);

  // Runs of the window, both ends included.
  for (const Run& r : input.runs) {
    if (r.startedAt < m.since || r.startedAt > now) continue;
    // A run that is neither a success nor a failure, such as one still going, is left out of the
    // digest.
    if (r.status == QLatin1String("success")) {
      ++m.ok;
    } else if (isFailureStatus(r.status)) {
      const Project* p = r.projectID ? byID.value(*r.projectID) : nullptr;
      m.failed.append({QStringLiteral("r:") + r.runID,
                       p ? p->name : QStringLiteral("Sans projet"), r.startedAt, Blocker::Today{}});
    }
  }
  byDate(m.failed, now);

  // A version published once is one line, however many projects name its product.
  QSet<QPair<QString, qint64>> listed;
  for (auto it = input.releases.cbegin(); it != input.releases.cend(); ++it) {
    const Project* p = byID.value(it.key());
    // Without a known product the key is the project's own, so equal dates are merged only within
    // that project.
    const QString product = p && p->hubProduct ? *p->hubProduct : QStringLiteral("project:") + it.key();
    for (const QDateTime& date : it.value()) {
      if (date < m.since || date > now) continue;
      if (listed.contains({product, date.toMSecsSinceEpoch()})) continue;
      listed.insert({product, date.toMSecsSinceEpoch()});
      m.releases.append({QStringLiteral("v:") + it.key() + QLatin1Char(':') + secondsText(date),
                         p ? p->name : it.key(), date, Blocker::Project{it.key()}});
    }
  }
  byDate(m.releases, now);

  // A bug list that was not read leaves the section empty, just as a list with nothing new does.
  if (input.bugs) {
    for (const Bug& bug : *input.bugs)
      if (bug.isOpen() && !bug.isIdea && bug.created && *bug.created >= m.since)
        m.bugs.append({QStringLiteral("b:") + bug.id, bug.title, bug.created, Blocker::Bugs{}});
    byDate(m.bugs, now);
  }

  for (const Approval& a : input.approvals) {
    const auto created = PeskDate::parse(a.createdAt);
    // Compared with the mark, not with `m.since`: an approval still waiting from last week stays
    // listed until the digest is marked seen after it. One whose date does not parse is kept as
    // well.
    if (seen && created && *created <= *seen) continue;
    m.approvals.append({QStringLiteral("a:") + a.id, a.title, created, Blocker::Today{}});
  }
  byDate(m.approvals, now);
  return m;
}

QString Morning::summary() const {
  QStringList parts;
  if (ok >= 1) parts.append(counted(ok, "run réussi", "runs réussis"));
  if (!failed.isEmpty()) parts.append(counted(failed.size(), "échec", "échecs"));
  if (!releases.isEmpty()) parts.append(counted(releases.size(), "sortie", "sorties"));
  if (!bugs.isEmpty()) parts.append(counted(bugs.size(), "nouveau bug", "nouveaux bugs"));
  if (!approvals.isEmpty())
    parts.append(counted(approvals.size(), "approbation t’attend", "approbations t’attendent"));
  if (parts.isEmpty()) return QStringLiteral("Rien de neuf cette nuit.");
  return QStringLiteral("Cette nuit : ") + Text::joinedList(parts) + QLatin1Char('.');
}

bool Morning::isEmpty() const {
  return ok == 0 && failed.isEmpty() && releases.isEmpty() && bugs.isEmpty() && approvals.isEmpty();
}

}  // namespace veldin
