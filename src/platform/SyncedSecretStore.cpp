#include "platform/SyncedSecretStore.h"

#include "platform/ProcessWide.h"

#include <QMutexLocker>

namespace veldin {

namespace {
ProcessWide<SyncedSecretStore>& sharedStore() {
  static ProcessWide<SyncedSecretStore> store([] { return SyncedSecretStore::system(); });
  return store;
}

#ifndef __APPLE__
// No synchronised keychain here: every call answers "not available".
class UnavailableSyncedSecretStore final : public SyncedSecretStore {
 public:
  std::pair<int, std::optional<QByteArray>> lookup(const Item&, bool) override { return {notAvailable, {}}; }
  int add(const Item&, const QByteArray&, const QString&) override { return notAvailable; }
  int remove(const Item&) override { return notAvailable; }
  std::optional<QString> message(int) override { return std::nullopt; }
};
#endif
}  // namespace

#ifndef __APPLE__
std::shared_ptr<SyncedSecretStore> SyncedSecretStore::system() {
  return std::make_shared<UnavailableSyncedSecretStore>();
}
#endif

std::shared_ptr<SyncedSecretStore> SyncedSecretStore::shared() { return sharedStore().get(); }

void SyncedSecretStore::setShared(std::shared_ptr<SyncedSecretStore> store) { sharedStore().set(std::move(store)); }

QString MemorySyncedSecretStore::keyOf(const Item& item) {
  return item.group + QChar(0x1F) + item.service + QChar(0x1F) + item.account;
}

std::pair<int, std::optional<QByteArray>> MemorySyncedSecretStore::lookup(const Item& item, bool syncedOnly) {
  QMutexLocker lock(&mutex_);
  if (lookupStatus_) return {*lookupStatus_, {}};
  for (auto it = items_.constFind(keyOf(item)); it != items_.cend() && it.key() == keyOf(item); ++it)
    if (!syncedOnly || it->synced) return {success, it->data};
  return {itemNotFound, {}};
}

int MemorySyncedSecretStore::add(const Item& item, const QByteArray& data, const QString& label) {
  QMutexLocker lock(&mutex_);
  if (addStatus_) return *addStatus_;
  for (auto it = items_.constFind(keyOf(item)); it != items_.cend() && it.key() == keyOf(item); ++it)
    if (it->synced) return duplicateItem;
  items_.insert(keyOf(item), {data, true, label});
  return success;
}

int MemorySyncedSecretStore::remove(const Item& item) {
  QMutexLocker lock(&mutex_);
  return items_.remove(keyOf(item)) > 0 ? success : itemNotFound;
}

std::optional<QString> MemorySyncedSecretStore::message(int status) {
  QMutexLocker lock(&mutex_);
  const auto it = messages_.constFind(status);
  return it == messages_.cend() ? std::nullopt : std::optional(*it);
}

void MemorySyncedSecretStore::put(const Item& item, Stored stored) {
  QMutexLocker lock(&mutex_);
  items_.insert(keyOf(item), std::move(stored));
}

QList<MemorySyncedSecretStore::Stored> MemorySyncedSecretStore::copies(const Item& item) const {
  QMutexLocker lock(&mutex_);
  return items_.values(keyOf(item));
}

}  // namespace veldin
