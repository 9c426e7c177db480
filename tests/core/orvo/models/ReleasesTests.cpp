/*
 * Checks the decoding of a product's release information with its gates and running job, the rule
 * that allows publishing, and the identity and equality of the records. One sample answer serves
 * the decoding tests, which read it whole or after changing single members, and the hashing test,
 * which decodes it and edits a copy. The rules for publishing and for finished jobs are run over
 * small tables of hand-built values.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "DecodeCases.h"
#include "core/orvo/models/Releases.h"

using namespace veldin;
using namespace veldin::test;
using Kind = DecodingError::Kind;

namespace {

// Failure paths use these positions, such as "gates.1.output" for the changelog gate. The job has
// gates but no error, version or log, and "released_error" is null, so both forms of an absent
// optional are covered.
const QJsonObject kInfo = QJsonDocument::fromJson(R"({
  "product": "wesk", "name": "Wesk", "project_id": "p-wesk", "version": "1.4.0",
  "released": "1.3.2", "next": "1.3.3", "bumped": true,
  "gates": [{"name": "tests", "label": "Tests", "status": "pass", "output": "ok"},
            {"name": "changelog", "label": "Changelog", "status": "fail", "output": "manque 1.4.0"}],
  "error": "lecture impossible", "released_error": null,
  "job": {"id": "j1", "kind": "check", "status": "running", "step": "checking", "progress": 40,
          "gates": [{"name": "tests", "label": "Tests", "status": "running", "output": ""}]},
  "ignored": [1, 2]
})")
                              .object();

// Everything but the status is fixed, so two gates made here are equal exactly when their statuses
// are.
ReleaseGate gate(QString status) { return {"g", "G", std::move(status), ""}; }

}  // namespace

TEST(ReleaseInfo, DecodesEveryField) {
  const ReleaseInfo info = PeskDate::decode<ReleaseInfo>(bytes(kInfo));
  EXPECT_EQ(info.product, "wesk");
  EXPECT_EQ(info.name, "Wesk");
  EXPECT_EQ(info.projectID, "p-wesk");
  EXPECT_EQ(info.id(), "p-wesk");
  EXPECT_EQ(info.version, "1.4.0");
  EXPECT_EQ(info.released, "1.3.2");
  EXPECT_EQ(info.next, "1.3.3");
  EXPECT_TRUE(info.bumped);
  ASSERT_EQ(info.gates.size(), 2);
  EXPECT_EQ(info.gates[1], (ReleaseGate{"changelog", "Changelog", "fail", "manque 1.4.0"}));
  EXPECT_TRUE(info.gates[0].passed());
  EXPECT_FALSE(info.gates[1].passed());
  EXPECT_EQ(info.error, QString("lecture impossible"));
  EXPECT_EQ(info.releasedError, std::nullopt);
  ASSERT_TRUE(info.job);
  EXPECT_EQ(info.job->progress, 40);
  // The sample's job has none of these three keys, and they must decode as absent rather than as
  // empty text.
  EXPECT_EQ(info.job->error, std::nullopt);
  EXPECT_EQ(info.job->version, std::nullopt);
  EXPECT_EQ(info.job->log, std::nullopt);
  EXPECT_EQ(info.job->gates->size(), 1);

  // The inner call gets a path already split into a list and returns a JSON value, not bytes,
  // which lets a second edit be applied on top of it. The result has no job and an empty released
  // version.
  const auto bare = PeskDate::decode<ReleaseInfo>(
      edited(edited(QJsonValue(kInfo), {"job"}, missing).toObject(), "released", ""));
  EXPECT_EQ(bare.job, std::nullopt);
  EXPECT_EQ(bare.released, "");  // never published
  // A null job reads like a missing one.
  EXPECT_EQ(PeskDate::decode<ReleaseInfo>(edited(kInfo, "job", QJsonValue::Null)).job,
            std::nullopt);
  EXPECT_EQ(PeskDate::decode<ReleaseInfo>(edited(kInfo, "released_error", missing)).releasedError,
            std::nullopt);
}

TEST(ReleaseInfo, FailsOnMissingNullOrWrongTypes) {
  // Nothing is converted: neither 1 nor "true" passes for a boolean, and 12.5 is corrupted data
  // because progress must be whole. The job as a whole may be absent, but once present it must
  // have its own required keys, such as "step".
  expectFailures<ReleaseInfo>(kInfo,
                              {
                                  {"released", missing, Kind::keyNotFound},
                                  {"project_id", QJsonValue::Null, Kind::valueNotFound},
                                  {"bumped", 1, Kind::typeMismatch},
                                  {"bumped", "true", Kind::typeMismatch},
                                  {"gates", missing, Kind::keyNotFound},
                                  {"gates.1.output", missing, Kind::keyNotFound},
                                  {"gates.0.status", 1, Kind::typeMismatch},
                                  {"error", 3, Kind::typeMismatch},
                                  {"released_error", false, Kind::typeMismatch},
                                  {"job", "j1", Kind::typeMismatch},
                                  {"job.progress", 12.5, Kind::dataCorrupted},
                                  {"job.progress", "40", Kind::typeMismatch},
                                  {"job.step", missing, Kind::keyNotFound},
                                  {"job.gates.0.label", QJsonValue::Null, Kind::valueNotFound},
                                  {"job.log", QJsonArray{}, Kind::typeMismatch},
                              });
}

TEST(ReleaseInfo, CanPublishOnlyWithEveryCheckPassedAndNothingRunning) {
  // No gates at all forbids publishing, so "every gate passed" may not hold merely because the
  // list is empty. The status must be exactly "pass": another case or a trailing space blocks it,
  // and a running job blocks it even when all gates pass.
  const struct {
    QList<ReleaseGate> gates;
    bool running;
    bool expected;
  } cases[] = {
      {{}, false, false},
      {{gate("pass")}, false, true},
      {{gate("pass"), gate("pass")}, true, false},
      {{gate("pass"), gate("Pass")}, false, false},
      {{gate("pass"), gate("pass ")}, false, false},
      {{gate("fail")}, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReleaseInfo::canPublish(c.gates, c.running), c.expected)
        << c.gates.size() << " gates, running " << c.running;
}

TEST(ReleaseJob, FinishedAndPublication) {
  const char* const rows[][3] = {// status, finished, kind
                                 {"done", "1", "release"},
                                 {"failed", "1", "check"},
                                 {"running", "0", "release"},
                                 {"Done", "0", "Release"},
                                 {"", "0", ""}};
  for (const auto& r : rows) {
    // The job takes its kind before its status, while the rows list status first, hence r[2] ahead
    // of r[0].
    ReleaseJob job{"j", r[2], r[0], "queued", 0, {}, {}, {}, {}};
    // Failed counts as finished just as done does; the comparison respects case, so "Done" does
    // not.
    EXPECT_EQ(job.finished(), r[1][0] == '1') << r[0];
    EXPECT_EQ(job.isPublish(), QString(r[2]) == "release") << r[2];
  }
}

TEST(ReleaseRecords, HashingFollowsEquality) {
  const ReleaseInfo info = PeskDate::decode<ReleaseInfo>(bytes(kInfo));
  ReleaseInfo other = info;
  EXPECT_EQ(qHash(info), qHash(other));
  // The edit must reach the copy alone. Were the job shared between the two, they would stay equal
  // and the set below would hold one entry instead of two.
  other.job->progress = 41;
  const QSet<ReleaseInfo> set{info, other, info};
  EXPECT_EQ(set.size(), 2);
  EXPECT_EQ(QSet<ReleaseGate>({gate("pass"), gate("pass"), gate("fail")}).size(), 2);
}

TEST(ReleaseItem, IdentityAndState) {
  // Without a project id the item is identified by its slug behind "app:", which keeps a slug from
  // being mistaken for a project id.
  const ReleaseItem app{"", "Tobrin", "tobrin", std::nullopt};
  const ReleaseItem project{"p1", "Wesk", "wesk", std::nullopt};
  EXPECT_FALSE(app.hasProject());
  EXPECT_EQ(app.id(), "app:tobrin");
  EXPECT_TRUE(project.hasProject());
  EXPECT_EQ(project.id(), "p1");

  EXPECT_EQ(ReleasesState::peskTooOld(), ReleasesState::peskTooOld());
  EXPECT_NE(ReleasesState::peskTooOld(), ReleasesState::products({}));
  EXPECT_EQ(ReleasesState::products({app, project}), ReleasesState::products({app, project}));
  // The order of the products is part of the state, so the same items in another order count as a
  // change.
  EXPECT_NE(ReleasesState::products({app, project}), ReleasesState::products({project, app}));
}
