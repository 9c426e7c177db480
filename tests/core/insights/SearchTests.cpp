/*
 * Checks the global search in its two stages: an index turns six kinds of records into uniform
 * hits, then a query is matched against those hits and the results are ranked. Small builders fill
 * only the fields the index needs. Each hit carries a folded search key and an identifier made of
 * its kind and record id, which the ranking checks compare instead of whole hits. The time zone is
 * passed in, so expected times do not depend on the machine.
 */
#include "core/insights/Search.h"

#include "core/hub/Bugs.h"
#include "core/insights/Timeline.h"
#include "core/orvo/Models.h"
#include "core/reports/Roadmap.h"

#include <gtest/gtest.h>

namespace veldin {
// Lives in the namespace of SearchHit because gtest finds it by argument-dependent lookup. A
// failed comparison then prints readable hits.
void PrintTo(const SearchHit& hit, std::ostream* out) {
  *out << hit.uid().toStdString() << " | " << hit.title.toStdString() << " | "
       << hit.detail.toStdString();
}
}  // namespace veldin

using namespace veldin;
using Kind = SearchHit::Kind;

namespace {

const QTimeZone paris("Europe/Paris");

// The text must carry its own offset, such as the final Z; without one it would be read in the
// machine's local zone.
QDateTime utc(const char* text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }

Project project(QString id, QString name, std::optional<QString> family = std::nullopt,
                std::optional<QString> hub = std::nullopt) {
  Project p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.familyName = std::move(family);
  p.hubProduct = std::move(hub);
  return p;
}

// The default status is the one shown as "Nouveau" in the index.
Bug bug(QString id, QString title, QString product, QString status = "new") {
  Bug b;
  b.id = std::move(id);
  b.title = std::move(title);
  b.project = std::move(product);
  b.status = std::move(status);
  return b;
}

Run run(QString id, std::optional<QString> projectID, QString status, const char* started) {
  Run r;
  r.runID = std::move(id);
  r.projectID = std::move(projectID);
  r.status = std::move(status);
  r.startedAt = utc(started);
  return r;
}

ScheduledTask task(QString id, QString name, QString description,
                   std::optional<QString> projectID = std::nullopt) {
  ScheduledTask t;
  t.id = std::move(id);
  t.name = std::move(name);
  t.description = std::move(description);
  t.projectID = std::move(projectID);
  return t;
}

RoadmapCard card(QString id, QString title, QString tool, QString cycle) {
  RoadmapCard c;
  c.id = std::move(id);
  c.title = std::move(title);
  c.tool = std::move(tool);
  c.cycle = std::move(cycle);
  return c;
}

// Keeps the order of the hits, so comparing the result also checks the ranking.
QStringList uids(const QList<SearchHit>& hits) {
  QStringList out;
  for (const auto& hit : hits) out.append(hit.uid());
  return out;
}

}  // namespace

TEST(SearchHit, KindsAndTheirTexts) {
  EXPECT_EQ(SearchHit::allCases(), (QList<Kind>{Kind::project, Kind::bug, Kind::run,
                                                Kind::automation, Kind::release, Kind::card}));
  // These words are the first part of each uid, and reading them back is exact: "projet" with a
  // small p gives nothing.
  const char* raws[] = {"Projet", "Bug", "Run", "Automatisme", "Release", "Carte"};
  const char* icons[] = {"square.stack.3d.up", "ant", "play.circle", "clock.arrow.2.circlepath",
                         "shippingbox", "map"};
  for (int i = 0; i < 6; ++i) {
    const Kind kind = SearchHit::allCases()[i];
    EXPECT_EQ(rawValue(kind), raws[i]);
    EXPECT_EQ(fromRaw<Kind>(raws[i]), kind);
    EXPECT_EQ(SearchHit::icon(kind), icons[i]);
  }
  EXPECT_EQ(fromRaw<Kind>("projet"), std::nullopt);
  const SearchHit hit(Kind::bug, "42", "Écran Noir", "Wesk · Nouveau");
  // The key joins title, detail and id with spaces, in lower case and without accents. That is why
  // a status label or an identifier can be searched.
  EXPECT_EQ(hit.key, "ecran noir wesk · nouveau 42");
  EXPECT_EQ(hit.uid(), "Bug/42");
}

TEST(Search, IndexOfEveryKind) {
  // The second p1 is a duplicate: the first one stays, so the name "Autre nom" must not appear.
  const QList<Project> projects = {project("p1", "Wesk", "Outils", "wesk"),
                                   project("p1", "Autre nom"), project("p2", "Zarni", ""),
                                   project("p3", "Nu")};
  const QList<Bug> bugs = {bug("7", "Plante", "wesk"), bug("8", "Sans produit", ""),
                           bug("7", "Doublon", "x")};
  // Written as veldin::Run because inside a test body plain Run finds a method of gtest's Test
  // class. The run r1 comes twice, and the newer one, of 4 January, must win although it is listed
  // later.
  const QList<veldin::Run> runs = {run("r1", "p1", "success", "2025-01-02T08:00:00Z"),
                           run("r2", std::nullopt, "failure", "2025-01-03T08:00:00Z"),
                           run("r1", "p1", "failure", "2025-01-04T08:00:00Z"),
                           run("r3", "ghost", "running", "2025-01-01T08:00:00Z")};
  // The first task shows the name of its project. The second points to an unknown project and
  // falls back to its description.
  const QList<ScheduledTask> tasks = {task("t1", "Veille", "Décrit", "p2"),
                                      task("t2", "Nuit", "Sauvegarde", "ghost")};
  const QList<TimelineRelease> releases = {{"wesk", "Wesk", "2.4", utc("2025-01-05T10:00:00Z"), {}},
                                           {"wesk", "Wesk", "2.4", std::nullopt, {}},
                                           {"zarni", "Zarni", "1.0", std::nullopt, {}}};
  // Lower-case "cycle" is taken out wherever it occurs and the rest follows "cycle ". So "cycle 3"
  // leaves " 3" and gives two spaces, and "recycled" leaves "red", while the capitalised "Cycle"
  // stays.
  const QList<RoadmapCard> cards = {card("c1", "Export", "wesk", "cycle 3"),
                                    card("c2", "Tri", "zarni", "2025-Q1"),
                                    card("c3", "Vue", "pesk", "Cycle 4 recycled")};
  const auto hits = Search::index(projects, bugs, runs, tasks, releases, cards, paris);
  // Kinds follow a fixed order, with runs from newest to oldest among themselves. Times are shown
  // in Paris: 08:00 UTC in January reads 09:00. A release without a date has an empty detail.
  const QList<SearchHit> expected = {
      {Kind::project, "p1", "Wesk", "Outils · wesk"},
      {Kind::project, "p2", "Zarni", ""},
      {Kind::project, "p3", "Nu", ""},
      {Kind::bug, "7", "Plante", "wesk · Nouveau"},
      {Kind::bug, "8", "Sans produit", "Nouveau"},
      {Kind::run, "r1", "Wesk · Échec", "4 janv. 2025 à 09:00"},
      {Kind::run, "r2", "Sans projet · Échec", "3 janv. 2025 à 09:00"},
      {Kind::run, "r3", "Sans projet · En cours", "1 janv. 2025 à 09:00"},
      {Kind::automation, "t1", "Veille", "Zarni"},
      {Kind::automation, "t2", "Nuit", "Sauvegarde"},
      {Kind::release, "wesk/2.4", "Wesk 2.4", "5 janv. 2025 à 11:00"},
      {Kind::release, "zarni/1.0", "Zarni 1.0", ""},
      {Kind::card, "c1", "Export", "wesk · cycle  3"},
      {Kind::card, "c2", "Tri", "zarni · cycle 2025-Q1"},
      {Kind::card, "c3", "Vue", "pesk · cycle Cycle 4 red"},
  };
  EXPECT_EQ(hits, expected);
  // Without projects every run is "Sans projet".
  EXPECT_EQ(Search::index({}, {}, QList<veldin::Run>{runs[0]}, {}, {}, {}, paris)[0].title, "Sans projet · Fait");
}

TEST(Search, FindRanksTitleMatchesFirst) {
  const QList<SearchHit> hits = {
      {Kind::project, "p1", "Export rapide", "Outils · wesk"},
      {Kind::bug, "7", "Le PDF d’export", "wesk · Nouveau"},
      {Kind::run, "r1", "Zarni · Échec", "4 janv. 2025 à 09:00"},
      {Kind::automation, "t1", "Veille", "export des notes"},
      {Kind::card, "c1", "Écran rapide export", "wesk · cycle 3"},
  };
  const struct {
    const char* query;
    // In ranked order. For "export" the automation comes last because the word is only in its
    // detail. For "rapide export" the card passes the project, whose title has the two words the
    // other way round. A query must find all its words: "wesk nouveau" leaves out the project,
    // which has just the first. A blank query finds nothing, not everything.
    QStringList uids;
  } cases[] = {
      {"export", {"Projet/p1", "Bug/7", "Carte/c1", "Automatisme/t1"}},
      {"EXPORT", {"Projet/p1", "Bug/7", "Carte/c1", "Automatisme/t1"}},
      {"  éxpört\t", {"Projet/p1", "Bug/7", "Carte/c1", "Automatisme/t1"}},
      {"rapide export", {"Carte/c1", "Projet/p1"}},  // one run only in the card's title
      {"export  rapide", {"Projet/p1", "Carte/c1"}},
      {"ecran", {"Carte/c1"}},
      {"echec", {"Run/r1"}},      // a status label
      {"janv", {"Run/r1"}},       // a month of the start
      {"outils", {"Projet/p1"}},  // a family name
      {"r1", {"Run/r1"}},         // an identifier
      {"wesk nouveau", {"Bug/7"}},
      {"", {}},
      {" \t ", {}},
      {"introuvable", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(uids(Search::find(QString::fromUtf8(c.query), hits, 40)), c.uids) << c.query;
  // A limit of zero gives an empty list; otherwise the limit keeps the head of the ranked list.
  EXPECT_EQ(Search::find("export", hits, 0), QList<SearchHit>{});
  EXPECT_EQ(uids(Search::find("export", hits, 2)), (QStringList{"Projet/p1", "Bug/7"}));
}
