// The fix loop's pure parts: what an agent's run names, the fixed note, and the ship version.
#include "core/hub/FixLoop.h"

#include <gtest/gtest.h>

using namespace veldin;

// A field that is set wins over the summary even when it is empty: with branch "" the summary's
// `x/y` is ignored and the result stays "". The summary is searched only when the field is absent.
TEST(FixLoopRun, BranchAndCommitFromTheFieldsOrTheAgentsSummary) {
  const struct {
    std::optional<QString> branch;
    std::optional<QString> commit;
    std::optional<QString> summary;
    std::optional<QString> workBranch;
    std::optional<QString> workCommit;
  } cases[] = {
      {"main", "abc1234", "Branche : `fix/login`, commit `deadbeef`", "main", "abc1234"},
      {"", std::nullopt, "branch: `x/y`", "", std::nullopt},
      {std::nullopt, std::nullopt, "Travail poussé sur la Branche : `fix/login`.", "fix/login", std::nullopt},
      {std::nullopt, std::nullopt, "BRANCH`feat/é`", "feat/é", std::nullopt},
      {std::nullopt, std::nullopt, "branch: feature/x-2 est prête", "feature/x-2", std::nullopt},
      {std::nullopt, std::nullopt, "branch main, rien d’autre", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, "sous-branches/x", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, "Commit `3f9a2b1` poussé", std::nullopt, "3f9a2b1"},
      {std::nullopt, std::nullopt, "commit: DEADBEEF01", std::nullopt, "DEADBEEF01"},
      {std::nullopt, std::nullopt, "commit 3f9a2b", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, "commit 3f9a2b1zz", std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  // In a summary the name needs a colon or a backtick after the word, so "branch main" gives
  // nothing. A commit needs at least seven hexadecimal digits that end the word: "3f9a2b1" counts,
  // while "3f9a2b" is too short and "3f9a2b1zz" runs on into other letters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary.value_or("(none)").toStdString());
    RunSummary s;
    s.branch = c.branch;
    s.commit = c.commit;
    s.assistantSummary = c.summary;
    EXPECT_EQ(s.workBranch(), c.workBranch);
    EXPECT_EQ(s.workCommit(), c.workCommit);
  }
}

// The note's closing dot belongs to the match, and a digit may not follow it. "Corrigé dans
// 2.3.1." contains "Corrigé dans 2.3." but the 1 after it makes it another version. Case and
// accents must match exactly.
TEST(FixLoopNote, AReportIsFixedInAWholeVersion) {
  EXPECT_EQ(Report::fixedNote("2.3"), QStringLiteral("Corrigé dans 2.3."));
  const struct {
    const char* comment;
    const char* version;
    bool fixed;
  } cases[] = {
      {"Corrigé dans 2.3.", "2.3", true},
      {"Corrigé dans 2.3.1.", "2.3.1", true},
      {"Corrigé dans 2.3.1.", "2.3", false},
      {"Corrigé dans 1.2.3.", "1.2", false},
      {"Corrigé dans 12.3.", "2.3", false},
      {"Corrigé dans 2.3. Merci !", "2.3", true},
      {"Corrigé dans 2.3.1. Puis Corrigé dans 2.3.", "2.3", true},
      {"Corrigé dans 2.3", "2.3", false},
      {"corrigé dans 2.3.", "2.3", false},
      {"Corrige dans 2.3.", "2.3", false},
  };
  for (const auto& c : cases) {
    Report r;
    // The note sits in the second comment, behind an unrelated one, so the search has to go past
    // the first.
    r.comments = {{"—", "Une autre réponse", std::nullopt, false},
                  {"Veldin", QString::fromUtf8(c.comment), std::nullopt, false}};
    EXPECT_EQ(r.isFixed(QString::fromUtf8(c.version)), c.fixed) << c.comment << " / " << c.version;
  }
  // A report without comments is fixed in no version.
  EXPECT_FALSE(Report().isFixed("2.3"));
}

TEST(FixLoopNote, ResolvedStatusAndShipVersion) {
  Report hub;  // a tracker report
  EXPECT_EQ(hub.resolvedStatus(), QStringLiteral("resolved"));
  Report idea;
  idea.ref = {ReportRef::Source::community, "5"};
  idea.type = QStringLiteral("idee");
  EXPECT_EQ(idea.resolvedStatus(), QStringLiteral("fixed"));

  // The next version ships only when there has been a release and the version was not bumped. With
  // 1.1.0 released, 1.2.0 gives 1.1.1 unbumped and 1.2.0 bumped; with nothing released it is 1.2.0
  // either way.
  const struct {
    const char* version;
    const char* released;
    const char* next;
    bool bumped;
    const char* ship;
  } cases[] = {
      {"1.2.0", "1.1.0", "1.1.1", false, "1.1.1"},
      {"1.2.0", "1.1.0", "1.1.1", true, "1.2.0"},
      {"1.2.0", "", "1.1.1", false, "1.2.0"},
      {"1.2.0", "", "1.1.1", true, "1.2.0"},
  };
  for (const auto& c : cases) {
    ReleaseInfo info;
    info.version = c.version;
    info.released = c.released;
    info.next = c.next;
    info.bumped = c.bumped;
    EXPECT_EQ(info.shipVersion(), QString::fromUtf8(c.ship));
  }
  EXPECT_EQ(TessaretAPI::announcement("Agenda", "2.1.0"),
            QStringLiteral("Agenda 2.1.0 est publiée : la correction arrive avec la mise à jour automatique."));
}
