#pragma once
// Waits for a QCoro task from synchronous test code. QCoro's own waitFor never returns for a
// task that throws, so the task runs inside a wrapper that keeps its value or its exception.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace veldin::test {

struct AwaitTimeout : std::runtime_error {
  AwaitTimeout() : std::runtime_error("the task did not finish in time") {}
};

namespace detail {

template <typename T>
struct AwaitState {
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
  std::exception_ptr error;
  bool done = false;
};

// The state is shared so that a task still suspended after a time-out never touches a dead frame.
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      state->value = true;
    } else {
      state->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
}

}  // namespace detail

// Runs the event loop until the task finishes; returns its value or rethrows its exception.
// Throws AwaitTimeout when the task is still running after `timeout`.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  auto state = std::make_shared<detail::AwaitState<T>>();
  auto wrapper = detail::capture(std::move(task), state);
  QDeadlineTimer deadline(timeout);
  while (!state->done) {
    if (deadline.hasExpired()) throw AwaitTimeout();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

// Runs the event loop until `ready()` holds or the time runs out; returns whether it held.
template <typename F>
bool spinUntil(F ready, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  QDeadlineTimer deadline(timeout);
  while (!ready()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

}  // namespace veldin::test

// Runs the event loop until the condition holds (at most `ms` milliseconds), then asserts it.
// Qt's own QTRY_ macros report to a QTest run only: under GoogleTest a timeout would pass.
#define WAIT_TRUE(cond, ms)                                                                   \
  ASSERT_TRUE(::veldin::test::spinUntil([&] { return bool(cond); }, std::chrono::milliseconds(ms))) \
      << #cond
// The same until `actual == expected`; a timeout fails with both values.
#define WAIT_EQ(actual, expected, ms)                                                          \
  do {                                                                                         \
    ::veldin::test::spinUntil([&] { return (actual) == (expected); }, std::chrono::milliseconds(ms)); \
    ASSERT_EQ(actual, expected);                                                               \
  } while (false)
