/*
 * Flattens the screens' data into `SearchHit` items and ranks them against a typed query. `index`
 * builds the list once from all sources, each hit folding its searchable text on construction;
 * `find` then folds the query the same way and scans those keys. The order set by `index` matters,
 * because `find` keeps it among hits of equal rank.
 */
#include "core/insights/Search.h"

#include "core/base/Fr.h"
#include "core/base/Text.h"
#include "core/hub/Bugs.h"
#include "core/insights/Timeline.h"
#include "core/orvo/Models.h"
#include "core/reports/Roadmap.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace veldin {

namespace {

// One table serves both directions, so `rawValue` and `fromRaw` cannot disagree. The labels also
// go into `uid`.
const RawText<SearchHit::Kind> kKinds[] = {
    {SearchHit::Kind::project, "Projet"},   {SearchHit::Kind::bug, "Bug"},
    {SearchHit::Kind::run, "Run"},          {SearchHit::Kind::automation, "Automatisme"},
    {SearchHit::Kind::release, "Release"},  {SearchHit::Kind::card, "Carte"},
};

const QString kDot = QStringLiteral(" · ");

}  // namespace

QString rawValue(SearchHit::Kind kind) { return rawText(kKinds, kind); }

template <>
std::optional<SearchHit::Kind> fromRaw<SearchHit::Kind>(const QString& text) {
  return fromRawText(kKinds, text);
}

SearchHit::SearchHit(Kind kind, QString id, QString title, QString detail)
    : kind(kind), id(std::move(id)), title(std::move(title)), detail(std::move(detail)) {
  // The whole text is folded, so the detail and the identifier match like the title.
  key = Search::fold(this->title + u' ' + this->detail + u' ' + this->id);
}

QString SearchHit::uid() const { return rawValue(kind) + u'/' + id; }

const QList<SearchHit::Kind>& SearchHit::allCases() {
  static const QList<Kind> cases = {Kind::project,    Kind::bug,     Kind::run,
                                    Kind::automation, Kind::release, Kind::card};
  return cases;
}

QString SearchHit::icon(Kind kind) {
  switch (kind) {
    case Kind::project: return QStringLiteral("square.stack.3d.up");
    case Kind::bug: return QStringLiteral("ant");
    case Kind::run: return QStringLiteral("play.circle");
    case Kind::automation: return QStringLiteral("clock.arrow.2.circlepath");
    case Kind::release: return QStringLiteral("shippingbox");
    // Card leaves the switch for the final return, so the function also returns an icon name for a
    // value outside the enum.
    case Kind::card: break;
  }
  return QStringLiteral("map");
}

namespace Search {

QString fold(const QString& text) { return Text::fold(text); }

QList<SearchHit> index(const QList<Project>& projects, const QList<Bug>& bugs,
                       const QList<Run>& runs, const QList<ScheduledTask>& tasks,
                       const QList<TimelineRelease>& releases, const QList<RoadmapCard>& cards,
                       const QTimeZone& zone) {
  QHash<QString, QString> names;
  for (const Project& p : projects)
    if (!names.contains(p.id)) names.insert(p.id, p.name);

  QList<SearchHit> out;
  QSet<QString> taken;
  // The uid includes the kind, so a bug and a run with the same identifier both stay; a repeat
  // within one kind is dropped.
  const auto add = [&](SearchHit hit) {
    const QString uid = hit.uid();
    if (taken.contains(uid)) return;
    taken.insert(uid);
    out.append(std::move(hit));
  };
  // Gives nothing both for an item without a project and for one whose project is not in the list;
  // each caller picks its own fallback.
  const auto projectName = [&](const std::optional<QString>& id) -> std::optional<QString> {
    if (!id) return std::nullopt;
    const auto it = names.constFind(*id);
    if (it == names.constEnd()) return std::nullopt;
    return *it;
  };

  for (const Project& p : projects) {
    QStringList detail;
    if (p.familyName) detail.append(*p.familyName);
    if (p.hubProduct) detail.append(*p.hubProduct);
    add({SearchHit::Kind::project, p.id, p.name, detail.join(kDot)});
  }
  for (const Bug& b : bugs) {
    QStringList detail;
    if (!b.project.isEmpty()) detail.append(b.project);
    detail.append(b.statusLabel());
    add({SearchHit::Kind::bug, b.id, b.title, detail.join(kDot)});
  }
  // Sorted on a copy, and before `add` sees the runs: of two runs with one identifier, the newest
  // is therefore the one kept.
  QList<Run> newestFirst = runs;
  std::stable_sort(newestFirst.begin(), newestFirst.end(),
                   [](const Run& a, const Run& b) { return a.startedAt > b.startedAt; });
  for (const Run& r : newestFirst) {
    const QString title = projectName(r.projectID).value_or(QStringLiteral("Sans projet")) + kDot +
                          statusLabel(r.status);
    add({SearchHit::Kind::run, r.runID, title, Fr::dateTime(r.startedAt, zone)});
  }
  for (const ScheduledTask& t : tasks)
    add({SearchHit::Kind::automation, t.id, t.name,
         projectName(t.projectID).value_or(t.description)});
  for (const TimelineRelease& r : releases)
    add({SearchHit::Kind::release, r.id(), r.app + u' ' + r.version,
         r.date ? Fr::dateTime(*r.date, zone) : QString()});
  for (const RoadmapCard& c : cards) {
    QString cycle = c.cycle;
    // The word is taken out because the detail writes it again: "cycle3" becomes "3", shown as
    // "cycle 3".
    cycle.remove(QStringLiteral("cycle"), Qt::CaseSensitive);
    add({SearchHit::Kind::card, c.id, c.title, c.tool + QStringLiteral(" · cycle ") + cycle});
  }
  return out;
}

QList<SearchHit> find(const QString& query, const QList<SearchHit>& hits, qsizetype limit) {
  // Trimmed after folding because `fold` trims nothing; a leading space would otherwise spoil the
  // title tests below.
  const QString q = Text::trimHorizontal(fold(query));
  const QStringList words = q.split(u' ', Qt::SkipEmptyParts);
  // A blank query gives no hits; without this test `all_of` over no words would accept every hit.
  if (words.isEmpty() || limit <= 0) return {};
  struct Candidate {
    int rank;
    // Points into the caller's list, which outlives this call, so only the hits returned are
    // copied.
    const SearchHit* hit;
  };
  QList<Candidate> candidates;
  for (const SearchHit& hit : hits) {
    // Words may come in any order and match inside longer words, in the title, the detail or the
    // identifier.
    if (!std::all_of(words.begin(), words.end(),
                     [&](const QString& w) { return hit.key.contains(w); }))
      continue;
    const QString title = fold(hit.title);
    // For "bug app", the title "Bug app login" ranks 0, "Old bug app" ranks 1 and "App with a bug"
    // ranks 2. The rank uses the whole query, inner spaces included.
    const int rank = title.startsWith(q) ? 0 : title.contains(q) ? 1 : 2;
    candidates.append({rank, &hit});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
  QList<SearchHit> out;
  // The limit is applied after sorting, so a title match late in the index is not lost to weaker
  // early hits.
  for (qsizetype i = 0; i < candidates.size() && i < limit; ++i) out.append(*candidates[i].hit);
  return out;
}

}  // namespace Search

}  // namespace veldin
