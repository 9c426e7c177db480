/*
 * Builds the cancellation tree and shuts groups down through it. A scope holds its children and
 * tokens weakly, so it keeps none of them alive, and expired entries are swept when the next one
 * is added. A group's destructor and cancelAndDrain both cancel the group's own scope, but only
 * cancelAndDrain waits for the children.
 */
#include "core/base/Async.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace veldin {

namespace {
template <typename T>
void dropExpired(std::vector<std::weak_ptr<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
             list.end());
}
}  // namespace

std::shared_ptr<CancelScope> CancelScope::make(std::shared_ptr<CancelScope> parent) {
  std::shared_ptr<CancelScope> scope(new CancelScope);
  if (parent) {
    dropExpired(parent->children_);
    parent->children_.push_back(scope);
    // cancel() runs down the tree once, so a child made afterwards has to take the state here.
    scope->cancelled_ = parent->cancelled_;
  }
  return scope;
}

void CancelScope::cancel() {
  if (cancelled_) return;
  // Set before any abort, so a nested cancel returns at once and resumed code gets tokens already
  // cancelled.
  cancelled_ = true;
  // Copies: aborting a reply may resume code that makes new tokens or scopes.
  const auto tokens = tokens_;
  for (const auto& weak : tokens)
    if (auto t = weak.lock()) t->cancel();
  const auto children = children_;
  for (const auto& weak : children)
    if (auto c = weak.lock()) c->cancel();
}

std::shared_ptr<CancelToken> CancelScope::token() {
  auto token = std::make_shared<CancelToken>();
  if (cancelled_) {
    token->cancel();
    return token;
  }
  dropExpired(tokens_);
  tokens_.push_back(token);
  return token;
}

namespace Async {

namespace {
// Ends with the process, once its work is done, as Qt's global pool does.
Q_GLOBAL_STATIC(QThreadPool, background)
}  // namespace

QThreadPool* backgroundPool() {
  QThreadPool* pool = background();
  static const bool sized = [pool] {
    pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    return true;
  }();
  (void)sized;
  return pool;
}

Group::Group(std::shared_ptr<CancelScope> parent)
    : scope_(CancelScope::make(std::move(parent))), board_(std::make_shared<detail::Board>()) {}

Group::~Group() {
  // Cleared before cancelling: a child ending during cancel() would otherwise resume a coroutine
  // whose frame is going away.
  board_->waiter = {};
  const bool running = std::any_of(settled_.begin(), settled_.end(),
                                   [](const QCoro::Task<void>& t) { return !t.isReady(); });
  if (running) scope_->cancel();
}

QCoro::Task<void> Group::cancelAndDrain() {
  scope_->cancel();
  // settle stores a child's error instead of throwing, so one failure cannot cut this loop short.
  for (auto& settled : settled_) co_await settled;
}

}  // namespace Async

}  // namespace veldin
