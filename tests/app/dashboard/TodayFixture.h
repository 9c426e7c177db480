/*
 * Drives a Today model against a fake server and a fake clock, so that tests decide when time
 * passes. The constructor loads the sample and hands the model its client and sleeper; start()
 * launches run(), and goLive() also waits until the status says the stream is live. Waits are
 * recorded instead of slept: those with a wake belong to the loop, those without to the notices,
 * and the helpers tell them apart by that. Nothing runs before start(), and destruction waits for
 * the loop to end.
 */
#pragma once
// The approvals model over the fake Orvo serving a small sample, with a virtual sleeper.
#include "app/dashboard/Today.h"

#include "app/FakeSleeper.h"
#include "support/Await.h"
#include "support/FakeOrvo.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace veldin::test {

using namespace std::chrono_literals;

inline const QString kUpdates = QStringLiteral("/api/v1/system/updates");

// A moment `seconds` ago, as Orvo writes it.
inline QString ago(int seconds) {
  return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate);
}

inline QJsonObject approval(const QString& id, const QString& title) {
  return {{"id", id}, {"run_id", "run-" + id}, {"project_id", "p1"}, {"title", title},
          {"description", "Détail " + title}, {"created_at", ago(2 * 3600)}};
}

inline QJsonObject escalation(const QString& id, const QString& title) {
  return {{"id", id}, {"project_id", "p1"}, {"project_name", "Atlas"},
          {"document", "# " + title + "\n\nQue faire ?"}, {"created_at", ago(5 * 3600)}};
}

struct Fixture {
  // The order of the members matters: today is destroyed before the server and sleeper its
  // services reach.
  FakeOrvo orvo;
  FakeSleeper sleeper;
  std::unique_ptr<Today> today;
  std::optional<QCoro::Task<void>> running;
  bool ended = false;

  explicit Fixture(QJsonArray approvals = {}, QJsonArray escalations = {}, bool keepRuns = false) {
    SampleStudio sample = SampleStudio::make(QDateTime::currentDateTimeUtc());
    sample.approvals = approvals;
    sample.escalations = escalations;
    // Failed runs become items too, so they are dropped unless asked for, to keep item counts and
    // positions predictable.
    if (!keepRuns) sample.runs = {};
    orvo.serveSample(sample);
    Today::Services s;
    s.client = [this] { return orvo.client(); };
    s.sleep = sleeper.sleeper();
    today = std::make_unique<Today>(s);
  }
  ~Fixture() {
    // Stopping comes first, so that a loop woken by the next line ends instead of starting another
    // pass.
    if (today) today->stop();
    sleeper.endPending();
    spinUntil([this] { return ended || !running; }, 2s);
  }
  void start() {
    // The lambda captures nothing on purpose: a coroutine keeps its parameters in its frame, but
    // captures would die with the lambda when start() returns.
    auto wrap = [](Today* t, bool* done) -> QCoro::Task<void> {
      co_await t->run();
      *done = true;
    };
    running.emplace(wrap(today.get(), &ended));
  }
  // The loop's own waits (the notices wait 5 s with no wake).
  QList<qint64> loopWaits() const {
    QList<qint64> out;
    for (const auto& w : sleeper.waits())
      if (w.wake) out << qint64(w.ms.count());
    return out;
  }
  bool waitingInLoop() const {
    for (const auto& w : sleeper.pending())
      if (w.wake) return true;
    return false;
  }
  void endLoopWait() {
    for (const auto& w : sleeper.pending())
      if (w.wake) w.done->wake();
  }
  // Starts live with the sample's lists: one state change, the stream held open.
  void goLive() {
    orvo.on("GET", kUpdates, FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}, true));
    start();
    ASSERT_TRUE(spinUntil([this] { return today->status() == QStringLiteral("En direct"); }));
  }
};

}  // namespace veldin::test
