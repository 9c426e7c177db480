// The triage replay end to end: the queue's writes go through the transport to the fake hub, and
// the queue keeps, drops or merges each change by the hub's answer.
#include "core/hub/Triage.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/reports/ReportWrites.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::WriteAnswer;
using Change = TriageChange;
namespace Endpoints = TessaretAPI::Endpoints;

namespace {

const std::optional<QString> none;

using Sent = ReceivedWrite;

class TriageReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fake.listening()); }

  TriageReplay replay(TriageQueue& queue) { return await(queue.replay("hub-token", fake.sender())); }

  QList<Sent> sent() {
    for (const RecordedRequest& r : fake.hub.requests())
      EXPECT_EQ(r.header("X-Joomla-Token"), QByteArray("hub-token"));
    return takeWrites(fake.hub);
  }

  static QString path(const TessaretAPI::Path& p) { return FakeHub::apiPath(p); }
  static QByteArray noteKey(const QString& bug, const QString& of) {
    return TessaretAPI::actionKey("reply", ReportRef{ReportRef::Source::tracker, bug}.slug(), "internal",
                                  "Doublon de qim:bug/" + of)
        .toUtf8();
  }

  FakeHub fake;
};

}  // namespace

TEST_F(TriageReplayTest, AnEmptyQueueSendsNothing) {
  TriageQueue q;
  const auto r = replay(q);
  EXPECT_EQ(r.answer, WriteAnswer::done());
  EXPECT_TRUE(r.allTaken());
  EXPECT_EQ(fake.hub.count(), 0);
}

TEST_F(TriageReplayTest, AReplayAfterAFailureSendsTheSameChangesUnderTheSameKeys) {
  TriageQueue q;
  q.set({"12"}, QStringLiteral("closed"), none);
  q.markDuplicate({"14"}, "7");
  q.set({"15"}, none, QStringLiteral("high"));
  const QByteArray k12 = q.key("12")->toUtf8(), k14 = q.key("14")->toUtf8(), k15 = q.key("15")->toUtf8();

  // A dead hub: the first change stays first, with its key; nothing behind it is sent.
  fake.enqueue("PATCH", Endpoints::bug("12"), FakeResponse::json(503, "{}"));
  const TriageQueue before = q;
  auto r = replay(q);
  EXPECT_EQ(r.answer, WriteAnswer::failed());
  EXPECT_EQ(q, before);
  EXPECT_EQ(sent(), (QList<Sent>{{"PATCH", path(Endpoints::bug("12")), R"({"status":"closed"})", k12}}));

  // A signed-out hub stops it the same way.
  fake.enqueue("PATCH", Endpoints::bug("12"), FakeResponse::json(401, "{}"));
  EXPECT_EQ(replay(q).answer, WriteAnswer::signedOut());
  EXPECT_EQ(q, before);
  sent();

  // The hub is back: everything goes, in order, under the keys of the last edits.
  fake.on("PATCH", Endpoints::bug("12"), FakeResponse::json(200, "{}"));
  fake.on("POST", Endpoints::bugComments("14"), FakeResponse::json(201, "{}"));
  fake.on("PATCH", Endpoints::bug("14"), FakeResponse::json(200, "{}"));
  fake.on("PATCH", Endpoints::bug("15"), FakeResponse::json(200, "{}"));
  r = replay(q);
  EXPECT_TRUE(r.allTaken());
  EXPECT_TRUE(r.refusals.isEmpty());
  EXPECT_EQ(sent(), (QList<Sent>{
                        {"PATCH", path(Endpoints::bug("12")), R"({"status":"closed"})", k12},
                        {"POST", path(Endpoints::bugComments("14")),
                         R"({"body":"Doublon de qim:bug/7","internal":true})", noteKey("14", "7")},
                        {"PATCH", path(Endpoints::bug("14")), R"({"status":"closed"})", k14},
                        {"PATCH", path(Endpoints::bug("15")), R"({"gravity":"high"})", k15},
                    }));
  EXPECT_TRUE(q.isEmpty());
  EXPECT_EQ(q.keys, (QMap<QString, QString>{}));
  EXPECT_EQ(q.duplicates, (QMap<QString, QString>{{"14", "7"}}));
}

TEST_F(TriageReplayTest, ARefusalForGoodLeavesTheQueueWithAFrenchLine) {
  TriageQueue q;
  q.set({"12"}, QStringLiteral("nonsense"), none);
  q.set({"13"}, QStringLiteral("closed"), none);
  q.set({"99"}, none, QStringLiteral("low"));
  q.set({"15"}, QStringLiteral("resolved"), none);
  const QByteArray k15 = q.key("15")->toUtf8();
  fake.on("PATCH", Endpoints::bug("12"),
          FakeHub::jsonApi(422, FakeHub::jsonApiError(QStringLiteral("Statut inconnu"))));
  fake.on("PATCH", Endpoints::bug("13"), FakeResponse::json(200, "{}"));
  fake.on("PATCH", Endpoints::bug("99"), FakeResponse::json(404, "{}"));
  // A busy hub is asked again later: the change stays first.
  fake.enqueue("PATCH", Endpoints::bug("15"),
               FakeHub::jsonApi(429, FakeHub::jsonApiError(QStringLiteral("Trop de requêtes"))));

  auto r = replay(q);
  EXPECT_EQ(r.answer, WriteAnswer::refused(QStringLiteral("Trop de requêtes")));
  EXPECT_EQ(r.refusals,
            (QStringList{"Tessaret a refusé le changement du bug 12 (« Statut inconnu ») : il est retiré de la file.",
                         "Tessaret ne connaît pas le bug 99 : son changement est retiré de la file."}));
  EXPECT_EQ(q.changes, QList<Change>{Change::update("15", "resolved", none)});
  EXPECT_EQ(q.keys, (QMap<QString, QString>{{"15", QString::fromUtf8(k15)}}));
  EXPECT_EQ(sent().size(), 4);

  fake.on("PATCH", Endpoints::bug("15"), FakeResponse::json(200, "{}"));
  r = replay(q);
  EXPECT_TRUE(r.allTaken());
  EXPECT_EQ(sent(), (QList<Sent>{{"PATCH", path(Endpoints::bug("15")), R"({"status":"resolved"})", k15}}));
  EXPECT_TRUE(q.isEmpty());

  // Refusals alone do not pass for a success.
  q.set({"12"}, QStringLiteral("nonsense"), none);
  r = replay(q);
  EXPECT_EQ(r.answer, WriteAnswer::refused(QStringLiteral("Statut inconnu")));
  EXPECT_FALSE(r.allTaken());
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(TriageReplayTest, ADuplicateNoteIsTriedOnceEvenWhenTheHubFails) {
  TriageQueue q;
  q.markDuplicate({"14"}, "7");
  const QByteArray k14 = q.key("14")->toUtf8();
  fake.enqueue("POST", Endpoints::bugComments("14"), FakeResponse::json(503, "{}"));
  auto r = replay(q);
  EXPECT_EQ(r.answer, WriteAnswer::failed());
  // The note and its mark go, the user is asked to mark again; the bug does not close in the
  // pass that lost its note.
  EXPECT_EQ(r.lostDuplicates, QStringList{"14"});
  EXPECT_TRUE(q.duplicates.isEmpty());
  EXPECT_EQ(q.changes, (QList<Change>{Change::update("14", "closed", none)}));
  EXPECT_EQ(sent().size(), 1);

  // The next replay sends the closing under its key, and never the note again.
  fake.on("PATCH", Endpoints::bug("14"), FakeResponse::json(200, "{}"));
  r = replay(q);
  EXPECT_TRUE(r.allTaken());
  EXPECT_EQ(sent(), (QList<Sent>{{"PATCH", path(Endpoints::bug("14")), R"({"status":"closed"})", k14}}));
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(TriageReplayTest, ARefusedDuplicateNoteDropsTheMarkAndStopsTheReplay) {
  TriageQueue q;
  q.markDuplicate({"14"}, "7");
  q.set({"15"}, QStringLiteral("closed"), none);
  const QByteArray k14 = q.key("14")->toUtf8(), k15 = q.key("15")->toUtf8();
  fake.on("POST", Endpoints::bugComments("14"),
          FakeHub::jsonApi(403, FakeHub::jsonApiError(QStringLiteral("Bug verrouillé"))));
  fake.on("PATCH", Endpoints::bug("14"), FakeResponse::json(200, "{}"));
  fake.on("PATCH", Endpoints::bug("15"), FakeResponse::json(200, "{}"));
  auto r = replay(q);
  EXPECT_EQ(r.answer, WriteAnswer::refused(QStringLiteral("Bug verrouillé")));
  EXPECT_EQ(r.lostDuplicates, QStringList{"14"});
  EXPECT_EQ(r.refusals, QStringList{"Tessaret a refusé la note de doublon du bug 14 (« Bug verrouillé ») : "
                                    "marque-le à nouveau."});
  EXPECT_TRUE(q.duplicates.isEmpty());
  // The bug is not closed in the pass that lost its note: the closing and everything behind it
  // wait for the next replay, under their keys.
  EXPECT_EQ(sent(), (QList<Sent>{{"POST", path(Endpoints::bugComments("14")),
                                  R"({"body":"Doublon de qim:bug/7","internal":true})", noteKey("14", "7")}}));
  EXPECT_EQ(q.changes, (QList<Change>{Change::update("14", "closed", none), Change::update("15", "closed", none)}));
  EXPECT_EQ(q.keys, (QMap<QString, QString>{{"14", QString::fromUtf8(k14)}, {"15", QString::fromUtf8(k15)}}));

  // The note is not tried again; the changes behind it go.
  EXPECT_TRUE(replay(q).allTaken());
  EXPECT_EQ(sent(), (QList<Sent>{{"PATCH", path(Endpoints::bug("14")), R"({"status":"closed"})", k14},
                                 {"PATCH", path(Endpoints::bug("15")), R"({"status":"closed"})", k15}}));
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(TriageReplayTest, AQueueStoredWithoutKeysSendsDerivedKeys) {
  TriageQueue q = TriageQueue::read(R"({"changes":[{"update":{"bug":"12","status":"closed"}},
      {"update":{"bug":"13"}}],"duplicates":{}})");
  ASSERT_EQ(q.keys, std::nullopt);
  const QByteArray derived = TessaretAPI::actionKey("triage", "12", "closed", "").toUtf8();
  fake.enqueue("PATCH", Endpoints::bug("12"), FakeResponse::json(502, "{}"));
  replay(q);
  fake.on("PATCH", Endpoints::bug("12"), FakeResponse::json(200, "{}"));
  EXPECT_TRUE(replay(q).allTaken());
  const auto requests = sent();
  ASSERT_EQ(requests.size(), 2);  // the update with nothing to set is never sent
  EXPECT_EQ(requests[0].key, derived);
  EXPECT_EQ(requests[1].key, derived);
  EXPECT_TRUE(q.isEmpty());
}

TEST_F(TriageReplayTest, EditsMadeDuringAReplayAreKept) {
  TriageQueue q;
  q.set({"12"}, QStringLiteral("in_progress"), none);
  q.markDuplicate({"14"}, "7");
  fake.on("PATCH", Endpoints::bug("12"), FakeResponse::json(200, "{}"));
  fake.on("POST", Endpoints::bugComments("14"), FakeResponse::json(201, "{}"));
  fake.on("PATCH", Endpoints::bug("14"), FakeResponse::json(200, "{}"));

  auto running = q.replay("hub-token", fake.sender());
  // While the first PATCH is on its way the user edits the bug being sent, marks 14 again as a
  // duplicate of another bug, and queues a new change.
  q.set({"12"}, none, QStringLiteral("high"));
  const QString renewed = *q.key("12");
  q.markDuplicate({"14"}, "9");
  q.set({"20"}, QStringLiteral("closed"), none);
  const auto r = await(std::move(running));
  EXPECT_TRUE(r.allTaken());

  // What the hub took before the edits leaves; every edit stays, under its new key (the closing of
  // 14, renewed by its new mark, goes again: the hub takes the same values twice alike).
  EXPECT_EQ(q.changes, (QList<Change>{Change::update("12", "in_progress", "high"),
                                      Change::update("14", "closed", none), Change::duplicate("14", "9"),
                                      Change::update("20", "closed", none)}));
  EXPECT_EQ(q.key("12"), renewed);
  EXPECT_TRUE(q.key("14"));
  EXPECT_TRUE(q.key("20"));
  EXPECT_EQ(q.duplicates, (QMap<QString, QString>{{"14", "9"}}));
}

TEST_F(TriageReplayTest, ABugIdentifierThatIsNotANumberIsNeverSent) {
  TriageQueue q = TriageQueue::read(R"({"changes":[{"update":{"bug":"../7","status":"closed"}},
      {"duplicate":{"bug":"7?x=1","of":"2"}}],"duplicates":{"7?x=1":"2"}})");
  const auto r = replay(q);
  EXPECT_EQ(r.answer, WriteAnswer::refused(TessaretAPI::invalidRef()));
  EXPECT_EQ(r.refusals.size(), 2);
  EXPECT_EQ(r.lostDuplicates, QStringList{"7?x=1"});
  EXPECT_EQ(q, TriageQueue{});
  EXPECT_EQ(fake.hub.count(), 0);
}
