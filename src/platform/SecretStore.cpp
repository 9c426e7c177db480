#include "platform/SecretStore.h"

#include "platform/ProcessWide.h"

#include <QMutexLocker>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <qt6keychain/keychain.h>

namespace veldin {

namespace {

ProcessWide<SecretStore>& sharedStore() {
  static ProcessWide<SecretStore> store([] { return std::make_shared<KeychainSecretStore>(); });
  return store;
}

template <typename JobType>
JobType* makeJob(const QString& account) {
  auto* job = new JobType(SecretStore::service());
  // Deleted by whoever sees it finish; a job still running after a time-out deletes itself.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(account);
  return job;
}

// A job that did not answer in time is left to finish on its own: deleting it while the
// keyring still holds a callback to it would crash later.
void abandon(QKeychain::Job* job) { job->setAutoDelete(true); }

QCoro::Task<bool> finishes(QKeychain::Job* job, std::chrono::milliseconds timeout) {
  job->start();
  const auto done = co_await qCoro(job, &QKeychain::Job::finished, timeout);
  if (!done) {
    abandon(job);
    co_return false;
  }
  co_return true;
}

bool finishesNow(QKeychain::Job* job, std::chrono::milliseconds timeout) {
  const bool done = SecretWait::until(job, &QKeychain::Job::finished, timeout, [job] { job->start(); });
  if (!done) abandon(job);
  return done;
}

std::optional<QByteArray> readResult(QKeychain::ReadPasswordJob* job) {
  const bool ok = job->error() == QKeychain::NoError;
  const QByteArray data = job->binaryData();
  job->deleteLater();
  if (!ok) return std::nullopt;
  return data;
}

bool removeResult(QKeychain::Job* job) {
  const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
  job->deleteLater();
  return ok;
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::shared() { return sharedStore().get(); }

void SecretStore::setShared(std::shared_ptr<SecretStore> store) { sharedStore().set(std::move(store)); }

QStringList SecretStore::secretServiceAttributes(const QString& account) {
  // QtKeychain's Secret Service schema: the job's service is "server", its key is "user", and a
  // secret written as text is "plaintext" (the only type read back as the bytes given).
  return {QStringLiteral("xdg:schema org.qt.keychain"), QStringLiteral("server ") + service(),
          QStringLiteral("user ") + account, QStringLiteral("type plaintext")};
}

KeychainSecretStore::KeychainSecretStore(std::chrono::milliseconds timeout) : timeout_(timeout) {}

QCoro::Task<std::optional<QByteArray>> KeychainSecretStore::read(QString account) {
  auto* job = makeJob<QKeychain::ReadPasswordJob>(account);
  if (!co_await finishes(job, timeout_)) co_return std::nullopt;
  co_return readResult(job);
}

std::optional<QByteArray> KeychainSecretStore::readNow(const QString& account) {
  auto* job = makeJob<QKeychain::ReadPasswordJob>(account);
  if (!finishesNow(job, timeout_)) return std::nullopt;
  return readResult(job);
}

QCoro::Task<bool> KeychainSecretStore::write(QString account, QByteArray secret) {
  auto* job = makeJob<QKeychain::WritePasswordJob>(account);
  // As text, so that the item is the same kind as one stored by hand.
  job->setTextData(QString::fromUtf8(secret));
  if (!co_await finishes(job, timeout_)) co_return false;
  const bool ok = job->error() == QKeychain::NoError;
  job->deleteLater();
  co_return ok;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString account) {
  auto* job = makeJob<QKeychain::DeletePasswordJob>(account);
  if (!co_await finishes(job, timeout_)) co_return false;
  co_return removeResult(job);
}

QCoro::Task<std::optional<QByteArray>> MemorySecretStore::read(QString account) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  co_return readNow(account);
}

QCoro::Task<bool> MemorySecretStore::write(QString account, QByteArray secret) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  set(account, secret);
  co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString account) {
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  clear(account);
  co_return true;
}

std::optional<QByteArray> MemorySecretStore::readNow(const QString& account) {
  QMutexLocker lock(&mutex_);
  const auto it = items_.constFind(account);
  if (it == items_.constEnd()) return std::nullopt;
  return *it;
}

void MemorySecretStore::set(const QString& account, const QByteArray& secret) {
  QMutexLocker lock(&mutex_);
  items_.insert(account, secret);
}

void MemorySecretStore::clear(const QString& account) {
  QMutexLocker lock(&mutex_);
  items_.remove(account);
}

}  // namespace veldin
