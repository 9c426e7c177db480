// The approvals model against the fake Orvo: the live loop's waits and states, the revision it
// publishes, and the optimistic decisions with their roll-back, selection and notices.
#include "TodayFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

// The doubling gives 4, 8, 16 and 32 s, then 64 is cut to 60. Six waits are ended by hand and the
// seventh is left pending, which makes seven waits and seven health calls, one per pass.
TEST(TodayLoop, OrvoAwayIsAskedAgainAfterDoublingWaitsCappedAtSixty) {
  Fixture f;
  f.orvo.on("GET", "/health", FakeResponse::json(503, R"({"error":"en pause"})"));
  f.start();
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(spinUntil([&] { return f.waitingInLoop(); }));
    EXPECT_FALSE(f.today->live());
    // The server's own error text is carried into the status, wrapped as the client's error
    // describes it.
    EXPECT_EQ(f.today->status(), PeskError::http(503, QStringLiteral("en pause")).errorDescription());
    f.endLoopWait();
  }
  ASSERT_TRUE(spinUntil([&] { return f.waitingInLoop(); }));
  EXPECT_EQ(f.loopWaits(), (QList<qint64>{4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  EXPECT_EQ(f.orvo.requestsTo("/health").size(), 7);
}

// The first pass brings revision 9, so it is followed by the short 2 s wait although its stream
// has ended. The next two fail at the health call and wait 4 s and 8 s: a pass with a change puts
// the doubling back to its start.
TEST(TodayLoop, APassWithChangesWaitsTwoSecondsThenDoublingStartsAgainFromFour) {
  Fixture f({approval("a1", "Déployer")});
  f.orvo.enqueue("GET", kUpdates, FakeResponse::stream(200, {{0, FakeOrvo::event(9)}}));
  QSignalSpy revisions(f.today.get(), &Today::revisionChanged);
  f.start();
  ASSERT_TRUE(spinUntil([&] { return f.waitingInLoop(); }));
  EXPECT_EQ(f.today->revision(), std::optional<quint64>(9));
  EXPECT_EQ(revisions.count(), 1);
  EXPECT_EQ(f.today->items().size(), 1);
  // The stream simply ended: not live, the status stays "En direct".
  EXPECT_FALSE(f.today->live());
  EXPECT_EQ(f.today->status(), QStringLiteral("En direct"));
  // From here on no pass gets beyond the health call, so none can bring a change.
  f.orvo.on("GET", "/health", FakeResponse::json(500, R"({"error":"panne"})"));
  f.endLoopWait();
  ASSERT_TRUE(spinUntil([&] { return f.loopWaits().size() == 2; }));
  f.endLoopWait();
  ASSERT_TRUE(spinUntil([&] { return f.loopWaits().size() == 3; }));
  EXPECT_EQ(f.loopWaits(), (QList<qint64>{2000, 4000, 8000}));
}

// The events carry revisions 5, 5 and 6. Each one causes a read of the approvals, three in all,
// but the signal is sent only when the number differs from the last, so twice.
TEST(TodayLoop, ARepeatedRevisionRereadsButNotifiesOnce) {
  Fixture f({approval("a1", "Déployer")});
  f.orvo.enqueue("GET", kUpdates,
                 FakeResponse::stream(200, {{0, FakeOrvo::event(5)}, {30, FakeOrvo::event(5)}, {30, FakeOrvo::event(6)}}));
  QSignalSpy revisions(f.today.get(), &Today::revisionChanged);
  f.start();
  ASSERT_TRUE(spinUntil([&] { return f.waitingInLoop(); }));
  EXPECT_EQ(revisions.count(), 2);
  EXPECT_EQ(f.today->revision(), std::optional<quint64>(6));
  EXPECT_EQ(f.orvo.requestsTo("/api/v1/approvals").size(), 3);
}

// The new revision is taken before the lists are read again. When that read fails, the model
// therefore holds revision 4 with the items read at revision 3, and shows the error as its status.
TEST(TodayLoop, AFailedRereadKeepsTheItemsAndTheNewRevision) {
  Fixture f({approval("a1", "Déployer")});
  f.orvo.enqueue("GET", kUpdates, FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}));
  f.start();
  ASSERT_TRUE(spinUntil([&] { return f.waitingInLoop(); }));
  ASSERT_EQ(f.today->items().size(), 1);
  // The next pass: a new change whose re-read fails.
  f.orvo.on("GET", "/api/v1/approvals", FakeResponse::json(500, R"({"error":"base verrouillée"})"));
  f.orvo.on("GET", kUpdates, FakeResponse::stream(200, {{0, FakeOrvo::event(4)}}, true));
  f.endLoopWait();
  // Both conditions are needed: the revision may already be 4 while the failing read is still on
  // its way.
  ASSERT_TRUE(spinUntil([&] { return f.today->revision() == std::optional<quint64>(4) && f.waitingInLoop(); }));
  EXPECT_FALSE(f.today->live());
  EXPECT_EQ(f.today->status(), PeskError::http(500, QString::fromUtf8("base verrouillée")).errorDescription());
  EXPECT_EQ(f.today->items().size(), 1);
  // The second pass also waits 2 s and not 4, because it saw a change before it failed.
  EXPECT_EQ(f.loopWaits(), (QList<qint64>{2000, 2000}));
}

// The stream is held open here, so the loop is stopped in the middle of a read and not in a wait.
// live() drops to false while the status keeps its last text.
TEST(TodayLoop, StopEndsTheLoopAndNoFurtherHealthCallIsMade) {
  Fixture f;
  f.goLive();
  EXPECT_TRUE(f.today->live());
  f.today->stop();
  ASSERT_TRUE(spinUntil([&] { return f.ended; }));
  EXPECT_FALSE(f.today->live());
  EXPECT_EQ(f.today->status(), QStringLiteral("En direct"));
  const int calls = f.orvo.requestsTo("/health").size();
  // A loop still alive in a wait would be woken by this and ask for the health again; the
  // unchanged count shows there is none.
  f.sleeper.endPending();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.orvo.requestsTo("/health").size(), calls);
}

// The fixture is not used because its client factory succeeds. Here the factory throws, run()
// turns the error into the status and returns by itself, and no wait is recorded: a missing key is
// not tried again.
TEST(TodayLoop, NoKeyFileShowsItsSentenceAndNothingIsSent) {
  FakeSleeper sleeper;
  Today::Services s;
  s.client = []() -> PeskClient { throw PeskError::noKey(QStringLiteral("/nulle/part/api_key")); };
  s.sleep = sleeper.sleeper();
  Today today(s);
  await(today.run());
  EXPECT_EQ(today.status(), PeskError::noKey(QStringLiteral("/nulle/part/api_key")).errorDescription());
  EXPECT_TRUE(today.items().isEmpty());
  EXPECT_TRUE(sleeper.waits().isEmpty());
  EXPECT_FALSE(today.connected());
}

// The comparison is case-sensitive, so "OK" is not taken for the expected "ok" and is shown behind
// the server's name.
TEST(TodayLoop, HealthStatusOtherThanOkIsShownAsItCame) {
  Fixture f;
  f.orvo.on("GET", "/health", FakeResponse::json(200, R"({"status":"OK"})"));
  // A stream that never answers holds the loop at this point, so the status from the health call
  // is not replaced before it is read.
  f.orvo.on("GET", kUpdates, FakeResponse::hang());
  f.start();
  ASSERT_TRUE(spinUntil([&] { return f.today->status() == QStringLiteral("Orvo : OK"); }));
}

// ---- decisions ---------------------------------------------------------------------------

TEST(TodayPerform, ApprovingTheSelectedLastMovesTheSelectionAndRemovesOneRow) {
  // The removal happens inside the call to perform, before its first suspension, which is why the
  // list can be checked before the task is awaited.
  Fixture f({approval("a1", "Un"), approval("a2", "Deux"), approval("a3", "Trois")});
  f.goLive();
  ASSERT_EQ(f.today->items().size(), 3);
  QSignalSpy removed(f.today->list(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(f.today->list(), &QAbstractItemModel::modelReset);
  f.today->setSelected(QStringLiteral("a:a3"));
  // A copy, since the call takes this very item out of the list.
  const AttentionItem last = f.today->items().at(2);
  auto task = f.today->perform(Today::Action::approve(), last);
  // At once: the row is gone and the selection on the new last item.
  EXPECT_EQ(f.today->items().size(), 2);
  ASSERT_EQ(removed.count(), 1);
  // The signal's arguments are parent, first and last, so index 1 is the row removed: 2, the third
  // item.
  EXPECT_EQ(removed.at(0).at(1).toInt(), 2);
  // Row 2 no longer exists, so the selection falls back to row 1.
  EXPECT_EQ(f.today->selected(), std::optional<QString>("a:a2"));
  await(std::move(task));
  // The row has to go by itself: a model reset would make the attached view forget its state and
  // rebuild every row.
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(f.orvo.last().method, "POST");
  EXPECT_EQ(f.orvo.last().path, QStringLiteral("/api/v1/approvals/a3/approve"));
  ASSERT_TRUE(f.today->notice());
  EXPECT_EQ(f.today->notice()->text, QString::fromUtf8("Approuvé : « Trois »."));
  EXPECT_TRUE(f.today->notice()->ok);
}

// Refusing a2 while a1 is selected leaves the selection on a1. Approving a1, by then the only
// item, leaves nothing to move to, so the selection becomes empty.
TEST(TodayPerform, TheOnlySelectedItemLeavesNoSelectionAndAnUnselectedOneLeavesItAlone) {
  Fixture f({approval("a1", "Un"), approval("a2", "Deux")});
  f.goLive();
  f.today->setSelected(QStringLiteral("a:a1"));
  await(f.today->perform(Today::Action::refuse(), f.today->items().at(1)));
  EXPECT_EQ(f.today->selected(), std::optional<QString>("a:a1"));
  EXPECT_EQ(f.orvo.last().path, QStringLiteral("/api/v1/approvals/a2/reject"));
  EXPECT_EQ(f.today->notice()->text, QString::fromUtf8("Refusé : « Deux »."));
  await(f.today->perform(Today::Action::approve(), f.today->items().at(0)));
  EXPECT_EQ(f.today->selected(), std::nullopt);
}

// In the first part a2 leaves row 1 at once, the selection passes to a3, and the 409 puts a2 back
// at row 1 without giving it the selection again. In the second part a3 leaves from row 2 and a1
// from row 0, so only a2 remains; row 2 is then past the end and a3 is appended at row 1.
TEST(TodayPerform, ARefusedDecisionComesBackAtItsPlaceOrAtTheEndOfAShorterList) {
  Fixture f({approval("a1", "Un"), approval("a2", "Deux"), approval("a3", "Trois")});
  f.goLive();
  f.orvo.on("POST", "/api/v1/approvals/a2/approve", FakeResponse::json(409, R"({"error":"déjà traitée"})"));
  f.today->setSelected(QStringLiteral("a:a2"));
  QSignalSpy inserted(f.today->list(), &QAbstractItemModel::rowsInserted);
  await(f.today->perform(Today::Action::approve(), f.today->items().at(1)));
  ASSERT_EQ(f.today->items().size(), 3);
  EXPECT_EQ(f.today->items().at(1).id, QStringLiteral("a:a2"));
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
  // The selection stays on the item that took its place.
  EXPECT_EQ(f.today->selected(), std::optional<QString>("a:a3"));
  ASSERT_TRUE(f.today->notice());
  EXPECT_FALSE(f.today->notice()->ok);
  EXPECT_EQ(f.today->notice()->text, QString::fromUtf8("Ça n’a pas marché : ") +
                                          PeskError::http(409, QString::fromUtf8("déjà traitée")).errorDescription() +
                                          QStringLiteral(" Réessaie."));

  // Meanwhile two decisions in flight shorten the list: the failed one returns at the end.
  f.orvo.on("POST", "/api/v1/approvals/a3/approve", FakeResponse::json(500, R"({"error":"non"})").after(300));
  auto third = f.today->perform(Today::Action::approve(), f.today->items().at(2));
  auto first = f.today->perform(Today::Action::approve(), f.today->items().at(0));
  EXPECT_EQ(f.today->items().size(), 1);
  await(std::move(first));
  await(std::move(third));
  ASSERT_EQ(f.today->items().size(), 2);
  EXPECT_EQ(f.today->items().at(1).id, QStringLiteral("a:a3"));
}

// The refusal of a1 takes 400 ms and the second event comes at 150 ms, so the lists are read again
// while a1 is still being decided. The server still lists a1 then, but the model leaves it out, or
// the row would flash back. Once the decision fails, a1 returns and there are two items again.
TEST(TodayPerform, ItemsInFlightStayOutOfEveryRereadAndASecondClickDoesNothing) {
  Fixture f({approval("a1", "Un"), approval("a2", "Deux")});
  f.orvo.on("POST", "/api/v1/approvals/a1/approve", FakeResponse::json(500, R"({"error":"non"})").after(400));
  f.orvo.on("GET", kUpdates,
            FakeResponse::stream(200, {{0, FakeOrvo::event(3)}, {150, FakeOrvo::event(4)}}, true));
  f.start();
  ASSERT_TRUE(spinUntil([&] { return f.today->items().size() == 2; }));
  const AttentionItem one = f.today->items().at(0);
  auto task = f.today->perform(Today::Action::approve(), one);
  auto again = f.today->perform(Today::Action::approve(), one);  // already gone: nothing
  ASSERT_TRUE(spinUntil([&] { return f.today->revision() == std::optional<quint64>(4); }));
  // One read for each of the two events; without this wait the size below could be checked before
  // the second read.
  ASSERT_TRUE(spinUntil([&] { return f.orvo.requestsTo("/api/v1/approvals").size() == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(f.today->items().size(), 1);
  await(std::move(again));
  await(std::move(task));
  // Only the first click reached the server.
  EXPECT_EQ(f.orvo.requestsTo("/api/v1/approvals/a1/approve").size(), 1);
  EXPECT_EQ(f.today->items().size(), 2);
}

// An approval is looked up with its title, so an item whose title has changed since it was shown
// matches nothing: no row leaves and no notice appears. An escalation whose detail differs is
// still found, so a re-read while its sheet is open does not lose the decision.
TEST(TodayPerform, AChangedItemIsNotFoundButAResolutionTakesTheListedEscalation) {
  Fixture f({approval("a1", "Un")}, {escalation("e1", "Choisir")});
  f.goLive();
  AttentionItem stale = f.today->items().at(0);
  stale.title = QStringLiteral("Ancien titre");
  await(f.today->perform(Today::Action::approve(), stale));
  EXPECT_EQ(f.today->items().size(), 2);
  EXPECT_FALSE(f.today->notice());

  AttentionItem esc = f.today->items().at(1);
  esc.detail = QStringLiteral("avant la relecture");
  // The spaces and the line break at the ends must reach the server as typed.
  const QString notes = QStringLiteral("  On garde la v2.\n");
  await(f.today->perform(Today::Action::resolve(notes), esc));
  EXPECT_EQ(f.orvo.last().path, QStringLiteral("/api/v1/escalations/e1/resolve"));
  EXPECT_EQ(QJsonDocument::fromJson(f.orvo.last().body).object()["notes"].toString(), notes);
  EXPECT_EQ(f.today->notice()->text, QString::fromUtf8("Escalade résolue : « Choisir »."));
}

// start() is not called, so the model has no client yet and lists nothing; perform returns with no
// request and no notice.
TEST(TodayPerform, WithoutAClientNothingHappens) {
  Fixture f({approval("a1", "Un")});
  const AttentionItem item{QStringLiteral("a:a1"), AttentionItem::Kind::approval, QStringLiteral("Un")};
  await(f.today->perform(Today::Action::approve(), item));
  EXPECT_EQ(f.orvo.count(), 0);
  EXPECT_FALSE(f.today->notice());
}

// The timers compare text and not identity. a1 and a2 share the title "Un", so their notices are
// equal and the timer of the first clears the second.
TEST(TodayNotice, AnOlderTimerClearsOnlyTheSameText) {
  Fixture f({approval("a1", "Un"), approval("a2", "Un"), approval("a3", "Trois")});
  f.goLive();
  // Read again at each use, because a woken wait leaves the pending list and index 0 then means
  // the next older timer.
  auto noticeWaits = [&] {
    QList<FakeSleeper::Wait> out;
    for (const auto& w : f.sleeper.pending())
      if (!w.wake) out << w;
    return out;
  };
  await(f.today->perform(Today::Action::approve(), f.today->items().at(0)));
  await(f.today->perform(Today::Action::approve(), f.today->items().at(0)));  // same title
  ASSERT_EQ(noticeWaits().size(), 2);
  EXPECT_EQ(noticeWaits().at(0).ms, 5000ms);
  noticeWaits().at(0).done->wake();  // the first timer clears the second, equal notice
  ASSERT_TRUE(spinUntil([&] { return !f.today->notice(); }));

  await(f.today->perform(Today::Action::approve(), f.today->items().at(0)));
  ASSERT_TRUE(f.today->notice());
  // Pending at this point are a2's timer, left from the second notice, and the one for "Trois", in
  // that order.
  noticeWaits().at(0).done->wake();  // the older "Un" timer leaves "Trois" alone
  // Nothing is meant to change, so there is no state to spin on; the event rounds give the woken
  // timer its chance to act.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.today->notice());
  EXPECT_EQ(f.today->notice()->text, QString::fromUtf8("Approuvé : « Trois »."));
}

}  // namespace
