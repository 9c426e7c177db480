#pragma once
// The login keychain: generic passwords of the service "veldin", one per account ("tessaret",
// "forvale"). The desktop backend goes through QtKeychain and never its insecure fallback; tests
// replace the process-wide store with the in-memory one and never reach a real keyring.
//
// A keyring prompt can keep QtKeychain from ever answering, so every wait is bounded: an answer
// that does not come in time counts as "nothing" (read) or "not done" (write, remove).
#include <QByteArray>
#include <QEventLoop>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace veldin {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The keychain service of every item the application keeps.
  static QString service() { return QStringLiteral("veldin"); }

  // The secret of an account; nothing when absent, refused, unreadable or not answered in time.
  virtual QCoro::Task<std::optional<QByteArray>> read(QString account) = 0;
  // Stores (or replaces) the secret of an account; false when the keychain did not take it.
  virtual QCoro::Task<bool> write(QString account, QByteArray secret) = 0;
  // Removes an account's secret; true when it is gone (also when there was none).
  virtual QCoro::Task<bool> remove(QString account) = 0;

  // The same read for callers that cannot suspend (building a forum request). It waits in a
  // local event loop, at most the store's time-out: events of the calling thread are handled
  // meanwhile, so a caller must not rely on nothing else running during the call.
  virtual std::optional<QByteArray> readNow(const QString& account) = 0;

  // The process-wide store: the desktop keychain unless replaced. Tests install a
  // MemorySecretStore; passing nullptr restores the keychain.
  static std::shared_ptr<SecretStore> shared();
  static void setShared(std::shared_ptr<SecretStore> store);

  // The attributes under which the desktop backend keeps an account's item in the Secret
  // Service (Linux), as "name value" pairs in order: what a hand-run `secret-tool store` must
  // give for the application to find the item.
  static QStringList secretServiceAttributes(const QString& account);
};

// The desktop keychain through QtKeychain (login keychain on macOS, Secret Service on Linux).
class KeychainSecretStore final : public SecretStore {
 public:
  explicit KeychainSecretStore(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  QCoro::Task<std::optional<QByteArray>> read(QString account) override;
  QCoro::Task<bool> write(QString account, QByteArray secret) override;
  QCoro::Task<bool> remove(QString account) override;
  std::optional<QByteArray> readNow(const QString& account) override;

 private:
  std::chrono::milliseconds timeout_;
};

// Secrets kept in memory, for tests and for trying the application without a keyring.
// Thread-safe; the asynchronous calls answer on a later turn of the event loop.
class MemorySecretStore final : public SecretStore {
 public:
  QCoro::Task<std::optional<QByteArray>> read(QString account) override;
  QCoro::Task<bool> write(QString account, QByteArray secret) override;
  QCoro::Task<bool> remove(QString account) override;
  std::optional<QByteArray> readNow(const QString& account) override;

  // Direct access for test set-up.
  void set(const QString& account, const QByteArray& secret);
  void clear(const QString& account);

 private:
  mutable QMutex mutex_;
  QMap<QString, QByteArray> items_;
};

namespace SecretWait {

// Connects to `object`'s `signal`, calls `start`, then runs a local event loop until the signal
// comes or `timeout` passes; true when it came. The object may be deleted meanwhile (the wait then
// ends as a time-out would).
template <typename Object, typename Signal, typename Start>
bool until(Object* object, Signal signal, std::chrono::milliseconds timeout, Start start) {
  QEventLoop loop;
  bool came = false;
  QObject::connect(object, signal, &loop, [&came, &loop] {
    came = true;
    loop.quit();
  });
  QObject::connect(object, &QObject::destroyed, &loop, &QEventLoop::quit);
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  start();
  if (came) return true;
  timer.start(timeout);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return came;
}

}  // namespace SecretWait

}  // namespace veldin
