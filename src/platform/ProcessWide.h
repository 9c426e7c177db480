#pragma once
// The process-wide instance of a platform service: made on first use, replaceable by tests
// (nullptr makes it again on the next use), read and replaced under one lock from any thread.
#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <memory>

namespace veldin {

template <typename T>
class ProcessWide {
 public:
  explicit ProcessWide(std::function<std::shared_ptr<T>()> make) : make_(std::move(make)) {}

  std::shared_ptr<T> get() {
    QMutexLocker lock(&mutex_);
    if (!value_) value_ = make_();
    return value_;
  }

  void set(std::shared_ptr<T> value) {
    QMutexLocker lock(&mutex_);
    value_ = std::move(value);
  }

 private:
  QMutex mutex_;
  std::function<std::shared_ptr<T>()> make_;
  std::shared_ptr<T> value_;
};

}  // namespace veldin
