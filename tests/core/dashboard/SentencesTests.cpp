/*
 * Fixes the French sentences at the top of the dashboard, and whether it needs attention, for a
 * table of states. Each case changes a fresh Dashboard through its set function, then compares
 * headline(), approvalsLine() and needsAttention(). The three don't follow the same inputs: an
 * escalation shows up only in the approvals line, and ready cards reach the headline without
 * asking for attention.
 */
#include "DashboardFixtures.h"

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// Only the kind matters to these cases, so the other fields hold fixed filler.
Blocker blocker(Blocker::Kind kind) { return Blocker{"x", kind, "t", std::nullopt, Blocker::Today{}}; }

Report report(QString type, std::optional<QString> gravity) {
  Report r;
  r.type = std::move(type);
  r.gravity = std::move(gravity);
  return r;
}

CardState ready() {
  CardState c;
  c.status = CardState::Status::ready;
  return c;
}

}  // namespace

TEST(DashboardSentences, HeadlineApprovalsLineAndAttention) {
  const struct {
    // Names the failing case through SCOPED_TRACE, since one loop runs the whole table.
    const char* name;
    std::function<void(Dashboard&)> set;
    QString headline;
    // No value means that there is no line to show, as opposed to an empty string.
    std::optional<QString> approvals;
    bool attention;
  } cases[] = {
      {"nothing", [](Dashboard&) {}, "Rien ne t’attend aujourd’hui.", std::nullopt, false},
      {"one run", [](Dashboard& d) { d.runsToday.value = 1; },
       "Tout roule : 1 run aujourd’hui, rien ne t’attend.", std::nullopt, false},
      {"runs", [](Dashboard& d) { d.runsToday.value = 4.0; },
       "Tout roule : 4 runs aujourd’hui, rien ne t’attend.", std::nullopt, false},
      {"one approval", [](Dashboard& d) { d.approvalsWaiting = 1; },
       "1 approbation t’attend.", "1 approbation t’attend dans « Approbations ».", true},
      {"approvals and an escalation",
       [](Dashboard& d) {
         d.approvalsWaiting = 2;
         // The escalation joins the approvals line but not the headline, which speaks of two
         // approvals only.
         d.escalationsWaiting = 1;
         d.failed24h.value = 1;
         // The question and "Idee" both count as bugs: the type is matched with its case, and only
         // lower-case "idee" is an idea. That makes 3 bugs, of which only the one with high
         // gravity is severe.
         d.toHandle = {report("bug", "high"), report("question", std::nullopt),
                       report("Idee", "medium")};
       },
       "2 approbations t’attendent, 1 échec à regarder et 3 bugs à traiter (1 grave).",
       "2 approbations et 1 escalade t’attendent dans « Approbations ».", true},
      {"one escalation", [](Dashboard& d) { d.escalationsWaiting = 1; },
       "Rien ne t’attend aujourd’hui.", "1 escalade t’attend dans « Approbations ».", false},
      {"two fragments",
       [](Dashboard& d) {
         d.failed24h.value = 1;
         d.blockers = {blocker(Blocker::Kind::blocked)};
       },
       "1 échec à regarder et 1 projet bloqué.", std::nullopt, true},
      {"quiet blockers",
       [](Dashboard& d) {
         d.runsToday.value = 2;
         // Stalled and approval blockers add no fragment and ask for no attention, so the sentence
         // about today's runs still appears.
         d.blockers = {blocker(Blocker::Kind::stalled), blocker(Blocker::Kind::approval),
                       blocker(Blocker::Kind::stalled)};
       },
       "Tout roule : 2 runs aujourd’hui, rien ne t’attend.", std::nullopt, false},
      {"every fragment",
       [](Dashboard& d) {
         d.approvalsWaiting = 1;
         // The metric is a floating-point value but is written as a whole number, "2 échecs".
         d.failed24h.value = 2.0;
         d.blockers = {blocker(Blocker::Kind::blocked), blocker(Blocker::Kind::blocked),
                       blocker(Blocker::Kind::cron)};
         d.urgentFlaws = 2;
         // The severe count covers bugs alone: both critical bugs are in it, while the critical
         // idea is only counted as an idea. So 3 reports read as 2 bugs (2 severe) and 1 idea.
         d.toHandle = {report("bug", "critical"), report("bug", "critical"),
                       report("idee", "critical")};
         d.cards = {ready(), ready()};
       },
       "1 approbation t’attend, 2 échecs à regarder, 2 projets bloqués, 1 automatisme en échec, "
       "2 failles urgentes (Sécurité), 2 bugs à traiter (2 graves), 1 idée à traiter et "
       "2 cartes prêtes à publier.",
       "1 approbation t’attend dans « Approbations ».", true},
      {"bugs without severe one",
       [](Dashboard& d) { d.toHandle = {report("bug", "medium"), report("bug", std::nullopt)}; },
       "2 bugs à traiter.", std::nullopt, true},
      {"ready cards only", [](Dashboard& d) { d.cards = {ready()}; }, "1 carte prête à publier.",
       std::nullopt, false},
      {"ideas only", [](Dashboard& d) { d.toHandle = {report("idee", "high")}; },
       "1 idée à traiter.", std::nullopt, true},
      {"a flaw", [](Dashboard& d) { d.urgentFlaws = 1; }, "1 faille urgente (Sécurité).",
       std::nullopt, true},
      {"a failing automation", [](Dashboard& d) { d.blockers = {blocker(Blocker::Kind::cron)}; },
       "1 automatisme en échec.", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Dashboard for each case keeps the counts set by one from leaking into the next.
    Dashboard d;
    c.set(d);
    EXPECT_EQ(d.headline(), c.headline);
    EXPECT_EQ(d.approvalsLine(), c.approvals);
    EXPECT_EQ(d.needsAttention(), c.attention);
  }
}
