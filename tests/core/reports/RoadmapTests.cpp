/*
 * Checks the roadmap built from hub bugs: which lane and month a bug falls in, how its card is
 * made, and what is derived from lists of cards. RoadmapCard::fromBug() combines the lane, the
 * month label and the reporter; cards(), cycle() and products() then filter, sort or group. Names
 * are folded by trackerKey() before they are compared, so case, accents and outer spaces do not
 * split a product. Another group of tests matches card titles with changelog sections to find the
 * version that delivered them.
 */
#include "core/reports/Roadmap.h"

#include "support/Collect.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace veldin;
using Roadmap::Lane;
using veldin::test::ids;
using veldin::test::pluck;

namespace {

// Leaves reporter and updated unset, so a test that needs them has to fill them in itself.
Bug bug(const QString& id, const QString& title, const QString& status, bool idea = false,
        const QString& project = QStringLiteral("agenda")) {
  Bug b;
  b.id = id;
  b.title = title;
  b.status = status;
  b.isIdea = idea;
  b.project = project;
  return b;
}

const QDateTime march3 = QDateTime(QDate(2026, 3, 3), QTime(9, 15), Qt::UTC);

}  // namespace

TEST(RoadmapLane, RawValuesLabelsAndOrder) {
  const struct {
    Lane lane;
    const char* raw;
    const char* label;
  } cases[] = {
      {Lane::now, "now", "Maintenant"},
      {Lane::next, "next", "Ensuite"},
      {Lane::later, "later", "Plus tard"},
      {Lane::done, "done", "Livré"},
  };
  // Stops the test if a lane is added without a row here, before the loop indexes both lists
  // together.
  ASSERT_EQ(Roadmap::allLanes.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Roadmap::allLanes[i], cases[i].lane);
    EXPECT_EQ(rawValue(cases[i].lane), QString::fromUtf8(cases[i].raw));
    EXPECT_EQ(Roadmap::label(cases[i].lane), QString::fromUtf8(cases[i].label));
    EXPECT_EQ(fromRaw<Lane>(QString::fromUtf8(cases[i].raw)), cases[i].lane);
  }
  // Raw values match exactly: no other case, no outer space, and no French label.
  for (const char* other : {"Now", "", "maintenant", " now"})
    EXPECT_EQ(fromRaw<Lane>(QString::fromUtf8(other)), std::nullopt) << other;
}

TEST(RoadmapLane, HubStatusesAndTheMovesThatDoNotLast) {
  const struct {
    const char* status;
    bool idea;
    Lane lane;
  } cases[] = {
      {"in_progress", false, Lane::now}, {"in_progress", true, Lane::now},
      {"resolved", false, Lane::done},   {"closed", true, Lane::done},
      {"new", false, Lane::next},        {"new", true, Lane::later},
      {"whatever", false, Lane::next},   {"Resolved", true, Lane::later},
  };
  // A status that is not recognised, "Resolved" with its capital included, is treated like "new":
  // next for a bug, later for an idea.
  for (const auto& c : cases)
    EXPECT_EQ(Roadmap::lane(bug("1", "t", c.status, c.idea)), c.lane) << c.status << c.idea;

  EXPECT_EQ(Roadmap::status(Lane::now), QStringLiteral("in_progress"));
  EXPECT_EQ(Roadmap::status(Lane::next), QStringLiteral("new"));
  EXPECT_EQ(Roadmap::status(Lane::later), QStringLiteral("new"));
  EXPECT_EQ(Roadmap::status(Lane::done), QStringLiteral("resolved"));

  // The hub has no status for a bug "later" nor for an idea "next": such a move comes back in
  // the old lane at the next load, and the caller can tell before it reports a success.
  const auto bugCard = RoadmapCard::fromBug(bug("1", "t", "new"), "agenda");
  const auto ideaCard = RoadmapCard::fromBug(bug("2", "t", "new", true), "agenda");
  // The rows hold references, so both cards must stay alive while the loop runs.
  const struct {
    const RoadmapCard& card;
    Lane target;
    bool lasts;
  } moves[] = {
      {bugCard, Lane::now, true},    {bugCard, Lane::next, true},  {bugCard, Lane::later, false},
      {bugCard, Lane::done, true},   {ideaCard, Lane::now, true},  {ideaCard, Lane::next, false},
      {ideaCard, Lane::later, true}, {ideaCard, Lane::done, true},
  };
  for (const auto& m : moves) {
    EXPECT_EQ(Roadmap::moveLasts(m.card, m.target), m.lasts) << m.card.id.toStdString() << rawValue(m.target).toStdString();
    // What it says is what the next board shows.
    EXPECT_EQ(Roadmap::lane(bug("x", "t", Roadmap::status(m.target), m.card.isIdea())) == m.target,
              m.lasts);
  }
}

TEST(RoadmapMonth, LabelsAndOrders) {
  const struct {
    const char* title;
    const char* label;  // nullptr: no month label
    int order;
  } cases[] = {
      {"mars 26 · Export PDF", "mars 26", 202603},
      {"Mars 26 · x", "Mars 26", 202603},
      {"Juil. 26 · Agenda partagé", "Juil. 26", 202607},
      {"janv 26 · x", "janv 26", 202601},
      {"févr. 27 · x", "févr. 27", 202702},
      {"août 25 · x", "août 25", 202508},
      {"déc. 25 · x", "déc. 25", 202512},
      {"DÉC 25 · x", "DÉC 25", 202512},
      {"mars 26 - x", nullptr, 0},
      {"mars 2026 · x", nullptr, 0},
      {"mars 26 ·x", nullptr, 0},
      {"fev 26 · x", nullptr, 0},
      {"fevr 26 · x", nullptr, 0},
      {"juillet 26 · x", nullptr, 0},
      {"Dec 26 · x", nullptr, 0},
      {"mars. 26 · ", "mars. 26", 202603},
      {" mars 26 · x", nullptr, 0},
      {"mars 26 · ", "mars 26", 202603},
      {"Export PDF", nullptr, 0},
  };
  // The order is the full year times 100 plus the month: "mars 26" gives 2026 * 100 + 3 = 202603.
  // A month needs its French short form with accents, a two-digit year and " · " with both spaces,
  // all at the start of the title. Case is free and a dot is allowed, even after "mars", and the
  // label keeps both as written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto month = Roadmap::month(QString::fromUtf8(c.title));
    if (!c.label) {
      EXPECT_EQ(month, std::nullopt);
      continue;
    }
    ASSERT_TRUE(month);
    EXPECT_EQ(month->label, QString::fromUtf8(c.label));
    EXPECT_EQ(month->order, c.order);
  }
}

TEST(RoadmapCard, FromAHubBug) {
  Bug b = bug("812", "mars 26 · Export PDF", "new");
  b.reporter = QStringLiteral("Didozov");
  // 10:15:00.500 at one hour ahead of UTC must come out as 09:15:00Z: the time is converted and
  // the milliseconds are dropped.
  b.updated = QDateTime(QDate(2026, 3, 3), QTime(10, 15, 0, 500), QTimeZone(3600));
  // The tool is stored as the caller gave it, trailing space included. Folding happens only when
  // names are compared.
  const auto card = RoadmapCard::fromBug(b, "Agenda ");
  EXPECT_EQ(card, (RoadmapCard{"qim:bug/812", "mars 26 · Export PDF", "Agenda ", "next", "mars 26",
                               QStringLiteral("Bug · signalé par Didozov"), std::nullopt,
                               QStringLiteral("2026-03-03T09:15:00Z")}));
  EXPECT_EQ(card.monthOrder(), 2026 * 100 + 3);
  EXPECT_FALSE(card.isIdea());

  b.isIdea = true;
  b.reporter.reset();
  b.updated.reset();
  b.title = QStringLiteral("Export PDF");
  const auto idea = RoadmapCard::fromBug(b, "agenda");
  EXPECT_EQ(idea.lane, QStringLiteral("later"));
  // A title without a month falls back to the cycle "tessaret", and the card then has no month
  // order.
  EXPECT_EQ(idea.cycle, QStringLiteral("tessaret"));
  EXPECT_EQ(idea.why, QStringLiteral("Idée"));
  EXPECT_EQ(idea.updatedAt, std::nullopt);
  EXPECT_EQ(idea.monthOrder(), std::nullopt);
  EXPECT_TRUE(idea.isIdea());
}

TEST(RoadmapCard, LaneKeyAuthorAndChangedLabel) {
  const auto paris = QTimeZone("Europe/Paris");
  const struct {
    std::optional<QString> lane;
    // A missing lane and one that is not recognised both count as now, so no card is left without
    // a lane.
    Lane key;
  } lanes[] = {{std::nullopt, Lane::now}, {"later", Lane::later}, {"Later", Lane::now}, {"", Lane::now}};
  for (const auto& l : lanes) EXPECT_EQ(RoadmapCard{.lane = l.lane}.laneKey(), l.key);

  const struct {
    std::optional<QString> by;
    std::optional<QString> at;
    const char* label;
  } labels[] = {
      {"veldin", "2026-03-03T09:15:00Z", "Modifiée par Veldin le 3 mars 2026"},
      {"veldin", "2026-03-31T22:30:00Z", "Modifiée par Veldin le 1 avr. 2026"},
      {"Veldin", "2026-03-03T09:15:00Z", "Modifiée par le lead le 3 mars 2026"},
      {std::nullopt, "hier", "Modifiée par le lead"},
      {"veldin", "2026-03-03T09:15:00.250Z", "Modifiée par Veldin"},
      {"veldin", std::nullopt, "Modifiée par Veldin"},
      {"lead", "2026-03-03 09:15:00", "Modifiée par le lead"},
  };
  for (const auto& l : labels) {
    const RoadmapCard card{.updatedBy = l.by, .updatedAt = l.at};
    EXPECT_EQ(card.byVeldin(), l.by == QStringLiteral("veldin"));
    EXPECT_EQ(card.changedLabel(paris), QString::fromUtf8(l.label));
  }
}

TEST(RoadmapCard, CycleNumber) {
  const struct {
    const char* cycle;
    qint64 number;
  } cases[] = {
      {"12", 12},          {"cycle 3", 3},        {"2026-03", 202603}, {"tessaret", 0},
      {"", 0},             {"½", 0},              {"3½", 0},           {"٣", 0},
      {"99999999999999999999", 0},                {"9223372036854775807", 9223372036854775807},
      {"-4", 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoadmapCard{.cycle = QString::fromUtf8(c.cycle)}.cycleNumber(), c.number) << c.cycle;
}

TEST(Roadmap, TrackerKeyAndCardsOfAProduct) {
  EXPECT_EQ(Roadmap::trackerKey(QStringLiteral(" AGÉNDA\t")), QStringLiteral("agenda"));
  // The hub's own product is tracked under its host name, so its key is the host and not the
  // folded name.
  EXPECT_EQ(Roadmap::trackerKey(QStringLiteral("Tessaret")), TessaretAPI::base().host());
  ASSERT_FALSE(TessaretAPI::base().host().isEmpty());

  const QString host = TessaretAPI::base().host();
  const QList<Bug> bugs{
      bug("1", "Vue semaine", "new"),
      bug("2", "janv 26 · Rappels", "new", false, "Agénda"),
      bug("3", "déc. 25 · Export", "resolved"),
      bug("4", "janv 26 · Partage", "in_progress"),
      bug("5", "mars 26 · Sync", "new", false, "ulmara"),
      bug("6", "Impression", "new", true),
      bug("7", "mars 26 · Connexion", "new", false, host.toUpper()),
  };
  const auto agenda = Roadmap::cards(bugs, "agenda ");
  // Dated cards come first, by month: December 25, then January 26. Bugs 2 and 4 share a month and
  // keep the order of the list, and the undated 1 and 6 close it. A resolved bug is kept here.
  EXPECT_EQ(ids(agenda), (QStringList{"qim:bug/3", "qim:bug/2", "qim:bug/4", "qim:bug/1", "qim:bug/6"}));
  for (const auto& c : agenda) EXPECT_EQ(c.tool, QStringLiteral("agenda "));
  EXPECT_EQ(ids(Roadmap::cards(bugs, "TESSARET")), QStringList{"qim:bug/7"});
  EXPECT_TRUE(Roadmap::cards(bugs, "zorg").isEmpty());
}

TEST(Roadmap, CurrentCycleIsTheEarliestMonthWithOpenWork) {
  const QString host = TessaretAPI::base().host();
  const QList<Bug> bugs{
      bug("1", "mars 26 · Sync", "new", false, "ulmara"),
      bug("2", "déc. 25 · Export", "closed"),
      bug("3", "janv 26 · Rappels", "new"),
      bug("4", "Sans date", "new"),
      bug("5", "janv 26 · Connexion", "in_progress", false, host),
      bug("6", "janv 26 · Fermé", "resolved"),
  };
  // December 25 has only closed work, so January 26 is the current month, taken across all
  // products. Bug 6 belongs to it but is resolved and left out; bug 4 is open but has no date.
  const auto cycle = Roadmap::cycle(bugs);
  EXPECT_EQ(ids(cycle), (QStringList{"qim:bug/3", "qim:bug/5"}));
  ASSERT_EQ(cycle.size(), 2);
  EXPECT_EQ(cycle[0].tool, QStringLiteral("agenda"));
  // A bug filed under the host name gets the product name back as its tool.
  EXPECT_EQ(cycle[1].tool, QStringLiteral("tessaret"));
  // Without an open bug that has a month there is no current cycle, and the list is empty.
  EXPECT_TRUE(Roadmap::cycle({bug("1", "Sans date", "new"), bug("2", "mars 26 · x", "closed")}).isEmpty());
}

TEST(Roadmap, MovingACard) {
  const QList<RoadmapCard> cards{
      {.id = "a", .title = "A", .tool = "agenda", .lane = "next", .cycle = "mars 26"},
      {.id = "b", .title = "B", .tool = "agenda", .cycle = "mars 26", .updatedBy = "lead",
       .updatedAt = "2026-01-01T00:00:00Z"},
  };
  // The change is made on a copy: cards stays as it was and serves again for each move below.
  auto moved = Roadmap::moved(cards, "a", Lane::done, march3);
  auto expected = cards;
  expected[0].lane = QStringLiteral("done");
  expected[0].updatedBy = QStringLiteral("veldin");
  expected[0].updatedAt = QStringLiteral("2026-03-03T09:15:00Z");
  EXPECT_EQ(moved, expected);

  // Already there (a card without a lane is in "now"), or no such card: nothing changes.
  EXPECT_EQ(Roadmap::moved(cards, "a", Lane::next, march3), cards);
  // Card b keeps the lead's name and date: a move that changes nothing must not mark the card as
  // changed by Veldin.
  EXPECT_EQ(Roadmap::moved(cards, "b", Lane::now, march3), cards);
  EXPECT_EQ(Roadmap::moved(cards, "zz", Lane::done, march3), cards);
  // The same instant given in Paris time is still stored in UTC.
  EXPECT_EQ(Roadmap::moved(cards, "b", Lane::later, march3.toTimeZone(QTimeZone("Europe/Paris")))[1].updatedAt,
            QStringLiteral("2026-03-03T09:15:00Z"));
}

TEST(Roadmap, Mentions) {
  // A mention is a text between « » or what follows " : ", or the whole title when it has no " :
  // ". All are folded to lower case without accents, and ’ becomes a plain apostrophe. Short words
  // such as "PDF" or "Vue" are dropped, since they would match too many changelog lines, and the
  // same mention is listed once.
  const struct {
    const char* title;
    QStringList mentions;
  } cases[] = {
      {"« Export PDF » : partage de l’agenda", {"export pdf", "partage de l'agenda"}},
      {"Agenda : Vue semaine", {"vue semaine"}},
      {"mars 26 · «\u00A0Écran d’accueil\u00A0»", {"ecran d'accueil", "mars 26 · «\u00a0ecran d'accueil\u00a0»"}},
      {"PDF", {}},
      {"« PDF » : Vue", {}},
      {"Vue semaine : « Vue semaine »", {"vue semaine", "« vue semaine »"}},
      {"« Vue semaine » et «vue SEMAINE»", {"vue semaine", "« vue semaine » et «vue semaine»"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Roadmap::mentions(RoadmapCard{.title = QString::fromUtf8(c.title)}), c.mentions) << c.title;
}

TEST(Roadmap, DeliveredByTheOldestPublishedSectionThatNamesTheCard) {
  const RoadmapCard card{.id = "c", .title = "Agenda : Vue semaine"};
  const QString changelog = QStringLiteral(
      "# Journal\n\nVue semaine en préparation\n"
      "## 2.1.0 — pas encore publiée\n- Vue semaine\n"
      "## [2.0.0] - 2026-02-01\n- VUE SEMAINE, enfin\n"
      "## Notes\n- vue semaine encore\n"
      "## 1.9.0\n- La vue semaine arrive\n"
      "## 1.8.0\n- Agenda plus rapide\n");
  // Sections 2.0.0 and 1.9.0 both name the card, and the older one wins. The text before the first
  // version and the unpublished 2.1.0 do not count. Version 1.8.0 has only "Agenda", which is the
  // part before the colon and not a mention.
  EXPECT_EQ(Roadmap::delivered(card, changelog), QStringLiteral("1.9.0"));

  // Titles and changelogs are folded alike, so "Écran d’accueil" finds "ecran d'accueil". A title
  // too short to give a mention is never delivered, even when the changelog holds that very word.
  const struct {
    const char* title;
    const char* changelog;
    std::optional<QString> version;
  } cases[] = {
      // "## Notes" carries no version: its text belongs to the version above it.
      {"Agenda : Vue semaine", "## 2.0.0\n- x\n## Notes\n- Vue Semaine\n", "2.0.0"},
      {"Agenda : Vue semaine", "## 2.0.0\n- Agenda\n", std::nullopt},
      {"Agenda : Vue semaine", "Vue semaine\n## 2.0.0 pas encore publiée\nVue semaine\n", std::nullopt},
      {"PDF", "## 2.0.0\n- PDF\n", std::nullopt},
      {"« Écran d’accueil »", "## 3.1\n- ecran d'accueil revu\n", "3.1"},
      {"Vue semaine", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Roadmap::delivered(RoadmapCard{.title = QString::fromUtf8(c.title)},
                                 QString::fromUtf8(c.changelog)),
              c.version)
        << c.title << " / " << c.changelog;
}

TEST(Roadmap, DeliveriesAskEachChangelogOnceAndSkipDoneCards) {
  const QList<RoadmapCard> cards{
      {.id = "a", .title = "Vue semaine", .tool = "Agenda", .lane = "next"},
      {.id = "b", .title = "Export PDF", .tool = "agenda ", .lane = "now"},
      {.id = "c", .title = "Rappels", .tool = "AGÉNDA", .lane = "done"},
      {.id = "d", .title = "Synchro", .tool = "ulmara"},
      {.id = "e", .title = "Connexion", .tool = "zorg"},
  };
  QStringList asked;
  const auto deliveries = Roadmap::deliveries(cards, [&](const QString& key) -> std::optional<QString> {
    // Records each lookup, so the test can show that "Agenda" and "agenda " lead to a single
    // request for the key "agenda".
    asked.append(key);
    if (key == QLatin1String("agenda")) return QStringLiteral("## 1.2.0\n- Vue semaine\n- Rappels\n");
    if (key == QLatin1String("ulmara")) return QStringLiteral("## 0.3.0\n- Synchro\n");
    return std::nullopt;
  });
  // Card c is named in the changelog but already done, so it is skipped. Card b is not named, and
  // card e has no changelog; neither gets an entry.
  EXPECT_EQ(deliveries, (QMap<QString, QString>{{"a", "1.2.0"}, {"d", "0.3.0"}}));
  EXPECT_EQ(asked, (QStringList{"agenda", "ulmara", "zorg"}));
}

TEST(Roadmap, ProductsAndTheirNames) {
  const struct {
    const char* product;
    const char* name;
  } names[] = {{"pesk", "Orvo"},   {" Orvo ", "Orvo"},   {"zorg", "Zorg"},      {"", ""},
               {"Ulmara", "Ulmara"}, {"RESKEL", "Extension Chrome"}, {"tessaret", "Tessaret"},
               {"élan", "Élan"}, {"e\u0301lan", "E\u0301lan"}};
  // Two products have a fixed name of their own; the others just get a capital first letter. The
  // last pair shows that an accent stored as a separate character stays separate.
  for (const auto& n : names)
    EXPECT_EQ(Roadmap::productName(QString::fromUtf8(n.product)), QString::fromUtf8(n.name)) << n.product;

  const QList<RoadmapCard> cards{
      {.id = "1", .tool = "zorg"},  {.id = "2", .tool = "Agenda"}, {.id = "3", .tool = "reskel"},
      {.id = "4", .tool = "agenda "}, {.id = "5", .tool = "app10"}, {.id = "6", .tool = "app9"},
  };
  const auto groups = Roadmap::products(cards);
  // Numbers inside names sort by value, so app9 comes before app10. "Agenda" and "agenda " form
  // one group, which keeps the first spelling.
  EXPECT_EQ(pluck(groups, &Roadmap::ProductCards::tool), (QStringList{"Agenda", "app9", "app10", "reskel", "zorg"}));
  EXPECT_EQ(ids(groups[0].cards), (QStringList{"2", "4"}));
}

TEST(Roadmap, StoredCardsAndTheCurrentCycle) {
  const auto cards = Roadmap::load(R"([{"id":"a","title":"A","tool":"x","cycle":7},
      {"id":"b","title":"B","tool":"x","cycle":"cycle 12"},{"id":"c","title":"C","tool":"y","cycle":"12"}])");
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(cards[0].cycle, QStringLiteral("7"));
  // The current cycle is the one with the highest number. "cycle 12" and "12" both give 12, so
  // their cards belong together, and the card in cycle 7 is left out.
  EXPECT_EQ(ids(Roadmap::current(cards)), (QStringList{"b", "c"}));
  EXPECT_TRUE(Roadmap::current({}).isEmpty());
  // One bad card fails the whole list.
  EXPECT_THROW(Roadmap::load(R"([{"id":"a","title":"A","tool":"x","cycle":7},{"id":"b"}])"), DecodingError);
  // The stored text must be a JSON array; an object is refused, not read as an empty list.
  EXPECT_THROW(Roadmap::load("{}"), DecodingError);
}
