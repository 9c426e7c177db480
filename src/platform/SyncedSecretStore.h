#pragma once
// A keychain item that the system synchronises across the user's devices, in an access group
// shared by the studio's signed apps. Calls are synchronous and answer the keychain's status
// (0 for success, the system's negative codes otherwise), never an exception.
//
// Only macOS has such an item. Elsewhere the store answers "keychain not available" to every
// call, so a caller reports that the key is not shared.
#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace veldin {

class SyncedSecretStore {
 public:
  // Keychain statuses the callers name.
  static constexpr int success = 0;
  static constexpr int missingEntitlement = -34018;
  static constexpr int interactionNotAllowed = -25308;
  static constexpr int itemNotFound = -25300;
  static constexpr int duplicateItem = -25299;
  static constexpr int notAvailable = -25291;

  // Which item: a generic password of a service and an account in an access group.
  struct Item {
    QString service;
    QString account;
    QString group;
  };

  virtual ~SyncedSecretStore() = default;

  // The item's data; `syncedOnly` finds only the synchronised copy, otherwise either.
  virtual std::pair<int, std::optional<QByteArray>> lookup(const Item& item, bool syncedOnly) = 0;
  // Adds the synchronised item (accessible after the first unlock), labelled for the user.
  virtual int add(const Item& item, const QByteArray& data, const QString& label) = 0;
  // Removes every copy of the item, synchronised or not.
  virtual int remove(const Item& item) = 0;
  // The system's sentence for a status, when it has one.
  virtual std::optional<QString> message(int status) = 0;

  // The process-wide store: the system's (unavailable off macOS) unless replaced; passing
  // nullptr restores it.
  static std::shared_ptr<SyncedSecretStore> shared();
  static void setShared(std::shared_ptr<SyncedSecretStore> store);
  // The system's store for this platform.
  static std::shared_ptr<SyncedSecretStore> system();
};

// In memory, for tests: items with their synchronised flag, and statuses scripted per call.
class MemorySyncedSecretStore final : public SyncedSecretStore {
 public:
  struct Stored {
    QByteArray data;
    bool synced = true;
    QString label;
  };

  std::pair<int, std::optional<QByteArray>> lookup(const Item& item, bool syncedOnly) override;
  int add(const Item& item, const QByteArray& data, const QString& label) override;
  int remove(const Item& item) override;
  std::optional<QString> message(int status) override;

  // Test set-up and inspection. A scripted status answers every later call of that kind.
  void put(const Item& item, Stored stored);
  QList<Stored> copies(const Item& item) const;
  void failLookups(std::optional<int> status) { lookupStatus_ = status; }
  void failAdds(std::optional<int> status) { addStatus_ = status; }
  void setMessage(int status, QString text) { messages_.insert(status, std::move(text)); }

 private:
  static QString keyOf(const Item& item);
  mutable QMutex mutex_;
  QMultiMap<QString, Stored> items_;
  std::optional<int> lookupStatus_, addStatus_;
  QMap<int, QString> messages_;
};

}  // namespace veldin
