// The in-memory keychain, the process-wide store and the bounded wait the keychain backend uses.
#include "platform/SecretStore.h"

#include "support/Await.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

TEST(MemorySecretStore, KeepsOneSecretPerAccount) {
  MemorySecretStore store;
  EXPECT_EQ(await(store.read("tessaret")), std::nullopt);
  auto pending = store.write("tessaret", "tok-1");
  EXPECT_FALSE(pending.isReady());  // answers on a later turn, as a real keychain would
  EXPECT_TRUE(await(std::move(pending)));
  EXPECT_TRUE(await(store.write("forvale", "key-1")));
  EXPECT_TRUE(await(store.write("tessaret", "tok-2")));  // replaces
  EXPECT_EQ(await(store.read("tessaret")), QByteArray("tok-2"));
  EXPECT_EQ(store.readNow("forvale"), QByteArray("key-1"));
  EXPECT_TRUE(await(store.remove("tessaret")));
  EXPECT_TRUE(await(store.remove("tessaret")));  // already gone
  EXPECT_EQ(store.readNow("tessaret"), std::nullopt);
  EXPECT_EQ(store.readNow("forvale"), QByteArray("key-1"));
  store.set("empty", QByteArray());
  EXPECT_EQ(store.readNow("empty"), QByteArray());  // an empty item is not an absent one
}

TEST(SecretStoreShared, TestsReplaceTheProcessWideStore) {
  auto memory = std::make_shared<MemorySecretStore>();
  SecretStore::setShared(memory);
  EXPECT_EQ(SecretStore::shared(), memory);
  SecretStore::setShared(std::make_shared<MemorySecretStore>());
  EXPECT_NE(SecretStore::shared(), memory);
  EXPECT_EQ(SecretStore::service(), QString("veldin"));
}

TEST(SecretWait, EndsWhenTheSignalComesOrTheTimeRunsOut) {
  QTimer answers;
  answers.setSingleShot(true);
  EXPECT_TRUE(SecretWait::until(&answers, &QTimer::timeout, 5s, [&] { answers.start(10ms); }));

  // A job that never answers (a keyring prompt left open) ends the wait at the time-out.
  QTimer silent;
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(SecretWait::until(&silent, &QTimer::timeout, 100ms, [] {}));
  EXPECT_GE(clock.elapsed(), 90);
  EXPECT_LT(clock.elapsed(), 3000);

  // An answer given while starting is not missed.
  QObject immediate;
  clock.restart();
  EXPECT_TRUE(SecretWait::until(&immediate, &QObject::objectNameChanged, 5s,
                                [&] { immediate.setObjectName("done"); }));
  EXPECT_LT(clock.elapsed(), 1000);

  // A job deleted meanwhile ends the wait too.
  auto* doomed = new QTimer;
  clock.restart();
  EXPECT_FALSE(SecretWait::until(doomed, &QTimer::timeout, 5s, [&] { doomed->deleteLater(); }));
  EXPECT_LT(clock.elapsed(), 1000);
}
