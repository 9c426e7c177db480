// One sign-in attempt: random texts, the authorize address, the answer check and the token
// exchange against the fake hub's token endpoint.
#include "core/hub/Tessaret.h"
#include "core/hub/TessaretLogin.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using LoginError = TessaretLogin::LoginError;

namespace veldin {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the same namespace as
// TessaretLogin. It prints the kind as a number with the code in brackets, which makes a failed
// comparison readable.
void PrintTo(const TessaretLogin::LoginError& e, std::ostream* os) {
  *os << int(e.kind()) << "(" << e.code().toStdString() << ")";
}
}  // namespace veldin

namespace {

// Serves the tests that only build or check addresses; the exchange tests below take the base from
// TessaretAPI instead.
const QUrl hubBase("https://tessaret.qimco.fr");

// Keeps the items in the order of the address, so callers can check sorting as well as values.
QList<QPair<QString, QString>> itemsOf(const QUrl& url) {
  return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

// Gives the first item of that name, or a null string when there is none.
QString item(const QList<QPair<QString, QString>>& items, const QString& name) {
  for (const auto& [n, v] : items)
    if (n == name) return v;
  return {};
}

// The form items of a token request body, decoded.
QList<QPair<QString, QString>> formOf(const QByteArray& body) {
  return QUrlQuery(QString::fromLatin1(body)).queryItems(QUrl::FullyDecoded);
}

// Turns a thrown LoginError into a value that can be compared, with nullopt for a call that
// returned. Other exceptions go through and fail the test.
std::optional<LoginError> errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const LoginError& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace

TEST(TessaretLoginRandom, FreshUrlSafeTextsOfFortyThreeCharacters) {
  const TessaretLogin a("veldin", hubBase), b("veldin", hubBase);
  // 43 characters is the shortest verifier PKCE allows, and this alphabet needs no escaping in an
  // address.
  const QRegularExpression alphabet("^[A-Za-z0-9_-]{43}$");
  for (const QString& s : {a.state(), b.state(), TessaretLogin::random()})
    EXPECT_TRUE(alphabet.match(s).hasMatch()) << s.toStdString();
  EXPECT_NE(a.state(), b.state());
  // The verifier is read back from the token request, where it is sent.
  const auto verifierOf = [](const TessaretLogin& l) { return item(formOf(l.tokenRequest("c").body), "code_verifier"); };
  EXPECT_TRUE(alphabet.match(verifierOf(a)).hasMatch());
  EXPECT_NE(verifierOf(a), verifierOf(b));
  // The state travels openly in the authorize address, so a verifier equal to it would be given
  // away before the exchange.
  EXPECT_NE(verifierOf(a), a.state());
}

TEST(TessaretLoginPkce, ChallengeOfTheKnownVerifier) {
  // In the S256 method the challenge is the SHA-256 of the verifier's text in base64url without
  // padding. A fixed pair checks the function against something other than itself.
  EXPECT_EQ(TessaretLogin::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            QString("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(TessaretLoginAuthorize, SortedItemsFullyEncodedWithTheVerifiersChallenge) {
  const TessaretLogin login("veldin", hubBase);
  EXPECT_EQ(login.redirect(), QString("veldin://auth"));
  const QUrl url = login.authorizeURL();
  EXPECT_EQ(url.toString(QUrl::RemoveQuery), QString("https://tessaret.qimco.fr/index.php"));
  const auto items = itemsOf(url);
  // Comparing the list of names checks both that the items are sorted and that no other item was
  // added.
  QStringList names;
  for (const auto& i : items) names << i.first;
  EXPECT_EQ(names, QStringList({"client", "code_challenge", "code_challenge_method", "format", "option",
                                "plugin", "redirect_uri", "state", "task"}));
  EXPECT_EQ(item(items, "client"), QString("veldin"));
  EXPECT_EQ(item(items, "code_challenge_method"), QString("S256"));
  EXPECT_EQ(item(items, "format"), QString("raw"));
  EXPECT_EQ(item(items, "option"), QString("com_ajax"));
  EXPECT_EQ(item(items, "plugin"), QString("dunmeresso"));
  EXPECT_EQ(item(items, "state"), login.state());
  EXPECT_EQ(item(items, "task"), QString("authorize"));
  // QUrl may leave a colon or slash as it is inside a query, so the escapes are checked in the
  // query and in the full encoded address.
  EXPECT_TRUE(url.query(QUrl::FullyEncoded).contains("redirect_uri=veldin%3A%2F%2Fauth"));
  EXPECT_TRUE(url.toEncoded().contains("redirect_uri=veldin%3A%2F%2Fauth"));
  // The challenge sent first must match the verifier the same object sends later, or the token
  // endpoint could not pair the two steps.
  const QString verifier = item(formOf(login.tokenRequest("c").body), "code_verifier");
  EXPECT_EQ(item(items, "code_challenge"), TessaretLogin::challenge(verifier));
}

TEST(TessaretLoginAnswer, OnlyTheClientsSchemeAndTheAuthHost) {
  const struct {
    const char* url;
    bool answer;
  } cases[] = {
      {"veldin://auth?code=1&state=2", true},
      {"veldin://auth", true},
      {"veldin://auth/path#frag", true},
      {"VELDIN://auth?code=1", false},
      {"Veldin://auth", false},
      {"veldin://AUTH?code=1", false},
      {"veldin://update?x=1", false},
      {"other://auth", false},
      {"veldin:auth", false},
      {"veldin:///auth", false},
      {"veldin", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TessaretLogin::isAnswer(c.url, "veldin"), c.answer) << c.url;
}

TEST(TessaretLoginAnswer, StateFirstThenErrorThenCode) {
  const TessaretLogin login("veldin", hubBase);
  const QString s = login.state();
  // Scheme and host come first, then the state, then an error, then the code. A refusal with a
  // wrong state is therefore unexpected rather than refused, while the right state with both error
  // and code gives the refusal. An item without an equals sign counts as absent, and an empty code
  // is as bad as none.
  const struct {
    QString url;
    std::optional<QString> code;
    std::optional<LoginError> error;
  } cases[] = {
      {"veldin://auth?code=abc&state=" + s, QString("abc"), std::nullopt},
      {"veldin://auth?state=" + s + "&code=a%2Bb%20c", QString("a+b c"), std::nullopt},
      {"veldin://auth?state=" + s + "&error=access_denied&code=abc", std::nullopt,
       LoginError::refused("access_denied")},
      {"veldin://auth?error=access_denied&state=wrong", std::nullopt, LoginError::unexpected()},
      {"veldin://auth?error=access_denied", std::nullopt, LoginError::unexpected()},
      {"veldin://auth?code=abc&state=" + s + "x", std::nullopt, LoginError::unexpected()},
      {"veldin://auth?code=abc&state", std::nullopt, LoginError::unexpected()},
      {"veldin://auth?state=" + s + "&code=", std::nullopt, LoginError::unexpected()},
      {"veldin://auth?state=" + s + "&code", std::nullopt, LoginError::unexpected()},
      {"veldin://auth?state=" + s, std::nullopt, LoginError::unexpected()},
      {"veldin://auth?state=" + s + "&error&code=abc", QString("abc"), std::nullopt},  // no value: absent
      {"veldin://auth?state=" + s + "&state=other&code=abc", QString("abc"), std::nullopt},  // the first counts
      {"VELDIN://auth?code=abc&state=" + s, std::nullopt, LoginError::unexpected()},
      {"veldin://other?code=abc&state=" + s, std::nullopt, LoginError::unexpected()},
      {"pesk://auth?code=abc&state=" + s, std::nullopt, LoginError::unexpected()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    std::optional<QString> got;
    // When code() throws, got stays empty, so each row checks both that the right thing came out
    // and that the other did not.
    const auto error = errorOf([&] { got = login.code(c.url); });
    EXPECT_EQ(got, c.code);
    EXPECT_EQ(error, c.error);
  }
  // The answer to an earlier attempt fails the state check of a new one.
  const TessaretLogin again("veldin", hubBase);
  EXPECT_EQ(errorOf([&] { again.code("veldin://auth?code=abc&state=" + s); }), LoginError::unexpected());
}

TEST(TessaretLoginErrors, FrenchDescriptions) {
  // Serves as the reference text: codes without a text of their own, the empty one included, must
  // give exactly this.
  const QString general = LoginError::refused("invalid_grant").description();
  EXPECT_TRUE(general.startsWith(QString::fromUtf8("Tessaret a refusé la connexion.")));
  EXPECT_EQ(LoginError::refused("server_error").description(), general);
  EXPECT_EQ(LoginError::refused("").description(), general);
  EXPECT_EQ(LoginError::refused("ACCESS_DENIED").description(), general);  // exact codes only
  EXPECT_TRUE(LoginError::refused("access_denied").description().startsWith(QString::fromUtf8("Tu as refusé")));
  // Two codes share one text.
  EXPECT_EQ(LoginError::refused("unknown_client").description(), LoginError::refused("invalid_client").description());
  EXPECT_TRUE(LoginError::refused("unknown_client").description().contains("ne conna"));
  EXPECT_TRUE(LoginError::noToken().description().contains(QString::fromUtf8("Demande à Lavro d’activer Veldin")));
  EXPECT_TRUE(LoginError::unexpected().description().startsWith("Lien de connexion inattendu"));
  // what() returns bytes, so the accents survive only if they are read as UTF-8.
  EXPECT_EQ(QString::fromUtf8(LoginError::noToken().what()), LoginError::noToken().description());
  // Equality looks at the code as well as the kind, which the comparisons in the other tests rely
  // on.
  EXPECT_NE(LoginError::refused("a"), LoginError::refused("b"));
}

TEST(TessaretLoginToken, TheRequestCarriesTheSortedFormAndNothingElse) {
  const TessaretLogin login("veldin", hubBase);
  // The plus sign must go out as %2B, because form decoding would read a bare one as a space. The
  // accented letter becomes its two UTF-8 bytes, %C3%A9, and the slash stays as it is.
  const HttpRequest r = login.tokenRequest("c+d/é");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.timeout, std::chrono::seconds(20));
  EXPECT_EQ(r.url.toString(QUrl::FullyEncoded),
            QString("https://tessaret.qimco.fr/index.php?format=raw&option=com_ajax&plugin=dunmeresso&task=token"));
  // The content type is the only header, so no hub token or forum key goes along with the
  // exchange.
  ASSERT_EQ(r.headers.size(), 1);
  EXPECT_EQ(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  // The verifier is random for each login, so it is read from the body and put into the expected
  // text.
  const QString verifier = item(formOf(r.body), "code_verifier");
  EXPECT_EQ(r.body, "client_id=veldin&code=c%2Bd/%C3%A9&code_verifier=" + verifier.toLatin1() +
                        "&grant_type=authorization_code&redirect_uri=veldin://auth");
}

namespace {

// Runs the exchange against the fake token endpoint. Members are initialised in the order they are
// declared, so the fake exists before login reads TessaretAPI::base().
class TessaretLoginExchange : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fake.listening()); }
  std::pair<QString, QString> finish(const QString& code = "the-code") {
    return await(login.finish(code, fake.sender()));
  }
  FakeHub fake;
  TessaretLogin login{"veldin", TessaretAPI::base()};
};

}  // namespace

TEST_F(TessaretLoginExchange, GivesTheNameAndTokenOfTheSignedInUser) {
  // The extra field must be ignored rather than spoil the answer.
  fake.onToken(FakeResponse::json(200, R"({"name":"Lavro","api_token":"tok-1","extra":1})"));
  EXPECT_EQ(finish("a+b"), std::pair(QString("Lavro"), QString("tok-1")));
  ASSERT_EQ(fake.tokenRequests().size(), 1);
  const RecordedRequest seen = fake.tokenRequests().first();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.query, QString("format=raw&option=com_ajax&plugin=dunmeresso&task=token"));
  EXPECT_EQ(seen.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  EXPECT_FALSE(seen.hasHeader("X-Joomla-Token"));
  EXPECT_FALSE(seen.hasHeader("Authorization"));
  EXPECT_TRUE(seen.body.startsWith("client_id=veldin&code=a%2Bb&code_verifier="));
  EXPECT_TRUE(seen.body.endsWith("&grant_type=authorization_code&redirect_uri=veldin://auth"));
}

TEST_F(TessaretLoginExchange, EveryFailedExchangeIsARefusalOrNoToken) {
  // A missing, null or empty token with a name means the account has none. Everything else becomes
  // invalid_grant: a missing name, a token of the wrong type, a body that is not JSON, and
  // statuses other than 200, even a 201 with a complete body. The server's own error code, such as
  // access_denied, is not passed on.
  const struct {
    FakeResponse answer;
    LoginError error;
  } cases[] = {
      {FakeResponse::json(200, R"({"name":"Lavro"})"), LoginError::noToken()},
      {FakeResponse::json(200, R"({"name":"Lavro","api_token":null})"), LoginError::noToken()},
      {FakeResponse::json(200, R"({"name":"Lavro","api_token":""})"), LoginError::noToken()},
      {FakeResponse::json(200, R"({"api_token":"tok"})"), LoginError::refused("invalid_grant")},
      {FakeResponse::json(200, R"({"name":"Lavro","api_token":12})"), LoginError::refused("invalid_grant")},
      // A token that could not go in a header as one line is no token to keep.
      {FakeResponse::json(200, R"({"name":"Lavro","api_token":"tok\r\nX-Injected: yes"})"),
       LoginError::refused("invalid_grant")},
      {FakeResponse::json(200, R"({"name":"Lavro","api_token":"tok\u0000"})"), LoginError::refused("invalid_grant")},
      {FakeResponse::json(200, "<html>"), LoginError::refused("invalid_grant")},
      {FakeResponse::json(201, R"({"name":"Lavro","api_token":"tok"})"), LoginError::refused("invalid_grant")},
      {FakeResponse::json(400, R"({"error":"invalid_client"})"), LoginError::refused("invalid_grant")},
      {FakeResponse::json(401, R"({"error":"access_denied"})"), LoginError::refused("invalid_grant")},
      {FakeResponse::empty(302).withHeader("Location", "https://elsewhere.example/steal"),
       LoginError::refused("invalid_grant")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body.toStdString());
    fake.onToken(c.answer);
    // Starts empty on each pass, so an exchange that wrongly succeeds is seen as a missing error.
    std::optional<LoginError> error;
    try {
      finish();
    } catch (const LoginError& e) {
      error = e;
    }
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(TessaretLoginExchange, ATransportFailureIsPassedOnUnchanged) {
  // A dropped connection gives no answer to judge, so it must not turn into a LoginError; callers
  // can then tell network trouble from a refusal.
  fake.onToken(FakeResponse::drop());
  EXPECT_THROW(finish(), TransportError);
}
