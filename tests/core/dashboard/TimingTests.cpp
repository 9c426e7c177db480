/*
 * Checks that a Timing decodes from JSON with or without a project, and that one broken entry
 * makes the whole list fail.
 */
#include "core/orvo/Models.h"
#include "core/dashboard/Timing.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace veldin;

namespace {
const QDateTime march1 = QDateTime(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc());
}

TEST(Timing, DecodesWithAnOptionalProject) {
  // 09:00 at +01:00 is the same instant as march1, 08:00 UTC. The unknown label field is ignored.
  EXPECT_EQ(PeskDate::decode<Timing>(
                R"({"project_id":"p1","kind":"human","ms":90000,"started_at":"2026-03-01T09:00:00+01:00","label":"x"})"),
            (Timing{"p1", "human", 90000, march1}));
  EXPECT_EQ(PeskDate::decode<Timing>(R"({"kind":"agent","ms":5,"started_at":"2026-03-01T08:00:00Z"})"),
            (Timing{std::nullopt, "agent", 5, march1}));
  // An explicit null is the same as leaving project_id out.
  EXPECT_EQ(PeskDate::decode<Timing>(
                R"({"project_id":null,"kind":"agent","ms":5,"started_at":"2026-03-01T08:00:00Z"})")
                .projectID,
            std::nullopt);
}

TEST(Timing, ABrokenTimingFailsTheWholeList) {
  // Each entry breaks one rule: started_at and kind are required, the date needs a time, ms must
  // be a whole number and not a string, and project_id, when given, must be text.
  for (const QByteArray json : {
           R"({"kind":"human","ms":5})",
           R"({"kind":"human","ms":5,"started_at":"2026-03-01"})",
           R"({"kind":"human","ms":5.5,"started_at":"2026-03-01T08:00:00Z"})",
           R"({"ms":5,"started_at":"2026-03-01T08:00:00Z"})",
           R"({"kind":"human","ms":"5","started_at":"2026-03-01T08:00:00Z"})",
           R"({"kind":"human","ms":5,"started_at":"2026-03-01T08:00:00Z","project_id":3})",
       }) {
    SCOPED_TRACE(json.constData());
    // A valid timing goes first, so the error can only come from the second, and the good one
    // isn't returned without it.
    EXPECT_THROW(PeskDate::decode<QList<Timing>>(
                     "[{\"kind\":\"human\",\"ms\":1,\"started_at\":\"2026-03-01T08:00:00Z\"}," + json + "]"),
                 DecodingError);
  }
}
