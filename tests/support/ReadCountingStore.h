#pragma once
// A memory keychain that notes each read (awaited or waited for) and, when given a question to
// ask, what that question answered at the read: "had the window painted yet?".
#include "platform/SecretStore.h"

#include <QList>

#include <functional>

namespace veldin::test {

class ReadCountingStore final : public SecretStore {
 public:
  std::function<bool()> mark;
  QList<bool> reads;  // one entry per read: what `mark` answered (false without one)

  QCoro::Task<std::optional<QByteArray>> read(QString account) override {
    note();
    co_return co_await held_.read(std::move(account));
  }
  QCoro::Task<bool> write(QString account, QByteArray secret) override {
    co_return co_await held_.write(std::move(account), std::move(secret));
  }
  QCoro::Task<bool> remove(QString account) override { co_return co_await held_.remove(std::move(account)); }
  std::optional<QByteArray> readNow(const QString& account) override {
    note();
    return held_.readNow(account);
  }
  void set(const QString& account, const QByteArray& secret) { held_.set(account, secret); }

 private:
  void note() { reads << (mark ? mark() : false); }
  MemorySecretStore held_;
};

}  // namespace veldin::test
