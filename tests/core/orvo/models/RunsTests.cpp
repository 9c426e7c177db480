/*
 * Checks the decoding of runs, run summaries and log pages, and the status rules of a run. Valid
 * JSON is decoded and compared with values built by hand, while broken JSON goes through
 * expectFailures with the expected error kind and coding path. The shortest valid run, minimalRun,
 * is decoded alone and also spliced into lists and summaries, so a change to it reaches several
 * tests.
 */
#include "DecodeCases.h"

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {
// The error key is required even when there is nothing to report, so it is present here with an
// empty text.
const char* minimalRun =
    R"({"run_id":"r1","task_id":"t1","status":"done","started_at":"2026-03-01T08:15:30Z","error":""})";
}

TEST(Run, DecodesRequiredAndOptionalKeys) {
  // The start carries an offset and a fraction: 09:15:30.250+01:00 must become 08:15:30.250 UTC.
  // The whole number 3 is accepted for the cost and read as 3.0, the exit code may be negative,
  // and the unknown key "extra" is ignored.
  const auto full = PeskDate::decode<veldin::Run>(R"({
    "run_id":"r1","task_id":"t1","status":"failure","started_at":"2026-03-01T09:15:30.250+01:00",
    "error":"exit 2","project_id":"p","triggered_by":"cron","finished_at":"2026-03-01T08:20:00Z",
    "duration_ms":269750,"exit_code":-1,"cost_usd":3,"model":"m","extra":null})");
  EXPECT_EQ(full, (veldin::Run{"r1", "t1", "failure", utc(2026, 3, 1, 8, 15, 30, 250), "exit 2", "p",
                       "cron", utc(2026, 3, 1, 8, 20), 269750, -1, 3.0, "m"}));

  const auto bare = PeskDate::decode<veldin::Run>(minimalRun);
  // Members not named in this initializer keep their defaults, so the comparison also proves that
  // the optional keys stay unset.
  EXPECT_EQ(bare, (veldin::Run{.runID = "r1", .taskID = "t1", .status = "done",
                       .startedAt = utc(2026, 3, 1, 8, 15, 30), .error = ""}));
  EXPECT_TRUE(bare.error.isEmpty());
}

TEST(Run, RefusesBrokenRuns) {
  // The third entry is the coding path. A missing key is reported at the object that lacks it,
  // hence the empty path at the root, while a null, a wrong type or a bad value is reported at the
  // key itself. A number with a fraction in a whole-number field, such as 1500.5, is corrupted
  // data, whereas a text in a number field is a type mismatch.
  expectFailures<veldin::Run>({
      {R"({"run_id":"r","task_id":"t","status":"done","started_at":"2026-03-01T08:15:30Z"})",
       Kind::keyNotFound, ""},
      {R"({"run_id":"r","task_id":"t","status":"done","started_at":"2026-03-01T08:15:30Z","error":null})",
       Kind::valueNotFound, "error"},
      {R"({"run_id":"r","task_id":"t","status":"done","started_at":"hier","error":""})",
       Kind::dataCorrupted, "started_at"},
      {R"({"run_id":"r","task_id":"t","status":"done","started_at":1772352930,"error":""})",
       Kind::typeMismatch, "started_at"},
      {R"({"run_id":"r","task_id":"t","status":"done","started_at":"2026-03-01T08:15:30Z","error":"",
          "duration_ms":1500.5})",
       Kind::dataCorrupted, "duration_ms"},
      {R"({"run_id":"r","task_id":"t","status":"done","started_at":"2026-03-01T08:15:30Z","error":"",
          "finished_at":"2026-03-01"})",
       Kind::dataCorrupted, "finished_at"},
      {R"({"run_id":"r","task_id":"t","status":"done","started_at":"2026-03-01T08:15:30Z","error":"",
          "cost_usd":"0.2"})",
       Kind::typeMismatch, "cost_usd"},
      {R"({"run_id":5,"task_id":"t","status":"done","started_at":"2026-03-01T08:15:30Z","error":""})",
       Kind::typeMismatch, "run_id"},
  });
  // One run whose start is no date fails the whole list.
  try {
    PeskDate::decode<QList<veldin::Run>>(QByteArray("[") + minimalRun +
                                 R"(,{"run_id":"r2","task_id":"t","status":"done","started_at":"lundi","error":""}])");
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& e) {
    // The description repeats the refused text, and the path counts list elements from zero: Index
    // 1 is the second run, which shows that the first one was decoded without error.
    EXPECT_EQ(e.debugDescription(), QStringLiteral("bad date lundi"));
    EXPECT_EQ(e.codingPathText(), QStringLiteral("Index 1.started_at"));
  }
}

// The comparison is case-sensitive: "failure" counts as failed but "Failure" does not, and
// "Running" is not in progress. A word outside the known ones, including the empty text, is
// neither failed nor in progress.
TEST(Run, FailedAndInProgressAreExactWords) {
  const struct {
    const char* status;
    bool failed;
    bool inProgress;
  } cases[] = {
      {"failure", true, false}, {"timeout", true, false},  {"failed", true, false},
      {"Failure", false, false}, {"success", false, false}, {"aborted", false, false},
      {"skipped", false, false}, {"", false, false},        {"pending", false, true},
      {"running", false, true},  {"Running", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const veldin::Run run{.status = c.status};
    EXPECT_EQ(run.failed(), c.failed);
    EXPECT_EQ(run.inProgress(), c.inProgress);
  }
  // Every status the labels call a failure counts as failed.
  for (const char* status : {"failure", "failed"}) EXPECT_EQ(statusLabel(status), QStringLiteral("Échec"));
}

// A missing list and an empty list are different results: without the key the optional has no
// value, with [] it holds an empty list. In the same way "usage":{} gives a Usage whose two
// members are unset, not an absent Usage.
TEST(RunSummary, KeepsAbsentListsAbsent) {
  const auto bare = PeskDate::decode<RunSummary>(QByteArray(R"({"run":)") + minimalRun + "}");
  EXPECT_EQ(bare.run.runID, QStringLiteral("r1"));
  EXPECT_FALSE(bare.checks);
  EXPECT_FALSE(bare.changedFiles);
  EXPECT_FALSE(bare.usage);

  const auto full = PeskDate::decode<RunSummary>(QByteArray(R"({"run":)") + minimalRun + R"(,
    "provider":"codex","assistant_summary":"fait","changed_files":["b.cpp","a.cpp"],
    "checks":[{"command":"make test","status":"passed","summary":"12 ok"},{"command":"lint","status":"failed"}],
    "usage":{"total_tokens":1200,"cost_usd":0.25},"failure_reason":null,"branch":"fix/x","commit":"abc"})");
  EXPECT_EQ(full.provider, QStringLiteral("codex"));
  EXPECT_EQ(full.assistantSummary, QStringLiteral("fait"));
  // The files are expected in the order sent, with "b.cpp" before "a.cpp", so decoding must not
  // sort them.
  EXPECT_EQ(full.changedFiles, (QStringList{"b.cpp", "a.cpp"}));
  EXPECT_EQ(full.checks, (QList<RunSummary::Check>{{"make test", "passed", "12 ok"},
                                                   {"lint", "failed", std::nullopt}}));
  EXPECT_EQ(full.usage, (RunSummary::Usage{1200, 0.25}));
  EXPECT_FALSE(full.failureReason);
  EXPECT_EQ(full.branch, QStringLiteral("fix/x"));
  EXPECT_EQ(full.commit, QStringLiteral("abc"));
  // Unequal values may in general share a hash; this expects these two checks to get different
  // ones.
  EXPECT_NE(qHash(full.checks->at(0)), qHash(full.checks->at(1)));

  const auto empty = PeskDate::decode<RunSummary>(QByteArray(R"({"run":)") + minimalRun +
                                                  R"(,"checks":[],"changed_files":[],"usage":{}})");
  EXPECT_EQ(empty.checks, QList<RunSummary::Check>{});
  EXPECT_EQ(empty.changedFiles, QStringList{});
  EXPECT_EQ(empty.usage, (RunSummary::Usage{std::nullopt, std::nullopt}));
}

TEST(RunSummary, RefusesBrokenMembers) {
  // Held as a QByteArray so that the raw literals below can be joined to it with +, which two
  // plain char pointers do not allow.
  const QByteArray run(minimalRun);
  // Optional members are strict once present: a bad check, token count or file name refuses the
  // whole summary. The path names the container for a missing key, so a check without a status
  // gives "checks.Index 0", and the element itself for a wrong type, as in "changed_files.Index
  // 1".
  expectFailures<RunSummary>({
      {R"({"provider":"codex"})", Kind::keyNotFound, ""},
      {R"({"run":null})", Kind::valueNotFound, "run"},
      {R"({"run":{"run_id":"r","status":"done","started_at":"2026-03-01T08:15:30Z","error":""}})",
       Kind::keyNotFound, "run"},
      {R"({"checks":[{"command":"c"}],"run":)" + run + "}", Kind::keyNotFound,
       "checks.Index 0"},
      {R"({"usage":{"total_tokens":12.5},"run":)" + run + "}", Kind::dataCorrupted,
       "usage.total_tokens"},
      {R"({"changed_files":["a",3],"run":)" + run + "}", Kind::typeMismatch,
       "changed_files.Index 1"},
  });
}

TEST(LogPage, DecodesLinesAsSent) {
  EXPECT_EQ(PeskDate::decode<LogPage>("{}"), (LogPage{std::nullopt, std::nullopt}));
  // Both lines carry id 7 and both must be kept, so ids are not used to drop duplicates. The
  // fraction ".5" means 500 milliseconds, and an empty message is valid.
  const auto page = PeskDate::decode<LogPage>(R"({"has_more":true,"logs":[
    {"id":7,"ts":"2026-03-01T08:15:30.5Z","level":"info","message":"début"},
    {"id":7,"ts":"2026-03-01T08:15:31Z","level":"error","message":""}]})");
  EXPECT_EQ(page.hasMore, true);
  EXPECT_EQ(page.logs, (QList<LogPage::Line>{{7, utc(2026, 3, 1, 8, 15, 30, 500), "info", "début"},
                                             {7, utc(2026, 3, 1, 8, 15, 31), "error", ""}}));
  // The number 1 is not taken for true, nor the text "7" for an id. A time without a zone,
  // "2026-03-01T08:15:30", is refused as corrupted instead of being read as local time.
  expectFailures<LogPage>({
      {R"({"has_more":1})", Kind::typeMismatch, "has_more"},
      {R"({"logs":[{"id":"7","ts":"2026-03-01T08:15:30Z","level":"info","message":"m"}]})",
       Kind::typeMismatch, "logs.Index 0.id"},
      {R"({"logs":[{"id":7,"ts":"2026-03-01T08:15:30","level":"info","message":"m"}]})",
       Kind::dataCorrupted, "logs.Index 0.ts"},
      {R"({"logs":[{"id":7,"ts":"2026-03-01T08:15:30Z","level":"info"}]})", Kind::keyNotFound,
       "logs.Index 0"},
      {R"({"logs":{}})", Kind::typeMismatch, "logs"},
  });
}
