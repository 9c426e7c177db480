// The synchronised keychain item on macOS (SecItem, data-protection keychain). Built only there.
#ifdef __APPLE__
#include "platform/SyncedSecretStore.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>

namespace veldin {

namespace {

// Reads, adds and deletes one generic password through blocking SecItem calls and hands back the
// raw OSStatus as an int. Lookup, add and remove start from the same base query and differ in the
// synchronisable attribute and the extra keys they put on it. Each Core Foundation object is
// released by the function that ends up owning it: the strings made by the first helper belong to
// its caller, and so does the base query.
CFStringRef cf(const QString& text) { return text.toCFString(); }

// A query of the item's base attributes; the caller adds the rest and releases it.
CFMutableDictionaryRef baseQuery(const SyncedSecretStore::Item& item) {
  CFMutableDictionaryRef q =
      CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(q, kSecClass, kSecClassGenericPassword);
  CFStringRef service = cf(item.service), account = cf(item.account), group = cf(item.group);
  CFDictionarySetValue(q, kSecAttrService, service);
  CFDictionarySetValue(q, kSecAttrAccount, account);
  CFDictionarySetValue(q, kSecAttrAccessGroup, group);
  CFDictionarySetValue(q, kSecUseDataProtectionKeychain, kCFBooleanTrue);
  // The dictionary was created with the CFType callbacks and retained the three strings when they
  // were set, so this drops only the local references.
  CFRelease(service);
  CFRelease(account);
  CFRelease(group);
  return q;
}

class MacSyncedSecretStore final : public SyncedSecretStore {
 public:
  std::pair<int, std::optional<QByteArray>> lookup(const Item& item, bool syncedOnly) override {
    CFMutableDictionaryRef q = baseQuery(item);
    // The attribute has to be stated, because a query without it matches only items that are not
    // synchronised.
    CFDictionarySetValue(q, kSecAttrSynchronizable, syncedOnly ? kCFBooleanTrue : kSecAttrSynchronizableAny);
    CFDictionarySetValue(q, kSecReturnData, kCFBooleanTrue);
    CFDictionarySetValue(q, kSecMatchLimit, kSecMatchLimitOne);
    CFTypeRef result = nullptr;
    const OSStatus status = SecItemCopyMatching(q, &result);
    CFRelease(q);
    std::optional<QByteArray> data;
    if (status == errSecSuccess && result && CFGetTypeID(result) == CFDataGetTypeID()) {
      const auto bytes = static_cast<CFDataRef>(result);
      // The bytes are copied, so the array outlives the release of the result below.
      data = QByteArray(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)), CFDataGetLength(bytes));
    }
    if (result) CFRelease(result);
    return {int(status), data};
  }

  int add(const Item& item, const QByteArray& data, const QString& label) override {
    CFMutableDictionaryRef q = baseQuery(item);
    CFDataRef value = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(data.constData()), data.size());
    CFStringRef text = cf(label);
    CFDictionarySetValue(q, kSecAttrSynchronizable, kCFBooleanTrue);
    CFDictionarySetValue(q, kSecValueData, value);
    CFDictionarySetValue(q, kSecAttrAccessible, kSecAttrAccessibleAfterFirstUnlock);
    CFDictionarySetValue(q, kSecAttrLabel, text);
    // An item already there is not overwritten: the status is then errSecDuplicateItem (-25299).
    const OSStatus status = SecItemAdd(q, nullptr);
    CFRelease(value);
    CFRelease(text);
    CFRelease(q);
    return int(status);
  }

  int remove(const Item& item) override {
    CFMutableDictionaryRef q = baseQuery(item);
    CFDictionarySetValue(q, kSecAttrSynchronizable, kSecAttrSynchronizableAny);
    const OSStatus status = SecItemDelete(q);
    CFRelease(q);
    return int(status);
  }

  std::optional<QString> message(int status) override {
    CFStringRef text = SecCopyErrorMessageString(OSStatus(status), nullptr);
    if (!text) return std::nullopt;
    const QString out = QString::fromCFString(text);
    CFRelease(text);
    return out;
  }
};

}  // namespace

// The class holds no state, so a new instance per call behaves like a shared one.
std::shared_ptr<SyncedSecretStore> SyncedSecretStore::system() { return std::make_shared<MacSyncedSecretStore>(); }

}  // namespace veldin
#endif
