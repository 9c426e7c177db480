/*
 * Exercises the shared key functions against an in-memory secret store that the fixture installs
 * as the process-wide shared one, so those tests need no real keychain. A test seeds copies with
 * put, calls write, lookup, check or sendAndCheck, then compares the status number or the French
 * explanation built from it. The last test clears the shared store instead and checks what callers
 * get on a system other than macOS.
 */
#include "core/local/SharedKey.h"

#include "platform/SyncedSecretStore.h"

#include <gtest/gtest.h>

using namespace veldin;

namespace {
const SyncedSecretStore::Item orvoItem{SharedKey::service, SharedKey::orvoAccount, SharedKey::group};

// The shared store is global state, so TearDown clears it to keep one test's copies from reaching
// the next. GoogleTest builds a new fixture per test, which gives each one an empty store.
class SharedKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { SyncedSecretStore::setShared(store); }
  void TearDown() override { SyncedSecretStore::setShared(nullptr); }
  std::shared_ptr<MemorySyncedSecretStore> store = std::make_shared<MemorySyncedSecretStore>();
};
}  // namespace

// The source is trimmed before it is compared or returned: "  key\n" equals the shared "key" and
// needs no copy, while " key\n" with nothing shared yields "key". A source that is absent or blank
// yields nothing, so it can't replace a shared key.
TEST(SharedKeyText, NeedsCopyOnlyForANewNonBlankKey) {
  const struct {
    std::optional<QString> source, shared, result;
  } cases[] = {
      {std::nullopt, QStringLiteral("k"), std::nullopt},
      {QStringLiteral(" \t\n "), std::nullopt, std::nullopt},
      {QStringLiteral("  key\n"), QStringLiteral("key"), std::nullopt},
      {QStringLiteral(" key\n"), std::nullopt, QStringLiteral("key")},
      {QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("new")},
  };
  for (const auto& c : cases) EXPECT_EQ(SharedKey::needsCopy(c.source, c.shared), c.result);
}

TEST_F(SharedKeyTest, ExplainsStatusesWithTheirCode) {
  // Only -50 is given a store message here. It shows that a status without a French text of its
  // own uses the store's message, and that -1, which has neither, ends in the general wording.
  store->setMessage(-50, QStringLiteral("One or more parameters passed to a function were not valid."));
  const struct {
    int status;
    QString text;
  } cases[] = {
      {0, QStringLiteral("aucune erreur")},
      {-34018, QString::fromUtf8("cette copie de Veldin n’est pas signée pour partager la clé (code -34018)")},
      {-25308, QString::fromUtf8("le trousseau est verrouillé (appareil pas encore déverrouillé) (code -25308)")},
      {-25300, QString::fromUtf8("la clé n’est pas dans le trousseau (code -25300)")},
      {-25299, QString::fromUtf8("une autre copie de la clé gêne (code -25299)")},
      {-25291, QStringLiteral("trousseau indisponible (code -25291)")},
      {-50, QStringLiteral("One or more parameters passed to a function were not valid. (code -50)")},
      {-1, QStringLiteral("erreur du trousseau (code -1)")},
  };
  for (const auto& c : cases) EXPECT_EQ(SharedKey::explain(c.status), c.text) << c.status;
}

TEST_F(SharedKeyTest, WriteReplacesEveryCopyAndCheckReadsTheSyncedOne) {
  // Two copies of the same item, one synced and one local, must both give way to a single synced
  // copy.
  store->put(orvoItem, {"old synced", true, {}});
  store->put(orvoItem, {"old local", false, {}});
  EXPECT_EQ(SharedKey::write(QStringLiteral("k\u00E9y"), SharedKey::orvoAccount), 0);
  const auto copies = store->copies(orvoItem);
  ASSERT_EQ(copies.size(), 1);
  // Keys are stored as UTF-8, so the one character U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(copies[0].data, QByteArray("k\xC3\xA9y"));
  EXPECT_TRUE(copies[0].synced);
  EXPECT_EQ(copies[0].label, QString::fromUtf8("Veldin : clé de la boîte d’Orvo"));
  EXPECT_EQ(SharedKey::check(QStringLiteral("k\u00E9y"), SharedKey::orvoAccount), std::nullopt);
  EXPECT_EQ(SharedKey::read(SharedKey::orvoAccount), QStringLiteral("k\u00E9y"));
  EXPECT_EQ(SharedKey::check(QStringLiteral("other"), SharedKey::orvoAccount),
            QString::fromUtf8("la copie iCloud ne correspond pas à la clé d’Orvo"));
  EXPECT_EQ(SharedKey::sendAndCheck(QStringLiteral("new"), SharedKey::orvoAccount), std::nullopt);
}

TEST_F(SharedKeyTest, OnlyALocalCopyIsNotFoundByTheCheck) {
  store->put(orvoItem, {"key", false, {}});
  // With false as second argument the lookup accepts a local copy. The check insists on the synced
  // one, so the same store makes it report -25300.
  EXPECT_EQ(SharedKey::lookup(SharedKey::orvoAccount, false), (std::pair<std::optional<QString>, int>{"key", 0}));
  EXPECT_EQ(SharedKey::check(QStringLiteral("key"), SharedKey::orvoAccount),
            QString::fromUtf8("relecture de la copie iCloud impossible : la clé n’est pas dans le trousseau (code -25300)"));
}

TEST_F(SharedKeyTest, DataThatIsNotUtf8ReadsAsAbsent) {
  // FF and FE can't occur in UTF-8. The lookup still returns status 0, only without a text, so the
  // check reports a mismatch and not a failed read.
  store->put(orvoItem, {"\xff\xfe", true, {}});
  EXPECT_EQ(SharedKey::lookup(SharedKey::orvoAccount, true), (std::pair<std::optional<QString>, int>{std::nullopt, 0}));
  EXPECT_EQ(SharedKey::check(QStringLiteral("key"), SharedKey::orvoAccount),
            QString::fromUtf8("la copie iCloud ne correspond pas à la clé d’Orvo"));
}

TEST_F(SharedKeyTest, AnUnsignedBuildIsRefusedEverywhere) {
  store->failLookups(-34018);
  store->failAdds(-34018);
  EXPECT_EQ(SharedKey::write(QStringLiteral("k"), SharedKey::orvoAccount), -34018);
  EXPECT_EQ(SharedKey::sendAndCheck(QStringLiteral("k"), SharedKey::orvoAccount),
            QString::fromUtf8("écriture refusée : cette copie de Veldin n’est pas signée pour partager la clé (code -34018)"));
  EXPECT_EQ(SharedKey::lookup(SharedKey::orvoAccount, false).second, -34018);
}

TEST(SharedKeyOnThisSystem, TheSynchronisedKeychainIsUnavailableOffMacOS) {
#ifdef __APPLE__
  GTEST_SKIP() << "macOS has the synchronised keychain";
#else
  // With no store injected, write and lookup both return -25291 as an ordinary status.
  SyncedSecretStore::setShared(nullptr);
  EXPECT_EQ(SharedKey::write(QStringLiteral("k"), SharedKey::orvoAccount), -25291);
  EXPECT_EQ(SharedKey::lookup(SharedKey::orvoAccount, false), (std::pair<std::optional<QString>, int>{std::nullopt, -25291}));
  EXPECT_EQ(SharedKey::sendAndCheck(QStringLiteral("k"), SharedKey::orvoAccount),
            QStringLiteral("écriture refusée : trousseau indisponible (code -25291)"));
#endif
}
