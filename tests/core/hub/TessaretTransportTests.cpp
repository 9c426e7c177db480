// Building hub and forum requests and mapping their answers, with a scripted send function.
#include "core/base/Defaults.h"
#include "core/hub/Forvale.h"
#include "core/hub/Tessaret.h"
#include "core/hub/TessaretEndpoints.h"
#include "platform/SecretStore.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::Answer;
using TessaretAPI::WriteAnswer;

namespace {

// Decodes a list of plain strings. An entry of another type, such as the 1 in the status table
// below, makes the whole read unavailable.
struct Items {
  QList<QString> ids;
  static Items decode(const JsonValue& v) {
    Items out;
    for (const auto& e : v.member("items").elements()) out.ids.append(e.as<QString>());
    return out;
  }
};

// A send function that records what it is given and answers from a script, on a later turn.
class ScriptedSend {
 public:
  using Script = std::function<HttpResult(const HttpRequest&)>;
  // The script and the log live in one shared State, so copies of this object and the functions it
  // hands out all write to the same list of requests.
  explicit ScriptedSend(Script script) : state_(std::make_shared<State>()) { state_->script = script; }
  // Gives the same status and body to each request, however many are sent.
  static ScriptedSend status(int status, QByteArray body = {}) {
    return ScriptedSend([=](const HttpRequest&) {
      HttpResult r;
      r.status = status;
      r.body = body;
      return r;
    });
  }
  SendFunction fn() const {
    // The function holds the State and not this object, so it stays usable after a temporary is
    // gone, as in failing().fn().
    auto state = state_;
    return [state](HttpRequest r) { return answer(state, std::move(r)); };
  }
  const QList<HttpRequest>& sent() const { return state_->sent; }

 private:
  struct State {
    Script script;
    QList<HttpRequest> sent;
  };
  // Takes its parameters by value because a coroutine keeps such copies in its own frame; a
  // reference to the caller's request could be dead by the time the coroutine resumes.
  static QCoro::Task<HttpResult> answer(std::shared_ptr<State> state, HttpRequest r) {
    // Logged before the wait and before the script runs, so a request counts as sent even when the
    // script throws.
    state->sent.append(r);
    // A wait of zero still goes through the event loop, so the caller is really suspended, as with
    // a network call. An exception from the script then surfaces where the caller awaits the
    // result.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return state->script(r);
  }
  std::shared_ptr<State> state_;
};

// Something came back, but it was not HTTP. This differs from a transport failure, which throws,
// and the two treat the forum's refused flag differently.
HttpResult notHttp() {
  HttpResult r;
  r.isHttp = false;
  return r;
}

ScriptedSend failing() {
  // The return type has to be written out: with only a throw in the body it would be deduced as
  // void, which does not fit Script.
  return ScriptedSend([](const HttpRequest&) -> HttpResult {
    throw TransportError(TransportError::Kind::connectionRefused, "connexion refusée");
  });
}

// Replaces the keychain with one held in memory that starts without a forum key; a test that needs
// one calls storeKey first. The pointer is declared after fakeKeychain because it points into it.
class TransportTest : public ::testing::Test {
 protected:
  void storeKey(const QByteArray& key) { fakeKeychain.setForumKey(key); }
  FakeKeychain fakeKeychain;
  MemorySecretStore* keychain = &fakeKeychain.store();
};

}  // namespace

TEST_F(TransportTest, RequestsGoToTheSiteOfTheirPathWithItsCredential) {
  storeKey("forum-key");
  // The path alone decides the site: those under v1/forvale go to the forum, the others to the
  // hub. Query items come out sorted and escaped, so "a+b c&d" becomes a%2Bb%20c%26d.
  const struct {
    TessaretAPI::Path path;
    QMap<QString, QString> query;
    const char* url;
    bool forum;
  } cases[] = {
      {"v1/notes", {}, "https://tessaret.qimco.fr/api/index.php/v1/notes", false},
      {"v1/forvale/releases", {}, "https://forvale.qimco.fr/api/index.php/v1/forvale/releases", true},
      {"v1/forvale/topics",
       {{"status", "open"}, {"limit", "100"}},
       "https://forvale.qimco.fr/api/index.php/v1/forvale/topics?limit=100&status=open",
       true},
      {"v1/interactions/bugs",
       {{"q", "a+b c&d"}, {"filter[état]", "ouvert"}},
       "https://tessaret.qimco.fr/api/index.php/v1/interactions/bugs?"
       "filter%5B%C3%A9tat%5D=ouvert&q=a%2Bb%20c%26d",
       false},
      // Identifiers from outside stay one segment.
      {TessaretAPI::Endpoints::bug("12/../../admin?x=1#y"),
       {},
       "https://tessaret.qimco.fr/api/index.php/v1/interactions/bugs/12%2F..%2F..%2Fadmin%3Fx%3D1%23y",
       false},
      {TessaretAPI::Endpoints::topicReplies("été 7"),
       {},
       "https://forvale.qimco.fr/api/index.php/v1/forvale/topics/%C3%A9t%C3%A9%207/replies",
       true},
      {TessaretAPI::Endpoints::attachments(TessaretAPI::Endpoints::bug("9")),
       {},
       "https://tessaret.qimco.fr/api/index.php/v1/interactions/bugs/9/attachments",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The same hub token is offered for each row, so the forum rows also show that it is left out
    // there.
    const HttpRequest r = TessaretAPI::request(c.path, c.query, "hub-token");
    EXPECT_EQ(r.url.toString(QUrl::FullyEncoded), QString(c.url));
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.timeout, std::chrono::seconds(20));
    EXPECT_EQ(Forvale::isCommunity(r), c.forum);
    if (c.forum) {
      EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer forum-key"));
      EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
      EXPECT_FALSE(r.header("X-Joomla-Token"));
    } else {
      EXPECT_EQ(r.header("X-Joomla-Token"), QByteArray("hub-token"));
      EXPECT_EQ(r.header("Accept"), QByteArray("application/vnd.api+json, application/json"));
      EXPECT_FALSE(r.header("Authorization"));
    }
  }
}

TEST_F(TransportTest, EmptyQueryLeavesNoQueryPartAndNoKeyLeavesNoAuthorization) {
  // No key is stored in this test. The request must then go without a credential and not fall back
  // on the hub token.
  const HttpRequest r = TessaretAPI::request("v1/forvale/releases", {}, "hub-token");
  EXPECT_FALSE(r.url.hasQuery());
  // QUrl tells an empty query from no query and prints the first with a question mark at the end,
  // so the text is checked too.
  EXPECT_FALSE(r.url.toString().contains('?'));
  EXPECT_FALSE(r.header("Authorization"));
  EXPECT_FALSE(r.header("X-Joomla-Token"));
}

TEST_F(TransportTest, DotIdentifiersFormNoAddress) {
  // As path segments, two dots mean the parent, one dot the same place, and an empty identifier
  // would leave the address of the list. Escaping cannot help with these, so the address is made
  // invalid.
  for (const char* id : {"..", ".", ""}) {
    EXPECT_FALSE(TessaretAPI::request(TessaretAPI::Endpoints::bug(id), {}, "t").url.isValid()) << id;
  }
}

TEST_F(TransportTest, HubReadStatuses) {
  const QByteArray items = R"({"items":["a","b"]})";
  // Only a 200 with a body that decodes is ok; a 201 with the very same items is not. 401 and 403
  // mean signed out, and all the other rows are unavailable.
  const struct {
    int status;
    QByteArray body;
    Answer<Items>::Kind kind;
  } cases[] = {
      {200, items, Answer<Items>::Kind::ok},
      {200, R"({"items":[1]})", Answer<Items>::Kind::unavailable},
      {200, "not json", Answer<Items>::Kind::unavailable},
      {201, items, Answer<Items>::Kind::unavailable},
      {204, {}, Answer<Items>::Kind::unavailable},
      {302, items, Answer<Items>::Kind::unavailable},
      {401, {}, Answer<Items>::Kind::signedOut},
      {403, {}, Answer<Items>::Kind::signedOut},
      {404, {}, Answer<Items>::Kind::unavailable},
      {500, {}, Answer<Items>::Kind::unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto send = ScriptedSend::status(c.status, c.body);
    const auto answer = await(TessaretAPI::get<Items>(TessaretAPI::request("v1/notes", {}, "t"), send.fn()));
    EXPECT_EQ(answer.kind, c.kind);
    if (c.kind == Answer<Items>::Kind::ok) {
      EXPECT_EQ(answer.value->ids, QStringList({"a", "b"}));
    }
    // The flag belongs to the forum's key, so a hub answer leaves it down, even a 401.
    EXPECT_FALSE(Forvale::refused());
  }
  // Three ways to get no status at all: an answer that is not HTTP, a send that throws and a send
  // function that is empty. The caller sees the same case for each.
  const auto none = ScriptedSend([](const HttpRequest&) { return notHttp(); });
  EXPECT_EQ(await(TessaretAPI::get<Items>(TessaretAPI::request("v1/notes", {}, "t"), none.fn())).kind,
            Answer<Items>::Kind::unavailable);
  EXPECT_EQ(await(TessaretAPI::get<Items>(TessaretAPI::request("v1/notes", {}, "t"), failing().fn())).kind,
            Answer<Items>::Kind::unavailable);
  EXPECT_EQ(await(TessaretAPI::get<Items>(TessaretAPI::request("v1/notes", {}, "t"), SendFunction())).kind,
            Answer<Items>::Kind::unavailable);
}

TEST_F(TransportTest, ForumReadsKeepTheRefusedFlag) {
  storeKey("k");
  // Builds a fresh request on each call, so the stored key is there whatever the step before did.
  const auto read = [](const ScriptedSend& send) {
    return await(
        TessaretAPI::get<QJsonObject>(TessaretAPI::request("v1/forvale/releases", {}, "t"), send.fn()));
  };
  // Status, answer, flag afterwards; starting from the flag left by the row before.
  const struct {
    int status;  // 0: not HTTP, -1: transport failure
    Answer<QJsonObject>::Kind kind;
    bool refusedAfter;
  } steps[] = {
      {401, Answer<QJsonObject>::Kind::unavailable, true},
      {200, Answer<QJsonObject>::Kind::ok, false},
      {403, Answer<QJsonObject>::Kind::unavailable, true},
      {-1, Answer<QJsonObject>::Kind::unavailable, true},  // no answer: left as it was
      {404, Answer<QJsonObject>::Kind::unavailable, false},
      {401, Answer<QJsonObject>::Kind::unavailable, true},
      {0, Answer<QJsonObject>::Kind::unavailable, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.status);
    const ScriptedSend send = s.status == -1 ? failing()
                              : s.status == 0
                                  ? ScriptedSend([](const HttpRequest&) { return notHttp(); })
                                  : ScriptedSend::status(s.status, "{}");
    EXPECT_EQ(read(send).kind, s.kind);
    EXPECT_EQ(Forvale::refused(), s.refusedAfter);
  }
}

TEST_F(TransportTest, ForumCallsWithoutAKeySendNothing) {
  // A null array stands for nothing stored, the other for a stored key made only of white space;
  // both count as no key.
  for (const QByteArray& stored : {QByteArray(), QByteArray("  \n\t ")}) {
    keychain->clear("forvale");
    if (!stored.isNull()) storeKey(stored);
    // Raised beforehand for two checks: the flag is not touched, and the problem reported is still
    // the missing key rather than a wrong one.
    Forvale::setRefused(true);
    // The script would answer 200, so an unavailable read can only mean that nothing was sent.
    auto send = ScriptedSend::status(200, "{}");
    const auto read = await(
        TessaretAPI::get<QJsonObject>(TessaretAPI::request("v1/forvale/releases", {}, "t"), send.fn()));
    EXPECT_EQ(read.kind, Answer<QJsonObject>::Kind::unavailable);
    EXPECT_TRUE(Forvale::refused());  // untouched
    const auto written = await(TessaretAPI::write(TessaretAPI::Endpoints::topicReplies("4"), "POST",
                                                  {{"body", "merci"}}, "K", "t", send.fn()));
    EXPECT_EQ(written, WriteAnswer::refused(Forvale::missingKey()));
    EXPECT_TRUE(send.sent().isEmpty());
    EXPECT_EQ(Forvale::problem(), Forvale::missingKey());
  }
}

TEST_F(TransportTest, WriteSendsSortedJsonWithItsKey) {
  auto send = ScriptedSend::status(201);
  // Names are out of order at both levels. In the expected body they are sorted in each object,
  // while the array keeps its order, 2.5 stays a number and the slash in "x/y" is not escaped.
  const QJsonObject body{{"status", "resolved"},
                         {"attributes", QJsonObject{{"z", true}, {"a", QJsonArray{1, "x/y"}}}},
                         {"b", 2.5}};
  const auto answer = await(TessaretAPI::write(TessaretAPI::Endpoints::bug("31"), "PATCH", body,
                                               "KEY-1", "hub-token", send.fn()));
  EXPECT_EQ(answer, WriteAnswer::done());
  ASSERT_EQ(send.sent().size(), 1);
  // Refers to the list in the shared State, which send keeps alive until the test ends.
  const HttpRequest& r = send.sent().first();
  EXPECT_EQ(r.method, "PATCH");
  EXPECT_EQ(r.url.toString(), QString("https://tessaret.qimco.fr/api/index.php/v1/interactions/bugs/31"));
  EXPECT_EQ(r.header("Idempotency-Key"), QByteArray("KEY-1"));
  EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
  EXPECT_EQ(r.header("X-Joomla-Token"), QByteArray("hub-token"));
  EXPECT_EQ(r.header("Accept"), QByteArray("application/vnd.api+json, application/json"));
  EXPECT_EQ(r.timeout, std::chrono::seconds(20));
  EXPECT_EQ(r.body, QByteArray(R"({"attributes":{"a":[1,"x/y"],"z":true},"b":2.5,"status":"resolved"})"));
}

TEST_F(TransportTest, WriteStatuses) {
  storeKey("k");
  // Holds both a title and a message, so the rows that use it also show that the title wins.
  const QByteArray titled = R"({"errors":[{"title":"Statut inconnu"}],"message":"autre"})";
  // Any status from 200 to 299 in the table is done without a look at the body. The server's text
  // is shown for 409, 422 and 429, and for the hub's 403, but not for a 400, which is a plain
  // failure even with a title. 404, 405 and 501 mean the route is missing. The sites differ on
  // 401, where the hub signs out and the forum blames the key, and on 403, where the forum uses
  // its own text.
  const struct {
    bool forum;
    int status;
    QByteArray body;
    WriteAnswer expected;
  } cases[] = {
      {false, 200, {}, WriteAnswer::done()},
      {false, 201, {}, WriteAnswer::done()},
      {false, 299, "not read", WriteAnswer::done()},
      {false, 300, {}, WriteAnswer::failed()},
      {false, 302, {}, WriteAnswer::failed()},
      {false, 400, titled, WriteAnswer::failed()},
      {false, 401, {}, WriteAnswer::signedOut()},
      {false, 403, titled, WriteAnswer::refused("Statut inconnu")},
      {false, 404, {}, WriteAnswer::missing()},
      {false, 405, {}, WriteAnswer::missing()},
      {false, 409, titled, WriteAnswer::refused("Statut inconnu")},
      {false, 410, {}, WriteAnswer::failed()},
      {false, 422, "{}", WriteAnswer::refused("refusé")},
      {false, 429, "<html>", WriteAnswer::refused("refusé")},
      {false, 500, {}, WriteAnswer::failed()},
      {false, 501, {}, WriteAnswer::missing()},
      {false, 503, {}, WriteAnswer::failed()},
      {true, 201, {}, WriteAnswer::done()},
      {true, 401, titled, WriteAnswer::refused(Forvale::wrongKey())},
      {true, 403, titled, WriteAnswer::refused(Forvale::noRight())},
      {true, 422, titled, WriteAnswer::refused("Statut inconnu")},
      {true, 404, {}, WriteAnswer::missing()},
      {true, 500, {}, WriteAnswer::failed()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.forum ? "forum " : "hub ") << c.status);
    // Lowered before each row, so a write that raised it would be caught at that row and not
    // hidden by an earlier one.
    Forvale::setRefused(false);
    auto send = ScriptedSend::status(c.status, c.body);
    const TessaretAPI::Path path = c.forum ? TessaretAPI::Endpoints::topic("3") : TessaretAPI::Endpoints::bug("3");
    EXPECT_EQ(await(TessaretAPI::write(path, "PATCH", {{"status", "x"}}, "K", "t", send.fn())), c.expected);
    EXPECT_FALSE(Forvale::refused());  // writes never touch it
  }
  // Without a status a write is failed, whether the answer was not HTTP or the send threw.
  const auto none = ScriptedSend([](const HttpRequest&) { return notHttp(); });
  EXPECT_EQ(await(TessaretAPI::write("v1/interactions/bugs", "POST", {}, "K", "t", none.fn())),
            WriteAnswer::failed());
  EXPECT_EQ(await(TessaretAPI::write("v1/interactions/bugs", "POST", {}, "K", "t", failing().fn())),
            WriteAnswer::failed());
}

TEST(TessaretRefusal, MessageComesFromErrorsTitleThenErrorThenMessage) {
  // A field of the wrong type is passed over, so the title 7 gives way to the message "m". An
  // empty string is still a string and is taken as it is: an empty error beats the message. The
  // default text is used only when no field holds a string.
  const struct {
    const char* body;
    const char* text;
  } cases[] = {
      {R"({"errors":[{"title":"Déjà pris"}],"error":"e","message":"m"})", "Déjà pris"},
      {R"({"errors":[],"message":"Trop long"})", "Trop long"},
      {R"({"errors":[{"detail":"d"}],"error":"Conflit","message":"m"})", "Conflit"},
      {R"({"errors":[{"title":7}],"message":"m"})", "m"},
      {R"({"errors":["texte"],"error":"e"})", "e"},
      {R"({"errors":{"title":"t"},"error":"e"})", "e"},
      {R"({"error":42,"message":"Lent"})", "Lent"},
      {R"({"error":"","message":"m"})", ""},
      {R"({"errors":[{"title":""}]})", ""},
      {R"({"detail":"x"})", "refusé"},
      {R"(["a"])", "refusé"},
      {"plain text", "refusé"},
      {"", "refusé"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TessaretAPI::refusalText(c.body), QString::fromUtf8(c.text)) << c.body;
}

TEST(TessaretActionKey, KnownVectorsAndShape) {
  EXPECT_EQ(TessaretAPI::actionKey("abc"), QString("BA7816BF-8F01-5FEA-8141-40DE5DAE2223"));
  EXPECT_EQ(TessaretAPI::actionKey(QStringList{"abc"}), QString("BA7816BF-8F01-5FEA-8141-40DE5DAE2223"));
  // The parts are joined with this character before the key is made, so "ab", "c" and "a", "bc"
  // give different keys. A part that holds the character itself counts as two parts, as the
  // comparisons below show.
  const QString sep(QChar(0x1F));
  EXPECT_EQ(TessaretAPI::actionKey("a", "b", "c"), TessaretAPI::actionKey("a" + sep + "b" + sep + "c"));
  EXPECT_EQ(TessaretAPI::actionKey("a", QString("b") + sep + "c"), TessaretAPI::actionKey("a", "b", "c"));
  // No parts and a single empty part join to the same empty text, hence the same key.
  EXPECT_EQ(TessaretAPI::actionKey(QStringList{}), TessaretAPI::actionKey(QStringList{""}));
  EXPECT_EQ(TessaretAPI::actionKey(), TessaretAPI::actionKey(""));
  EXPECT_NE(TessaretAPI::actionKey("ab", "c"), TessaretAPI::actionKey("a", "bc"));
  EXPECT_NE(TessaretAPI::actionKey("reply", "bug", "12"), TessaretAPI::actionKey("reply", "bug", "13"));

  // The shape of a version 5 UUID in capitals: the third group starts with 5 and the fourth with
  // 8, 9, A or B.
  const QRegularExpression shape("^[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  for (const QStringList& parts : {QStringList{"abc"}, QStringList{"é", "🙂"}, QStringList{"x", "", "y"},
                                   QStringList{}})
    EXPECT_TRUE(shape.match(TessaretAPI::actionKey(parts)).hasMatch()) << parts.join('|').toStdString();

  // Unlike an action key, this one must differ from call to call. 36 is 32 hexadecimal digits and
  // four hyphens.
  const QString fresh = TessaretAPI::randomKey();
  EXPECT_EQ(fresh.size(), 36);
  EXPECT_EQ(fresh, fresh.toUpper());
  EXPECT_NE(fresh, TessaretAPI::randomKey());
}

TEST(TessaretAnswer, MapKeepsTheCase) {
  // The mapping function runs on an ok value: one identifier in, the count 1 out, with the
  // answer's type changed to match.
  const auto ok = Answer<Items>::ok(Items{{"a"}}).map([](const Items& i) { return i.ids.size(); });
  EXPECT_EQ(ok.kind, Answer<qsizetype>::Kind::ok);
  EXPECT_EQ(*ok.value, 1);
  // There is no value to map here, so the kind is carried over to the new type and the value stays
  // empty.
  const auto out = Answer<Items>::signedOut().map([](const Items& i) { return i.ids; });
  EXPECT_EQ(out.kind, Answer<QStringList>::Kind::signedOut);
  EXPECT_FALSE(out.value);
  EXPECT_EQ(Answer<Items>::unavailable().map([](const Items&) { return 0; }).kind,
            Answer<int>::Kind::unavailable);
}

TEST(TessaretBase, ASiteAddressSettingMustBeSecureAndBare) {
  const QUrl builtIn("https://built.in");
  // A usable setting is an https address with nothing but a host and perhaps a port; a lone slash
  // at the end is dropped. A path, a query, a user name or a missing scheme gives the built-in
  // address, as does an empty setting. Plain http passes here only for 127.0.0.1.
  const struct {
    const char* setting;  // nullptr: no setting
    const char* base;
  } cases[] = {
      {nullptr, "https://built.in"},
      {"https://hub.example.org", "https://hub.example.org"},
      {"https://hub.example.org/", "https://hub.example.org"},
      {"https://hub.example.org:8443", "https://hub.example.org:8443"},
      {"http://127.0.0.1:18443", "http://127.0.0.1:18443"},  // a hub tried by hand on this machine
      {"http://hub.example.org", "https://built.in"},        // never the token in the clear
      {"https://hub.example.org/joomla", "https://built.in"},
      {"https://hub.example.org?x=1", "https://built.in"},
      {"https://user:pw@hub.example.org", "https://built.in"},
      {"hub.example.org", "https://built.in"},
      {"", "https://built.in"},
  };
  Defaults defaults = Defaults::standard();
  for (const auto& c : cases) {
    if (c.setting)
      defaults.setString("test.base", c.setting);
    else
      defaults.remove("test.base");
    // configuredBase is given just the name of the setting and looks the value up itself, so the
    // change is written out first.
    defaults.sync();
    EXPECT_EQ(TessaretAPI::configuredBase("test.base", builtIn), QUrl(c.base)) << (c.setting ? c.setting : "none");
  }
  // The last row leaves a value in the standard settings, which would otherwise outlive the test.
  defaults.remove("test.base");
}
