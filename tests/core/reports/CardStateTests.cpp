/*
 * Pins how a roadmap card finds its project and its mission, and which state and note follow.
 * Small builders fill in just the fields that the rules look at, so neighbouring cases differ by
 * little. The tests follow the lookup: the texts of the states, the project for a card's tool, the
 * mission whose description carries the card's marker, then the states that combine these with
 * release checks and escalations. Input goes in as plain values, so no test depends on another.
 */
#include "core/reports/Roadmap.h"

#include <gtest/gtest.h>

using namespace veldin;
using Status = CardState::Status;

namespace {

// An argument left out, or given as {}, stays an absent optional. That lets a case set the family
// or the source alone without also giving a parent.
Project project(const QString& id, const QString& name, std::optional<QString> hubProduct = {},
                std::optional<QString> parent = {}, std::optional<QString> family = {},
                std::optional<QString> source = {}) {
  Project p;
  p.id = id;
  p.name = name;
  p.hubProduct = std::move(hubProduct);
  p.parentID = std::move(parent);
  p.family = std::move(family);
  p.appSource = std::move(source);
  return p;
}

// Each entry of steps becomes one subtask with nothing but a status. The description matters most
// here, since it is where a card's marker is looked for.
Mission mission(const QString& id, const QString& status, const QString& description,
                const QStringList& steps = {}) {
  Mission m;
  m.id = id;
  m.status = status;
  m.description = description;
  for (const auto& s : steps) m.subtasks.append(Subtask{.status = s});
  return m;
}

// Name and next version are fixed, which is where "Agenda 2.1.0" in the ready note comes from. An
// empty list still gives a release, one with no checks, and that is a different case from having
// no release.
ReleaseInfo release(const QStringList& gates) {
  ReleaseInfo r;
  r.name = QStringLiteral("Agenda");
  r.next = QStringLiteral("2.1.0");
  for (const auto& g : gates) r.gates.append(ReleaseGate{.status = g});
  return r;
}

RoadmapCard card(const QString& id, const QString& tool = QStringLiteral("agenda")) {
  return RoadmapCard{.id = id, .title = "mars 26 · " + id, .tool = tool, .cycle = "mars 26"};
}

// Cuts the result down to the project's id, so that a failed expectation prints a readable text.
std::optional<QString> projectOf(const QString& tool, const QList<Project>& projects) {
  const auto p = Roadmap::project(card("c", tool), projects);
  return p ? std::optional(p->id) : std::nullopt;
}

}  // namespace

TEST(CardStatus, RawValuesAreTheFrenchTexts) {
  const struct {
    Status status;
    const char* text;
  } cases[] = {
      {Status::noProject, "Sans projet Orvo"}, {Status::toCreate, "À créer"},
      {Status::inProgress, "En cours"},        {Status::blocked, "Bloquée"},
      {Status::ready, "Prête à publier"},      {Status::done, "Faite"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rawValue(c.status), QString::fromUtf8(c.text));
    EXPECT_EQ(fromRaw<Status>(QString::fromUtf8(c.text)), c.status);
  }
  // The lookup is exact: "en cours" with a small e is not "En cours".
  EXPECT_EQ(fromRaw<Status>(QStringLiteral("en cours")), std::nullopt);
  EXPECT_EQ(qHash(Status::ready), qHash(QStringLiteral("Prête à publier")));
}

TEST(RoadmapProject, HubProductFirstThenNameAmongTopLevelProjects) {
  const QList<Project> projects{
      project("byName", "Agenda"),
      project("byHub", "Calendrier", "AGENDA "),
  };
  // "byName" comes first in the list and its name fits, yet the hub product of the second project
  // wins.
  EXPECT_EQ(projectOf("agenda", projects), QStringLiteral("byHub"));
  // Case, accents and outer blanks are folded on both sides: " Agénda\t" and "AGENDA " meet as
  // "agenda".
  EXPECT_EQ(projectOf(" Agénda\t", projects), QStringLiteral("byHub"));
  // No hub product reads "calendrier", so the lookup falls back to the project's name.
  EXPECT_EQ(projectOf("calendrier", projects), QStringLiteral("byHub"));
  EXPECT_EQ(projectOf("zorg", projects), std::nullopt);

  // Each of these would match by its hub product, so the parent, family or source alone decides.
  // The family is compared with its case: "creation" is left out, "Creation" is kept.
  const struct {
    Project excluded;
    bool found;
  } cases[] = {
      {project("sub", "x", "agenda", "master"), false},
      {project("creation", "x", "agenda", {}, "creation"), false},
      {project("Creation", "x", "agenda", {}, "Creation"), true},
      {project("rovev", "x", "agenda", {}, {}, "Rovev"), false},
      {project("kovasti", "x", "agenda", {}, {}, "KOVASTI-studio"), false},
      {project("other", "x", "agenda", {}, {}, "veldin"), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(projectOf("agenda", {c.excluded}).has_value(), c.found) << c.excluded.id.toStdString();

  // A tool that folds to nothing names no product, so no project, not the first one without a
  // hub product.
  EXPECT_EQ(projectOf(" ", {project("a", "A", "agenda"), project("b", "B"), project("c", "C")}),
            std::nullopt);
  EXPECT_EQ(projectOf("", {project("b", "", "")}), std::nullopt);
}

TEST(RoadmapMission, TheMarkerCountsOnlyAsAWhole) {
  // The texts come from missionBody itself, so what it writes and what the lookup reads are held
  // together.
  const auto body81 = Roadmap::missionBody(card("qim:bug/81"))["description"];
  const auto body8 = Roadmap::missionBody(card("qim:bug/8"))["description"];
  // "m81" stands before "m8" on purpose: the marker of bug/8 is the beginning of that of bug/81,
  // and a plain substring search would stop at the wrong mission. "hand" shows that a marker after
  // other words, and with no cycle behind it, still counts.
  const QList<Mission> missions{
      mission("m81", "running", body81),
      mission("m8", "running", body8),
      mission("hand", "running", "Suite de roadmap:qim:bug/9"),
  };
  const auto idOf = [&](const QString& cardID) {
    const auto m = Roadmap::mission(card(cardID), missions);
    return m ? m->id : QStringLiteral("-");
  };
  EXPECT_EQ(idOf("qim:bug/8"), QStringLiteral("m8"));
  EXPECT_EQ(idOf("qim:bug/81"), QStringLiteral("m81"));
  EXPECT_EQ(idOf("qim:bug/9"), QStringLiteral("hand"));
  EXPECT_EQ(idOf("qim:bug/1"), QStringLiteral("-"));
  // With just the mission of bug/81 there, card bug/8 has none, rather than the nearest one.
  EXPECT_EQ(Roadmap::mission(card("qim:bug/8"), {missions[0]}), std::nullopt);
  // Case counts.
  EXPECT_EQ(Roadmap::mission(card("QIM:BUG/81"), missions), std::nullopt);
}

TEST(RoadmapStates, EachRuleInTurn) {
  const QList<Project> projects{project("p1", "Agenda", "agenda"), project("p2", "Ulmara", "ulmara")};
  const auto marker = [](const QString& id) { return "roadmap:" + id + " · cycle mars 26"; };

  // The rows also fix which rule goes first. An escalation beats a completed mission with green
  // checks, but without a mission the card stays to be created. A failed step blocks a mission
  // that is itself in progress.
  const struct {
    const char* name;
    RoadmapCard card;
    QList<Mission> missions;  // of p1
    std::optional<QStringList> gates;  // p1's release checks; nothing: no release recipe
    bool escalated;
    Status status;
    // In the "steps" row two of five steps are "completed" and the "done" one is not counted,
    // hence "2/5 tâches". As the status of a mission, though, "done" does finish it. Checks are
    // compared with their case, so "Pass" is not yet green.
    const char* note;
  } cases[] = {
      {"no project", card("a", "Zorg "), {}, {}, false, Status::noProject, "aucun projet « Zorg  »"},
      {"no mission", card("a"), {mission("m", "running", marker("b"))}, {}, false, Status::toCreate, "Agenda"},
      {"escalation, no mission", card("a"), {}, {}, true, Status::toCreate, "Agenda"},
      {"escalation", card("a"), {mission("m", "completed", marker("a"))}, QStringList{"pass"}, true,
       Status::blocked, "escalade sur Agenda"},
      {"blocked", card("a"), {mission("m", "blocked", marker("a"))}, {}, false, Status::blocked, "Bloqué"},
      {"failed", card("a"), {mission("m", "failure", marker("a"))}, {}, false, Status::blocked, "Échec"},
      {"failed step", card("a"), {mission("m", "in_progress", marker("a"), {"completed", "failed"})}, {},
       false, Status::blocked, "En cours"},
      {"done without recipe", card("a"), {mission("m", "done", marker("a"))}, {}, false, Status::done,
       "pas de recette de sortie"},
      {"recipe without checks", card("a"), {mission("m", "completed", marker("a"))}, QStringList{}, false,
       Status::inProgress, "pas encore vérifiée"},
      {"a check not green", card("a"), {mission("m", "completed", marker("a"))},
       QStringList{"pass", "fail", "pass"}, false, Status::inProgress, "vérifications pas toutes vertes"},
      {"a check pending", card("a"), {mission("m", "completed", marker("a"))},
       QStringList{"pass", "Pass", "pass"}, false, Status::inProgress, "vérifications pas toutes vertes"},
      {"all green", card("a"), {mission("m", "completed", marker("a"))}, QStringList{"pass", "pass", "pass"},
       false, Status::ready, "Agenda 2.1.0"},
      {"steps", card("a"),
       {mission("m", "in_progress", marker("a"), {"completed", "completed", "done", "pending", "running"})},
       {}, false, Status::inProgress, "2/5 tâches"},
      {"no steps", card("a"), {mission("m", "running", marker("a"))}, {}, false, Status::inProgress, "En cours"},
      {"unknown status", card("a"), {mission("m", "", marker("a"))}, {}, false, Status::inProgress, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QMap<QString, ReleaseInfo> releases;
    // An empty list is still inserted: a finished mission is then in progress, not yet checked,
    // whereas with no entry at all it is done.
    if (c.gates) releases.insert("p1", release(*c.gates));
    QSet<QString> escalated;
    if (c.escalated) escalated.insert("p1");
    const auto states = Roadmap::states({c.card}, projects, {{"p1", c.missions}}, releases, escalated);
    ASSERT_EQ(states.size(), 1);
    const auto& s = states[0];
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.note, QString::fromUtf8(c.note));
    EXPECT_EQ(s.card, c.card);
    EXPECT_EQ(s.id(), c.card.id);
    EXPECT_EQ(s.projectID, c.status == Status::noProject ? std::nullopt : std::optional<QString>("p1"));
    // A state to be created has a project but no mission, even when the project holds a mission
    // marked for another card.
    const bool hasMission = c.status != Status::noProject && c.status != Status::toCreate;
    EXPECT_EQ(s.missionID, hasMission ? std::optional<QString>("m") : std::nullopt);
  }
}

TEST(RoadmapStates, OnePerCardInTheCardsOrder) {
  const QList<Project> projects{project("p1", "Agenda", "agenda"), project("p2", "Ulmara", "ulmara")};
  const QList<RoadmapCard> cards{card("a"), card("u", "ulmara"), card("b"), card("z", "zorg")};
  // The missions stand in the opposite order to their cards, so following the missions' order
  // would fail. "p2" has no entry at all, which counts as having no missions.
  const QMap<QString, QList<Mission>> missions{
      {"p1", {mission("mb", "done", "roadmap:b · cycle mars 26"), mission("ma", "running", "roadmap:a")}},
  };
  const auto states = Roadmap::states(cards, projects, missions, {}, {});
  ASSERT_EQ(states.size(), 4);
  // Whole states are compared, so a mission or note given to the wrong card shows up too.
  const QList<CardState> expected{
      {cards[0], "p1", "ma", Status::inProgress, "En cours"},
      {cards[1], "p2", std::nullopt, Status::toCreate, "Ulmara"},
      {cards[2], "p1", "mb", Status::done, "pas de recette de sortie"},
      {cards[3], std::nullopt, std::nullopt, Status::noProject, "aucun projet « zorg »"},
  };
  EXPECT_EQ(states, expected);
}
