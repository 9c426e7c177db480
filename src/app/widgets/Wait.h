#pragma once
// Waits that a caller can end early, and the sleeper that makes them: the desktop one runs a
// timer; tests give one that records each wait and lets the test decide when it ends.
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace veldin {

// Ends a wait at once: the wait returns as if its time had passed.
class Wake final : public QObject {
  Q_OBJECT
 public:
  void wake() {
    if (woken_) return;
    woken_ = true;
    emit woken();
  }
  bool isWoken() const { return woken_; }
 signals:
  void woken();

 private:
  bool woken_ = false;
};

// Sleeps for a duration, or until the wake fires; never throws.
using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::shared_ptr<Wake>)>;

namespace Waits {
// The desktop sleeper: a single-shot timer.
Sleeper timer();
}  // namespace Waits

}  // namespace veldin
