#pragma once
// The weekly report: one Monday-to-Sunday ISO week of the studio (versions published, hub bugs
// opened and fixed, Orvo runs, failures and AI euros per family, human and agent hours, roadmap
// cards done), its week arithmetic and its French Markdown. Pure: no clock, file or network.
#include "core/base/Calendar.h"
#include "core/dashboard/Appcast.h"
#include "core/dashboard/Timing.h"
#include "core/hub/Bugs.h"
#include "core/orvo/Models.h"
#include "core/reports/Roadmap.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace veldin {

// What the weekly screen gathers; every field may stay at its default.
struct WeeklyInput {
  QList<Project> projects{};
  QList<Run> runs{};
  QList<Timing> timings{};
  std::optional<CostReport> costs{};  // the current month's report
  QList<Family> families{};
  QMap<QString, QList<AppcastVersion>> versions{};  // product key (project name) → feed order
  std::optional<QList<Bug>> bugs{};                 // absent: the hub did not answer
  QList<RoadmapCard> cards{};
};

struct WeeklyReport {
  struct Release {
    QString app;
    QStringList versions;
    friend bool operator==(const Release&, const Release&) = default;
  };
  struct FamilyLine {
    QString name;
    int runs = 0;
    int failed = 0;
    double eur = 0;  // the month's euros to date, not only the week's
    friend bool operator==(const FamilyLine&, const FamilyLine&) = default;
  };
  // From Monday 00:00 up to, not including, the next Monday 00:00.
  struct Week {
    QDateTime start;
    QDateTime end;
    friend bool operator==(const Week&, const Week&) = default;
    bool contains(const std::optional<QDateTime>& instant) const {
      return instant && *instant >= start && *instant < end;
    }
  };

  Week week;
  QList<Release> releases{};
  std::optional<int> bugsOpened{};
  std::optional<int> bugsFixed{};
  QList<FamilyLine> families{};
  std::optional<QString> eurMonth{};  // "mars 2025"
  double humanHours = 0;
  double agentHours = 0;
  QList<RoadmapCard> done{};

  friend bool operator==(const WeeklyReport&, const WeeklyReport&) = default;

  // The ISO week (in the calendar's zone) holding `date`, or the one before it.
  static Week weekOf(const QDateTime& date, bool previous, const Calendar& calendar);
  // "2025-W01": the ISO week-numbering year and week of `date`.
  static QString weekID(const QDateTime& date, const Calendar& calendar);
  // On Mondays only, until the report has been opened during the current week.
  static bool isDue(const QDateTime& now, const std::optional<QString>& lastSeen,
                    const Calendar& calendar);
  static WeeklyReport compute(const WeeklyInput& input, const Week& week,
                              const Calendar& calendar);

  // "Rapport de la semaine du 3 au 9 mars 2025".
  QString title(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
  // "12,5 h".
  static QString hours(double value);
  // "1 234,50 €".
  static QString euros(double value);
  // The whole document, ending with a line feed.
  QString markdown(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
};

}  // namespace veldin
