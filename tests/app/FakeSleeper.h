#pragma once
// A sleeper for the tests: it records every wait and ends it only when the test says so (or when
// the waiter's wake fires).
#include "app/widgets/Wait.h"

#include <QList>

#include <qcoro/qcorosignal.h>

#include <chrono>
#include <memory>

namespace veldin::test {

class FakeSleeper {
 public:
  struct Wait {
    std::chrono::milliseconds ms;
    std::shared_ptr<Wake> wake;   // the waiter's: fired when it was cut short
    std::shared_ptr<Wake> done;   // ends the wait
  };

  Sleeper sleeper() {
    auto waits = waits_;
    return [waits](std::chrono::milliseconds ms, std::shared_ptr<Wake> wake) -> QCoro::Task<void> {
      if (wake && wake->isWoken()) co_return;
      auto done = std::make_shared<Wake>();
      if (wake) QObject::connect(wake.get(), &Wake::woken, done.get(), &Wake::wake);
      waits->append({ms, wake, done});
      co_await qCoro(done.get(), &Wake::woken);
    };
  }
  const QList<Wait>& waits() const { return *waits_; }
  // The waits still running.
  QList<Wait> pending() const {
    QList<Wait> out;
    for (const Wait& w : *waits_)
      if (!w.done->isWoken()) out << w;
    return out;
  }
  void endPending() {
    for (const Wait& w : pending()) w.done->wake();
  }

 private:
  std::shared_ptr<QList<Wait>> waits_ = std::make_shared<QList<Wait>>();
};

}  // namespace veldin::test
