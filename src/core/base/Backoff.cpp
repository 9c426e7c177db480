/*
 * Steps the stored delay: from 5 with cap 30, unchanged calls give 10, 20, 30.
 */
#include "core/base/Backoff.h"

namespace veldin {

double Backoff::next(bool changed) {
  if (changed) {
    current_ = start_;
    return start_;
  }
  const double doubled = current_ * 2;
  current_ = cap_ < doubled ? cap_ : doubled;
  return current_;
}

}  // namespace veldin
