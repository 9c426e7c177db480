// The hub session: a sign-in against the fake hub's token endpoint, the answers that cannot sign
// in, a keychain that refuses the token, and the sign-out.
#include "app/services/TessaretSession.h"

#include "support/AppProcess.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/ReadCountingStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// A keychain that refuses every write and keeps what it held.
class RefusingStore final : public SecretStore {
 public:
  std::optional<QByteArray> held;
  QCoro::Task<std::optional<QByteArray>> read(QString) override {
    std::optional<QByteArray> copy = held;
    co_return copy;
  }
  QCoro::Task<bool> write(QString, QByteArray) override { co_return false; }
  QCoro::Task<bool> remove(QString) override {
    held.reset();
    co_return true;
  }
  std::optional<QByteArray> readNow(const QString&) override { return held; }
};

struct SessionFixture : ::testing::Test {
  QTemporaryDir dir;
  FakeHub hub;
  std::shared_ptr<SecretStore> store = std::make_shared<MemorySecretStore>();
  QList<QUrl> browsed;
  int activations = 0;
  bool askOnFirstUse = false;

  std::unique_ptr<TessaretSession> make() {
    TessaretSession::Services s;
    s.defaults = Defaults::iniFile(dir.filePath("d.ini"));
    s.secrets = store;
    s.send = hub.sender();
    s.openBrowser = [this](const QUrl& u) {
      browsed << u;
      return true;
    };
    s.activate = [this] { ++activations; };
    s.base = TessaretAPI::base();
    s.askOnFirstUse = askOnFirstUse;
    return std::make_unique<TessaretSession>(std::move(s));
  }
  // The answer the hub's consent page sends back for the last opened attempt.
  QString answerFor(const QUrl& authorize, const QString& code = "the-code") {
    const QString state = QUrlQuery(authorize).queryItemValue("state");
    return "veldin://auth?code=" + code + "&state=" + state;
  }
};

TEST_F(SessionFixture, ASignInStoresTheTokenAndTheName) {
  hub.onToken(FakeResponse::json(200, R"({"name":"Lavro","api_token":"tok-1"})"));
  auto session = make();
  EXPECT_FALSE(session->signedIn());
  QSignalSpy signedIn(session.get(), &TessaretSession::signedInChanged);
  session->start();
  ASSERT_EQ(browsed.size(), 1);
  await(session->finish(answerFor(browsed[0])));
  EXPECT_TRUE(session->signedIn());
  EXPECT_EQ(session->name(), "Lavro");
  EXPECT_EQ(session->message(), std::nullopt);
  EXPECT_EQ(signedIn.count(), 1);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(store->readNow("tessaret"), QByteArray("tok-1"));
  ASSERT_EQ(hub.tokenRequests().size(), 1);
  EXPECT_TRUE(hub.tokenRequests()[0].body.contains("code=the-code"));
  // A restart with the token in the keychain starts signed in, with the stored name.
  auto again = make();
  EXPECT_TRUE(again->signedIn());
  EXPECT_EQ(again->name(), "Lavro");
}

TEST_F(SessionFixture, AnAnswerWithoutAPendingAttemptOrForAnOlderOneIsUnexpected) {
  hub.onToken(FakeResponse::json(200, R"({"name":"Lavro","api_token":"tok-1"})"));
  const QString unexpected =
      QString::fromUtf8("Lien de connexion inattendu : relance « Se connecter avec Tessaret ».");
  auto session = make();
  await(session->finish("veldin://auth?code=x&state=y"));
  EXPECT_EQ(session->message(), unexpected);
  // Two consent pages: the first one's answer uses the second attempt up.
  session->start();
  session->start();
  EXPECT_EQ(session->message(), std::nullopt);
  await(session->finish(answerFor(browsed[0])));
  EXPECT_EQ(session->message(), unexpected);
  await(session->finish(answerFor(browsed[1])));
  EXPECT_EQ(session->message(), unexpected);
  EXPECT_FALSE(session->signedIn());
  EXPECT_TRUE(hub.tokenRequests().isEmpty());
}

TEST_F(SessionFixture, FailedExchangesLeaveTheirSentence) {
  auto session = make();
  session->start();
  await(session->finish("veldin://auth?error=access_denied&state=" +
                        QUrlQuery(browsed[0]).queryItemValue("state")));
  EXPECT_EQ(session->message(), QString::fromUtf8("Tu as refusé la connexion dans Tessaret. Relance « Se connecter avec Tessaret » pour recommencer."));
  hub.onToken(FakeResponse::drop());
  session->start();
  await(session->finish(answerFor(browsed[1])));
  EXPECT_EQ(session->message(), QString::fromUtf8("Tessaret ne répond pas. Vérifie ta connexion puis relance « Se connecter avec Tessaret »."));
  EXPECT_FALSE(session->signedIn());
}

TEST_F(SessionFixture, ARefusedSaveKeepsTheEarlierTokenAndSignedInFollowsTheStore) {
  hub.onToken(FakeResponse::json(200, R"({"name":"Nouveau","api_token":"tok-2"})"));
  auto refusing = std::make_shared<RefusingStore>();
  refusing->held = "tok-1";
  store = refusing;
  auto session = make();
  ASSERT_TRUE(session->signedIn());
  session->start();
  await(session->finish(answerFor(browsed[0])));
  EXPECT_EQ(session->message(), QString::fromUtf8("Le Trousseau refuse d’enregistrer l’accès. Relance « Se connecter avec Tessaret »."));
  EXPECT_EQ(refusing->held, QByteArray("tok-1"));
  EXPECT_TRUE(session->signedIn());
  // With nothing held, a refusal does not leave "Connecté" without a token.
  refusing->held.reset();
  session->start();
  await(session->finish(answerFor(browsed[1])));
  EXPECT_FALSE(session->signedIn());
}

TEST_F(SessionFixture, SigningOutRemovesTokenAndNameAndKeepsTheReason) {
  hub.onToken(FakeResponse::json(200, R"({"name":"Lavro","api_token":"tok-1"})"));
  auto session = make();
  session->start();
  await(session->finish(answerFor(browsed[0])));
  session->signOut(QStringLiteral("Reconnecte-toi."));
  EXPECT_FALSE(session->signedIn());
  EXPECT_EQ(session->name(), std::nullopt);
  EXPECT_EQ(session->message(), "Reconnecte-toi.");
  QCoreApplication::processEvents();
  EXPECT_EQ(store->readNow("tessaret"), std::nullopt);
  session->signOut();
  EXPECT_EQ(session->message(), std::nullopt);
  EXPECT_FALSE(make()->signedIn());
}

TEST_F(SessionFixture, TheTokenIsTheKeychainsTextAndAnEmptyOneIsNone) {
  EXPECT_EQ(await(TessaretSession::token(store)), std::nullopt);
  ASSERT_TRUE(await(store->write("tessaret", QByteArray())));
  EXPECT_EQ(await(TessaretSession::token(store)), std::nullopt);
  ASSERT_TRUE(await(store->write("tessaret", QString::fromUtf8("tök-1").toUtf8())));
  EXPECT_EQ(await(TessaretSession::token(store)), QString::fromUtf8("tök-1"));
}

// A session asked on first use (the process-wide one) waits on no keychain when it is made:
// whether the keychain holds a token is asked once, on the first question, and a sign-out before
// any question still tells the observers of a session that was in.
TEST_F(SessionFixture, ASessionAskedOnFirstUseReadsTheKeychainOnceOnTheFirstQuestion) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held);
    auto counting = std::make_shared<ReadCountingStore>();
    if (held) counting->set("tessaret", "tok-0");
    store = counting;
    askOnFirstUse = true;
    auto session = make();
    EXPECT_EQ(counting->reads.size(), 0);
    EXPECT_EQ(session->signedIn(), held);
    EXPECT_EQ(session->signedIn(), held);
    EXPECT_EQ(counting->reads.size(), 1);

    auto unasked = make();
    QSignalSpy changes(unasked.get(), &TessaretSession::signedInChanged);
    unasked->signOut();
    EXPECT_FALSE(unasked->signedIn());
    EXPECT_EQ(changes.size(), held ? 1 : 0);
  }
}

}  // namespace
