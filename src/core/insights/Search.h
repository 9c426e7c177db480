#pragma once
// The global search: a flat index built from what the screens hold (projects, bugs, runs,
// automations, releases, roadmap cards), and the matching and ranking of a query against it.
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

#include "core/orvo/models/Enums.h"

namespace veldin {

struct Bug;
struct Project;
struct RoadmapCard;
struct Run;
struct ScheduledTask;
struct TimelineRelease;

struct SearchHit {
  enum class Kind { project, bug, run, automation, release, card };

  Kind kind = Kind::project;
  QString id;
  QString title;
  QString detail;
  QString key;  // the fold of "title detail id"

  SearchHit() = default;
  SearchHit(Kind kind, QString id, QString title, QString detail);

  friend bool operator==(const SearchHit&, const SearchHit&) = default;

  // The kind's label, "/" and the identifier: unique within one index.
  QString uid() const;

  // The six kinds in the palette's order.
  static const QList<Kind>& allCases();
  // The name of the kind's icon, bundled as resources/icons/<name>.svg.
  static QString icon(Kind kind);
};

// "Projet", "Bug", "Run", "Automatisme", "Release", "Carte": also the kinds' labels.
QString rawValue(SearchHit::Kind kind);
template <>
std::optional<SearchHit::Kind> fromRaw<SearchHit::Kind>(const QString& text);

namespace Search {

// Case and accents folded, no locale; nothing trimmed.
QString fold(const QString& text);

// The hits, kind after kind; runs newest first. The first item with a given identifier wins
// within its kind. Dates are written in French in `zone`.
QList<SearchHit> index(const QList<Project>& projects, const QList<Bug>& bugs,
                       const QList<Run>& runs, const QList<ScheduledTask>& tasks,
                       const QList<TimelineRelease>& releases, const QList<RoadmapCard>& cards,
                       const QTimeZone& zone = QTimeZone::systemTimeZone());

// The hits whose key holds every word of the query, those whose title begins with the whole
// query first, then those whose title holds it, then the rest, in index order within a rank.
QList<SearchHit> find(const QString& query, const QList<SearchHit>& hits, qsizetype limit);

}  // namespace Search

}  // namespace veldin
