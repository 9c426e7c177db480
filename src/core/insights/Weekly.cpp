/*
 * Condenses runs, costs, bugs, timings, roadmap cards and app versions into one week's report and
 * renders it as French Markdown. weekOf gives the half-open range that compute uses to filter its
 * dated input; title and markdown then read the finished report without changing it. Costs are the
 * exception: they cover a month, so the table header names that month beside the week's run
 * counts. Data that could not be obtained stays unset instead of becoming zero, and markdown
 * prints a sentence in its place.
 */
#include "core/insights/Weekly.h"

#include "core/base/Fr.h"
#include "core/base/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace veldin {

namespace {

// These keys share one key space with the family slugs in compute. The label does double duty: it
// is the row's name and also what the final partition tests, so both uses must keep the same
// string.
const QString kSandbox = QStringLiteral("bac-a-sable");
const QString kOthers = QStringLiteral("autres");
const QString kSandboxLabel = QStringLiteral("Bac à sable");

// Overrides the caller's week rules with those of ISO 8601, where a week starts on Monday and week
// 1 has at least four days in the new year. The other settings, such as the time zone, are kept.
Calendar isoWeeks(const Calendar& calendar) {
  Calendar iso = calendar;
  iso.firstWeekday = Qt::Monday;
  iso.minimumDaysInFirstWeek = 4;
  return iso;
}

// Plain string order: Unicode code points of the canonical form.
bool codePointLess(const QString& a, const QString& b) {
  // Comparing QString directly goes by UTF-16 units, which puts characters above U+FFFF before
  // those from U+E000 on; UCS-4 avoids that. Normalising first makes a composed and a decomposed
  // "é" equal.
  const QList<uint> ua = Text::nfc(a).toUcs4(), ub = Text::nfc(b).toUcs4();
  return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// One line of Markdown from text people typed: line breaks become spaces.
QString oneLine(QString text) {
  for (QChar& c : text)
    if (Text::isLineBreak(c)) c = u' ';
  return text;
}

// A table cell: on one line, and a "|" does not end the cell.
QString cell(const QString& text) {
  return oneLine(text).replace(u'|', QStringLiteral("\\|"));
}

}  // namespace

WeeklyReport::Week WeeklyReport::weekOf(const QDateTime& date, bool previous,
                                        const Calendar& calendar) {
  const Calendar iso = isoWeeks(calendar);
  const QDateTime start = iso.startOfWeek(date);
  // One second before Monday 00:00 falls on the Sunday of the week before, so a single recursive
  // call finds that week.
  if (previous) return weekOf(start.addSecs(-1), false, calendar);
  // The end is found by calendar days, not by adding 604800 seconds: a week with a clock change
  // lasts 167 or 169 hours and must still end at midnight.
  return {start, iso.startOfDay(iso.date(start).addDays(7))};
}

QString WeeklyReport::weekID(const QDateTime& date, const Calendar& calendar) {
  // The year is the one the week belongs to, not the date's own: 1 January 2027, a Friday, gives
  // "2026-W53".
  int year = 0;
  const int week = isoWeeks(calendar).weekOfYear(date, &year);
  return QString::asprintf("%04d-W%02d", year, week);
}

bool WeeklyReport::isDue(const QDateTime& now, const std::optional<QString>& lastSeen,
                         const Calendar& calendar) {
  // The report is due on Mondays only, and until that week's identifier has been stored as seen. A
  // Monday that is missed is not caught up on Tuesday.
  if (isoWeeks(calendar).date(now).dayOfWeek() != Qt::Monday) return false;
  return !lastSeen || *lastSeen != weekID(now, calendar);
}

WeeklyReport WeeklyReport::compute(const WeeklyInput& input, const Week& week,
                                   const Calendar& calendar) {
  WeeklyReport report;
  report.week = week;

  for (auto it = input.versions.constBegin(); it != input.versions.constEnd(); ++it) {
    QStringList kept;
    for (const AppcastVersion& v : *it)
      if (week.contains(v.date)) kept.append(v.version);
    if (!kept.isEmpty()) report.releases.append({it.key(), kept});
  }
  Text::sortLikeFileBrowser(report.releases, [](const Release& r) { return r.app; });

  // With no bug list at all, both counts are left untouched, which is different from a list
  // holding no bugs.
  if (input.bugs) {
    QList<Bug> bugs;
    for (const Bug& b : *input.bugs)
      if (!b.isIdea) bugs.append(b);
    if (bugs.isEmpty()) {
      report.bugsOpened = 0;
    } else {
      report.bugsOpened = int(std::count_if(bugs.begin(), bugs.end(),
                                            [&](const Bug& b) { return week.contains(b.created); }));
      // If no bug carries an update date, the number fixed cannot be known and is left unset
      // rather than reported as zero.
      if (std::any_of(bugs.begin(), bugs.end(), [](const Bug& b) { return b.updated.has_value(); }))
        report.bugsFixed = int(std::count_if(bugs.begin(), bugs.end(), [&](const Bug& b) {
          return (b.status == QLatin1String("resolved") || b.status == QLatin1String("closed")) &&
                 week.contains(b.updated);
        }));
    }
  }

  const QSet<QString> sandbox = Products::sandboxIDs(input.projects);
  // Holds pointers into the input, which must outlive this call's use of them. The first project
  // wins when an identifier appears twice, as does the first family for a slug below.
  QHash<QString, const Project*> projects;
  for (const Project& p : input.projects)
    if (!projects.contains(p.id)) projects.insert(p.id, &p);
  QHash<QString, QString> familyNames;
  for (const Family& f : input.families)
    if (!familyNames.contains(f.slug)) familyNames.insert(f.slug, f.name);

  QList<const Run*> runs;
  for (const Run& r : input.runs)
    if (week.contains(r.startedAt)) runs.append(&r);

  QHash<QString, double> euros;
  // Costs go by the family written on the cost entry itself, whereas runs go by their project's
  // family. Sandbox projects are pulled out of their family in both cases.
  if (input.costs)
    for (const ProjectCost& cost : input.costs->projects)
      euros[sandbox.contains(cost.projectID) ? kSandbox : cost.family.value_or(kOthers)] +=
          cost.estEUR;

  const auto runKey = [&](const Run& run) -> QString {
    if (!run.projectID || !projects.contains(*run.projectID)) return kOthers;
    if (sandbox.contains(*run.projectID)) return kSandbox;
    return projects.value(*run.projectID)->family.value_or(kOthers);
  };
  // Keys in the order they are met, so the sort below starts from a fixed order.
  QStringList keys;
  QHash<QString, FamilyLine> lines;
  // The reference points into the hash and may become invalid at the next insertion, so use it
  // before calling this again.
  const auto lineFor = [&](const QString& key) -> FamilyLine& {
    if (!lines.contains(key)) keys.append(key);
    return lines[key];
  };
  for (const Run* run : runs) {
    const QString key = runKey(*run);
    if (key == Family::creation) continue;
    FamilyLine& line = lineFor(key);
    ++line.runs;
    if (isFailureStatus(run->status)) ++line.failed;
  }
  // QHash gives its keys in no fixed order; sorting them makes the rows added next come out the
  // same on each run.
  QStringList euroKeys = euros.keys();
  std::sort(euroKeys.begin(), euroKeys.end());
  // Adds a row for a family that cost money but had no run this week. Zero amounts add none.
  for (const QString& key : euroKeys)
    if (euros.value(key) > 0 && key != Family::creation) lineFor(key);
  for (const QString& key : keys) {
    FamilyLine line = lines.value(key);
    line.eur = euros.value(key, 0);
    line.name = key == kSandbox ? kSandboxLabel
                : key == kOthers ? QStringLiteral("Autres")
                                 : familyNames.value(key, Text::capitalized(key));
    report.families.append(line);
  }
  // Highest cost first, then most runs, then name: 12 € with one run comes before 3 € with nine.
  std::stable_sort(report.families.begin(), report.families.end(),
                   [](const FamilyLine& a, const FamilyLine& b) {
                     if (a.eur != b.eur) return a.eur > b.eur;
                     if (a.runs != b.runs) return a.runs > b.runs;
                     return codePointLess(a.name, b.name);
                   });
  // Moves the sandbox row to the front whatever its cost, and the stable partition keeps the order
  // just established for the others.
  std::stable_partition(report.families.begin(), report.families.end(),
                        [](const FamilyLine& l) { return l.name == kSandboxLabel; });

  if (input.costs) {
    static const QRegularExpression month(QStringLiteral("^[0-9]{4}-[0-9]{2}$"));
    // Noon on the 15th is far from both ends of the month, so no time zone can shift the label:
    // "2026-03" is read as 2026-03-15T12:00:00Z and stays in March.
    if (month.match(input.costs->month).hasMatch())
      if (const auto mid = PeskDate::parse(input.costs->month + QStringLiteral("-15T12:00:00Z")))
        report.eurMonth = Fr::monthYear(*mid, calendar.timeZone);
  }

  qint64 humanMs = 0;
  for (const Timing& t : input.timings)
    if (t.kind == Timing::human && week.contains(t.startedAt)) humanMs += t.ms;
  // Milliseconds are summed as integers and divided once: 5400000 ms gives 1.5 hours.
  report.humanHours = double(humanMs) / 3600000.0;
  qint64 agentMs = 0;
  // Includes runs under the creation family, which the table above leaves out. A run without a
  // duration adds nothing.
  for (const Run* run : runs) agentMs += run->durationMs.value_or(0);
  report.agentHours = double(agentMs) / 3600000.0;

  for (const RoadmapCard& card : input.cards) {
    // The card's update time is the only date tested, so a card without one is skipped even in the
    // done lane.
    if (card.lane != rawValue(Roadmap::Lane::done) || !card.updatedAt) continue;
    if (week.contains(PeskDate::parse(*card.updatedAt))) report.done.append(card);
  }
  std::stable_sort(report.done.begin(), report.done.end(),
                   [](const RoadmapCard& a, const RoadmapCard& b) {
                     const QString pa = Roadmap::productName(a.tool);
                     const QString pb = Roadmap::productName(b.tool);
                     if (pa != pb) return codePointLess(pa, pb);
                     return codePointLess(a.title, b.title);
                   });
  return report;
}

QString WeeklyReport::title(const QTimeZone& zone) const {
  const QDateTime first = week.start.toTimeZone(zone);
  // The end is the next Monday 00:00, so one second less gives the Sunday to show. The week of 5
  // January 2026 reads from "5" to the 11th, with the month written once; a week crossing into
  // another month writes both dates in full.
  const QDateTime last = week.end.addSecs(-1).toTimeZone(zone);
  const bool sameMonth =
      first.date().year() == last.date().year() && first.date().month() == last.date().month();
  const QString from = sameMonth ? QString::number(first.date().day()) : Fr::day(first, zone);
  return QStringLiteral("Rapport de la semaine du ") + from + QStringLiteral(" au ") +
         Fr::day(last, zone);
}

QString WeeklyReport::hours(double value) { return Fr::decimal(value, 1) + QStringLiteral(" h"); }

QString WeeklyReport::euros(double value) { return Fr::euros(value, 2); }

QString WeeklyReport::markdown(const QTimeZone& zone) const {
  QStringList lines = {QStringLiteral("# ") + title(zone), QString(), QStringLiteral("## Sorties")};
  if (releases.isEmpty()) lines << QStringLiteral("Aucune version publiée cette semaine.");
  for (const Release& r : releases)
    lines << QStringLiteral("- ") + oneLine(r.app) + QStringLiteral(" : ") +
                 oneLine(r.versions.join(QStringLiteral(", ")));

  lines << QString() << QStringLiteral("## Bugs (Tessaret)");
  // Tests whether a count exists, not whether it is zero: zero opened bugs still prints as a
  // number.
  if (!bugsOpened) {
    lines << QStringLiteral(
        "Tessaret n’a pas répondu : connecte-toi avec Tessaret, puis rouvre le rapport.");
  } else {
    lines << QStringLiteral("- Ouverts : ") + QString::number(*bugsOpened);
    lines << QStringLiteral("- Corrigés : ") +
                 (bugsFixed ? QString::number(*bugsFixed)
                            : QStringLiteral("Tessaret ne donne pas encore la date du changement"));
  }

  lines << QString() << QStringLiteral("## Orvo");
  if (families.isEmpty()) {
    lines << QStringLiteral("Aucun run cette semaine.");
  } else {
    lines << QStringLiteral("| Famille | Runs | Échecs | € IA") +
                 (eurMonth ? QStringLiteral(" (") + *eurMonth + QStringLiteral(", à ce jour)")
                           : QString()) +
                 QStringLiteral(" |");
    lines << QStringLiteral("|---|---:|---:|---:|");
    // Passing the four texts to a single arg call fills them in one pass, so a "%2" inside a
    // family name is not taken for a placeholder.
    for (const FamilyLine& f : families)
      lines << QStringLiteral("| %1 | %2 | %3 | %4 |")
                   .arg(cell(f.name), QString::number(f.runs), QString::number(f.failed),
                        euros(f.eur));
  }

  lines << QString() << QStringLiteral("## Heures");
  lines << QStringLiteral("- Humains : ") + hours(humanHours);
  lines << QStringLiteral("- Agents : ") + hours(agentHours);

  lines << QString() << QStringLiteral("## Fait sur les feuilles de route");
  if (done.isEmpty()) lines << QStringLiteral("Aucune carte passée à « Fait » cette semaine.");
  for (const RoadmapCard& card : done)
    lines << QStringLiteral("- ") + oneLine(Roadmap::productName(card.tool)) +
                 QStringLiteral(" — ") + oneLine(card.title);
  return lines.join(u'\n') + u'\n';
}

}  // namespace veldin
