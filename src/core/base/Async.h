#pragma once
// Concurrent child operations. A parent starts its children together (QCoro tasks run eagerly),
// then waits for them in a fixed order. A required child that fails cancels its siblings, the
// parent waits until every sibling has ended, and the failure goes on unchanged; an optional
// child that fails gives a fallback and its error is dropped.
//
//   Async::Group group(client.scope);              // children of whatever the caller is in
//   const PeskClient c = client.within(group.scope());
//   auto projects = group.start(c.projects());
//   auto escalations = group.start(c.pendingEscalations());
//   input.projects = co_await group.required(std::move(projects));
//   input.escalations = co_await group.optional(std::move(escalations), {});
//
// Cancellation goes through a tree of CancelScopes: a group's scope is a child of the scope it
// was made in, so cancelling an outer gathering also aborts the requests of a gathering nested
// inside it, and a nested gathering that cancels its own children leaves its siblings alone.
#include "core/base/Http.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QThreadPool;

namespace veldin {

// A node of the cancellation tree. Every request sent within a scope carries a token of its own,
// made by token(); cancel() aborts the replies of every token of this scope and of every scope
// below it, and operations then throw Cancelled. All on the GUI thread.
class CancelScope {
 public:
  static std::shared_ptr<CancelScope> make(std::shared_ptr<CancelScope> parent = {});

  void cancel();
  bool isCancelled() const { return cancelled_; }
  // A fresh token for one request; already cancelled when the scope is.
  std::shared_ptr<CancelToken> token();

 private:
  CancelScope() = default;
  bool cancelled_ = false;
  std::vector<std::weak_ptr<CancelScope>> children_;
  std::vector<std::weak_ptr<CancelToken>> tokens_;
};

namespace Async {

// The pool of the system's own slow work off the main thread (file reads, git, a keychain tool):
// its own, so that Qt's drawing, which keeps the global pool small, never waits behind it.
QThreadPool* backgroundPool();

// Lets a task started from synchronous code run to its end unawaited, with nothing to do when
// it ends; `owner` is the context QCoro::connect ties that end to.
inline void spawn(QObject* owner, QCoro::Task<void> task) { QCoro::connect(std::move(task), owner, [] {}); }

namespace detail {

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
};

// Which children have ended, in the order they ended, and the one coroutine waiting for the next.
struct Board {
  std::vector<int> ended;
  std::coroutine_handle<> waiter;
  void end(int index) {
    ended.push_back(index);
    if (waiter) std::exchange(waiter, {}).resume();
  }
};

struct NextEnded {
  Board& board;
  std::size_t seen;
  bool await_ready() const noexcept { return board.ended.size() > seen; }
  void await_suspend(std::coroutine_handle<> h) noexcept { board.waiter = h; }
  int await_resume() const noexcept { return board.ended[seen]; }
};

// Runs one child to its end and keeps what it gave; never throws.
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out,
                         std::shared_ptr<Board> board, int index) {
  try {
    out->value.emplace(co_await std::move(task));
  } catch (...) {
    out->error = std::current_exception();
  }
  board->end(index);
}

}  // namespace detail

// A started child of a Group, to be waited for once through the group.
template <typename T>
class Child {
 public:
  Child() = default;

 private:
  friend class Group;
  Child(std::shared_ptr<detail::Outcome<T>> outcome, int index)
      : outcome_(std::move(outcome)), index_(index) {}
  std::shared_ptr<detail::Outcome<T>> outcome_;
  int index_ = -1;
};

// The children of one parent operation. Lives in the parent's coroutine frame; a group dropped
// while children still run cancels them (they end on their own, holding nothing of the group).
class Group {
 public:
  explicit Group(std::shared_ptr<CancelScope> parent = {});
  ~Group();
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  // The scope the children's requests must be made in.
  const std::shared_ptr<CancelScope>& scope() const { return scope_; }

  // Takes a child that has already started (a QCoro task runs until its first suspension when
  // it is made).
  template <typename T>
  Child<T> start(QCoro::Task<T> task) {
    auto outcome = std::make_shared<detail::Outcome<T>>();
    const int index = int(settled_.size());
    settled_.push_back(detail::settle(std::move(task), outcome, board_, index));
    return Child<T>(std::move(outcome), index);
  }

  // The child's value. When it failed: the other children are cancelled and waited for, then
  // its error is thrown as it came.
  template <typename T>
  QCoro::Task<T> required(Child<T> child) {
    co_await settled_[std::size_t(child.index_)];
    if (child.outcome_->error) {
      co_await cancelAndDrain();
      std::rethrow_exception(child.outcome_->error);
    }
    co_return std::move(*child.outcome_->value);
  }

  // The child's value, or the fallback when it failed for any reason (cancelled included).
  template <typename T>
  QCoro::Task<T> optional(Child<T> child, T fallback) {
    co_await settled_[std::size_t(child.index_)];
    if (child.outcome_->error) co_return fallback;
    co_return std::move(*child.outcome_->value);
  }

  // Starts one child per task and collects their values in the order they end. The first
  // failure in that order cancels the rest, waits for them, and is thrown; nothing collected is
  // returned then. The group should hold no other children.
  template <typename T>
  QCoro::Task<QList<T>> inOrderOfEnding(std::vector<QCoro::Task<T>> tasks) {
    QList<Child<T>> children;
    for (auto& t : tasks) children.append(start(std::move(t)));
    QList<T> values;
    for (std::size_t seen = board_->ended.size(); values.size() < children.size(); ++seen) {
      const int index = co_await detail::NextEnded{*board_, seen};
      for (auto& c : children) {
        if (c.index_ != index) continue;
        if (c.outcome_->error) {
          co_await cancelAndDrain();
          std::rethrow_exception(c.outcome_->error);
        }
        values.append(std::move(*c.outcome_->value));
      }
    }
    co_return values;
  }

  // Cancels every child still running and waits until all have ended.
  QCoro::Task<void> cancelAndDrain();

 private:
  std::shared_ptr<CancelScope> scope_;
  std::shared_ptr<detail::Board> board_;
  std::vector<QCoro::Task<void>> settled_;
};

// A read whose failure (cancellation included) yields nothing instead of an error, for a caller
// that must tell "could not read" from an empty answer.
template <typename T>
QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace Async

}  // namespace veldin
