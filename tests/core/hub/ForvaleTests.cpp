// The forum key source, the forum request test, the refused flag and the help texts.
#include "core/hub/Forvale.h"
#include "core/hub/Tessaret.h"
#include "platform/SecretStore.h"

#include "support/FakeHub.h"

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// The pointer is initialised from fakeKeychain, so fakeKeychain has to stay declared before it:
// members are built in the order of their declaration.
class ForvaleTest : public ::testing::Test {
 protected:
  FakeKeychain fakeKeychain;
  MemorySecretStore* keychain = &fakeKeychain.store();
};

}  // namespace

// Blanks and line ends are cut from both ends, inner spaces stay, and data with nothing left
// counts as no key. A byte that is not valid UTF-8 becomes U+FFFD. In the last case the literal is
// split because "\xffb" would read the b as part of the hexadecimal escape.
TEST(ForvaleKey, StoredDataBecomesTheKey) {
  const struct {
    std::optional<QByteArray> data;
    std::optional<QString> key;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {QByteArray(), std::nullopt},
      {QByteArray("   \t "), std::nullopt},
      {QByteArray("\n\r\n"), std::nullopt},
      {QByteArray("abc123\n"), QString("abc123")},
      {QByteArray("  abc 123 \r\n"), QString("abc 123")},
      {QByteArray("a\xff" "b"), QString("a") + QChar(0xFFFD) + "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Forvale::keyFrom(c.data), c.key);
}

// The key is not cached, so one stored or removed while the application runs counts from the next
// call on.
TEST_F(ForvaleTest, TheKeychainIsReadAfreshOnEveryCall) {
  EXPECT_EQ(Forvale::readKey(), std::nullopt);
  EXPECT_EQ(Forvale::problem(), Forvale::missingKey());
  keychain->set("forvale", "clé-1\n");  // stored while the application runs
  EXPECT_EQ(Forvale::readKey(), QString::fromUtf8("clé-1"));
  EXPECT_EQ(Forvale::problem(), std::nullopt);
  Forvale::setRefused(true);
  EXPECT_EQ(Forvale::problem(), Forvale::wrongKey());
  keychain->clear("forvale");
  // The refused flag is still set here, yet the missing key is what gets reported: the flag
  // matters only while there is a key.
  EXPECT_EQ(Forvale::problem(), Forvale::missingKey());
  keychain->set("tessaret", "hub-token");  // another account is not the forum key
  EXPECT_EQ(Forvale::readKey(), std::nullopt);
}

TEST_F(ForvaleTest, AnotherKeySourceStandsInForTheKeychain) {
  keychain->set("forvale", "from-keychain");
  Forvale::setReadKey([] { return std::optional<QString>("from-source"); });
  EXPECT_EQ(Forvale::readKey(), QString("from-source"));
  // An empty function brings the keychain back. It also keeps the replacement from staying in
  // place for the tests that run after this one.
  Forvale::setReadKey({});
  EXPECT_EQ(Forvale::readKey(), QString("from-keychain"));
}

// Path, query and port play no part. The host has to match as a whole, so one that merely begins
// with the forum's name is not the forum.
TEST(ForvaleRequests, OnlyTheHostDecides) {
  const struct {
    const char* url;
    bool forum;
  } cases[] = {
      {"https://forvale.qimco.fr/api/index.php/v1/forvale/topics", true},
      {"https://forvale.qimco.fr/anything/else?x=1", true},
      {"https://forvale.qimco.fr:8443/", true},
      {"https://tessaret.qimco.fr/api/index.php/v1/forvale/topics", false},
      {"https://forvale.qimco.fr.example.org/", false},
      {"/api/index.php/v1/forvale/topics", false},  // no host: a hub request
      {"", false},
  };
  for (const auto& c : cases) {
    HttpRequest r;
    r.url = QUrl(c.url);
    EXPECT_EQ(Forvale::isCommunity(r), c.forum) << c.url;
  }
  // With a shared host every hub request would pass for a forum request.
  EXPECT_NE(Forvale::base().host(), TessaretAPI::base().host());
}

// The flag outlives each row, so the order of the rows matters. Each row after the first expects
// the opposite of the one before it, so an answer that left the flag untouched would fail. An
// answer that is not HTTP clears it, as 200 and 404 do.
TEST(ForvaleFlag, ReadAnswersSetItLastWriteWins) {
  const struct {
    bool isHttp;
    int status;
    bool refused;
  } cases[] = {{true, 401, true}, {true, 200, false}, {true, 403, true},
               {false, 0, false}, {true, 401, true},  {true, 404, false}};
  for (const auto& c : cases) {
    HttpResult r;
    r.isHttp = c.isHttp;
    r.status = c.status;
    Forvale::noteReadAnswer(r);
    EXPECT_EQ(Forvale::refused(), c.refused) << c.status;
  }
}

TEST(ForvaleTexts, HelpTextsNameTheForumAndTheCommand) {
  const QString host = Forvale::base().host();
  EXPECT_EQ(Forvale::notices(), QStringList({Forvale::missingKey(), Forvale::wrongKey(), Forvale::noRight()}));
  EXPECT_TRUE(Forvale::missingKey().startsWith(QString::fromUtf8("Veldin n’a pas encore sa clé Forvale (") + host + ")"));
  EXPECT_TRUE(Forvale::missingKey().contains(QString::fromUtf8("l’administration d’") + host + " › "));
  EXPECT_TRUE(Forvale::wrongKey().startsWith(host + " refuse la clé Forvale"));
  EXPECT_TRUE(Forvale::noRight().contains("sur " + host + ","));
  // The texts hold a "<host>" placeholder that has to be replaced by the forum's real host before
  // they are shown.
  EXPECT_FALSE(Forvale::noRight().contains("<host>"));
  for (const QString& text : {Forvale::missingKey(), Forvale::wrongKey()}) {
    EXPECT_FALSE(text.contains("<host>"));
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("(Terminal) : ") + Forvale::keychainCommand()));
  }
}

#ifndef Q_OS_MACOS
TEST(ForvaleTexts, TheLinuxCommandReadsTheKeyFromStandardInput) {
  const QString command = Forvale::keychainCommand();
  EXPECT_TRUE(command.startsWith("secret-tool store "));
  // Nothing stands for the key: secret-tool asks for it (or reads it from a pipe).
  EXPECT_FALSE(command.contains("LA_CL"));
  EXPECT_FALSE(command.contains(" -w"));
  // The item is the one the keychain backend looks up.
  EXPECT_TRUE(command.endsWith(" xdg:schema org.qt.keychain server veldin user forvale type plaintext"))
      << command.toStdString();
}
#endif
