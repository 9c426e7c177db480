#pragma once
// The delay before the next attempt of a repeated operation: it doubles while nothing changes,
// stops at a cap, and falls back to the start as soon as something changed. Seconds.

namespace veldin {

class Backoff {
 public:
  Backoff(double start, double cap) : start_(start), cap_(cap), current_(start) {}

  double start() const { return start_; }
  double cap() const { return cap_; }
  double current() const { return current_; }

  // The delay to wait now.
  double next(bool changed);

  friend bool operator==(const Backoff&, const Backoff&) = default;

 private:
  double start_;
  double cap_;
  double current_;
};

}  // namespace veldin
