#pragma once
// The user's idle time: seconds since the last input event of any kind in the session.
// Linux asks the session's idle monitor over D-Bus (GNOME's Mutter monitor, then the
// freedesktop screen saver); macOS asks the combined-session event source. Unknown when no
// monitor answers: callers treat that as "not idle".
#include <QMutex>

#include <memory>
#include <optional>

namespace veldin {

class IdleTime {
 public:
  virtual ~IdleTime() = default;
  virtual std::optional<double> idleSeconds() = 0;

  // The process-wide source: the session's monitor unless replaced; nullptr restores it.
  static std::shared_ptr<IdleTime> shared();
  static void setShared(std::shared_ptr<IdleTime> source);
};

// Asks the desktop session. Each D-Bus call waits at most `timeoutMs`.
class SessionIdleTime final : public IdleTime {
 public:
  explicit SessionIdleTime(int timeoutMs = 500) : timeoutMs_(timeoutMs) {}
  std::optional<double> idleSeconds() override;

 private:
  int timeoutMs_;
};

// A settable idle time, for tests and for trying things by hand. Thread-safe.
class FakeIdleTime final : public IdleTime {
 public:
  explicit FakeIdleTime(std::optional<double> seconds = std::nullopt) : seconds_(seconds) {}
  std::optional<double> idleSeconds() override;
  void set(std::optional<double> seconds);

 private:
  QMutex mutex_;
  std::optional<double> seconds_;
};

// The shared source's answer.
std::optional<double> idleSeconds();

}  // namespace veldin
