#pragma once
// What the endpoint operations share: the answers they read beyond the transport's shapes.
#include "core/orvo/PeskClient.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace veldin::Pesk::detail {

// The task's value, or nothing when Orvo answers 404 or 405 without an error text: the Orvo
// asked does not know that endpoint yet.
template <typename T>
QCoro::Task<std::optional<T>> unlessUnknownEndpoint(QCoro::Task<T> task) {
  try {
    co_return co_await std::move(task);
  } catch (const PeskError& error) {
    if (!error.isUnknownEndpoint()) throw;
  }
  co_return std::nullopt;
}

}  // namespace veldin::Pesk::detail
