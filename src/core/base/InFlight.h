#pragma once
// A model's count of its coroutines under way, held by a guard in the coroutine's frame.
#include <QPointer>

#include <utility>

namespace veldin::Async {

// Counts a coroutine of `owner` as under way for as long as its frame lives: the count drops
// when it ends, whichever way it returns.
template <typename T>
class InFlight {
 public:
  InFlight(QPointer<T> owner, int T::*count) : owner_(std::move(owner)), count_(count) { ++((*owner_).*count_); }
  ~InFlight() {
    if (owner_) --((*owner_).*count_);
  }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  QPointer<T> owner_;
  int T::*count_;
};

}  // namespace veldin::Async
