// Hub and forum calls end to end: requests built by the transport, sent through a real HTTP
// session to the fake hub and forum, and the requests they received.
#include "core/hub/Forvale.h"
#include "core/hub/Tessaret.h"
#include "core/hub/TessaretEndpoints.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;
using TessaretAPI::Answer;
using TessaretAPI::WriteAnswer;
namespace Endpoints = TessaretAPI::Endpoints;

namespace {

// Decodes a JSON:API list: the id sits on the row itself, the title under its attributes. A row
// that does not decode spoils the whole answer, as the 200 with a numeric id and no title shows in
// the status test further down.
struct BugRows {
  QStringList ids;
  QStringList titles;
  static BugRows decode(const JsonValue& v) {
    BugRows out;
    for (const auto& row : v.member("data").elements()) {
      out.ids << row.get<QString>("id");
      out.titles << row.member("attributes").get<QString>("title");
    }
    return out;
  }
};

// Decodes the forum's plain JSON, where the rows sit under "spaces" and have no attributes level.
struct Spaces {
  QStringList aliases;
  static Spaces decode(const JsonValue& v) {
    Spaces out;
    for (const auto& s : v.member("spaces").elements()) out.aliases << s.get<QString>("alias");
    return out;
  }
};

// Gives each test its own fake hub and forum, whose requests are recorded separately, so a test
// can tell which site was called and which was left alone.
class HubTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test waits on a server that
  // is not listening.
  void SetUp() override { ASSERT_TRUE(fake.listening()); }
  template <typename T>
  Answer<T> read(const TessaretAPI::Path& path, const QMap<QString, QString>& query = {}) {
    // The hub token is passed whatever the path. The request picks the site from the path, and a
    // forum request must leave this token out.
    return await(TessaretAPI::get<T>(TessaretAPI::request(path, query, "hub-token"), fake.sender()));
  }
  WriteAnswer write(const TessaretAPI::Path& path, const QByteArray& method, const QJsonObject& body,
                    const QString& key) {
    return await(TessaretAPI::write(path, method, body, key, "hub-token", fake.sender()));
  }
  FakeHub fake;
};

}  // namespace

TEST_F(HubTest, HubReadsCarryTheTokenAndDecodeJsonApi) {
  fake.on("GET", Endpoints::bugs(),
          FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {{"7", {{"title", "Plantage"}}},
                                                               {"9", {{"title", "Lenteur"}}}})));
  // The query is a map, so its items go out sorted by name: filter comes before page although it
  // is written second here. The brackets travel as %5B and %5D.
  const auto answer = read<BugRows>(Endpoints::bugs(), {{"page[limit]", "50"}, {"filter[status]", "new"}});
  ASSERT_TRUE(answer.isOk());
  EXPECT_EQ(answer.value->ids, QStringList({"7", "9"}));
  EXPECT_EQ(answer.value->titles, QStringList({"Plantage", "Lenteur"}));

  ASSERT_EQ(fake.hub.count(), 1);
  EXPECT_EQ(fake.forum.count(), 0);
  const RecordedRequest seen = fake.hub.last();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.path, QString("/api/index.php/v1/interactions/bugs"));
  EXPECT_EQ(seen.query, QString("filter%5Bstatus%5D=new&page%5Blimit%5D=50"));
  EXPECT_EQ(seen.header("X-Joomla-Token"), QByteArray("hub-token"));
  EXPECT_EQ(seen.header("Accept"), QByteArray("application/vnd.api+json, application/json"));
  EXPECT_FALSE(seen.hasHeader("Authorization"));
}

namespace {
// Whether any header line a site received carries a piece of a broken secret.
bool leaked(const RecordedRequest& seen) {
  // "abc" is what each broken secret holds before its break, so a secret cut short at the break
  // counts as leaked too, not just the injected line.
  for (const auto& [name, value] : seen.headers)
    if (name.contains("Injected") || value.contains("Injected") || value.contains("abc")) return true;
  return false;
}
}  // namespace

TEST_F(HubTest, SecretsHoldingALineBreakNeverReachAHeader) {
  // Covers CR LF, LF alone, CR alone and a zero byte. The last one needs its length of 5 spelled
  // out, since a plain C string would end at the zero and lose the X.
  const QList<QByteArray> broken{"abc\r\nX-Injected: yes", "abc\nX-Injected: yes", "abc\rX-Injected: yes",
                                 QByteArray("abc\0X", 5)};
  fake.on("GET", Endpoints::bugs(), FakeHub::jsonApi(401, FakeHub::jsonApiError("no token")));
  fake.on("GET", Endpoints::spaces(), FakeResponse::json(200, FakeHub::spaces({})));
  for (const QByteArray& secret : broken) {
    SCOPED_TRACE(secret.toStdString());
    // Both sites keep their requests from one pass to the next; clearing them makes the counts
    // below speak for this secret alone.
    fake.hub.clearRequests();
    fake.forum.clearRequests();
    // The hub token: the request goes without it, and the hub says who is signed out.
    const auto hub = await(TessaretAPI::get<BugRows>(
        TessaretAPI::request(Endpoints::bugs(), {}, QString::fromUtf8(secret)), fake.sender()));
    EXPECT_EQ(hub.kind, Answer<BugRows>::Kind::signedOut);
    ASSERT_EQ(fake.hub.count(), 1);
    EXPECT_FALSE(fake.hub.last().hasHeader("X-Joomla-Token"));
    EXPECT_FALSE(leaked(fake.hub.last()));
    // The forum key: no key at all, so nothing goes to the forum.
    fake.setForumKey(secret + "\n");
    // Trimming takes off the newline added at the end, but the break inside remains, so the whole
    // key is dropped rather than repaired.
    EXPECT_EQ(Forvale::readKey(), std::nullopt);
    EXPECT_EQ(read<Spaces>(Endpoints::spaces()).kind, Answer<Spaces>::Kind::unavailable);
    EXPECT_EQ(write(Endpoints::topicReplies("4"), "POST", {{"body", "merci"}}, "K"),
              WriteAnswer::refused(Forvale::missingKey()));
    EXPECT_EQ(fake.forum.count(), 0);
  }
  // A key source other than the keychain is held to the same rule.
  Forvale::setReadKey([] { return std::optional<QString>(QStringLiteral("abc\r\nX-Injected: yes")); });
  EXPECT_EQ(Forvale::readKey(), std::nullopt);
  // Built while the replaced key source is still in place, so its missing Authorization header can
  // be checked after the source is cleared. The source belongs to Forvale and not to the fixture,
  // so leaving it set would reach into later tests.
  const HttpRequest r = TessaretAPI::request(Endpoints::spaces(), {}, "hub-token");
  Forvale::setReadKey({});
  EXPECT_FALSE(r.header("Authorization"));
}

TEST_F(HubTest, HubReadStatusesOverTheWire) {
  // A 204 has no list to decode and a dropped connection has no status, yet both end as
  // unavailable. Only 401 and 403 mean signed out, whether or not they bring an error body.
  const struct {
    FakeResponse answer;
    Answer<BugRows>::Kind kind;
  } cases[] = {
      {FakeHub::jsonApi(204, {}), Answer<BugRows>::Kind::unavailable},
      {FakeHub::jsonApi(401, FakeHub::jsonApiError("expired")), Answer<BugRows>::Kind::signedOut},
      {FakeHub::jsonApi(403, {}), Answer<BugRows>::Kind::signedOut},
      {FakeHub::jsonApi(200, R"({"data":[{"id":7}]})"), Answer<BugRows>::Kind::unavailable},
      {FakeResponse::drop(), Answer<BugRows>::Kind::unavailable},
  };
  for (const auto& c : cases) {
    // Registering the route again replaces its answer, so each pass sees its own row.
    fake.on("GET", Endpoints::bugs(), c.answer);
    EXPECT_EQ(read<BugRows>(Endpoints::bugs()).kind, c.kind) << c.answer.status;
  }
}

TEST_F(HubTest, ForumReadsCarryTheKeyAndKeepTheRefusedFlag) {
  // The newline at the end, as a key read from a file might have, must be gone from the Bearer
  // header checked below.
  fake.setForumKey("forum-key\n");
  // Queued answers are used up one per read, in this order. The 401 raises the refused flag, the
  // 200 lowers it, the 403 raises it again and the 404 lowers it, because a 404 says nothing
  // against the key.
  fake.enqueue("GET", Endpoints::spaces(), FakeResponse::json(401, R"({"error":"bad key"})"));
  fake.enqueue("GET", Endpoints::spaces(), FakeResponse::json(200, FakeHub::spaces({QJsonObject{{"alias", "orbe"}}})));
  fake.enqueue("GET", Endpoints::spaces(), FakeResponse::json(403, "{}"));
  fake.enqueue("GET", Endpoints::spaces(), FakeResponse::json(404, "{}"));

  EXPECT_EQ(read<Spaces>(Endpoints::spaces()).kind, Answer<Spaces>::Kind::unavailable);
  EXPECT_TRUE(Forvale::refused());
  EXPECT_EQ(Forvale::problem(), Forvale::wrongKey());
  const auto ok = read<Spaces>(Endpoints::spaces());
  ASSERT_TRUE(ok.isOk());
  EXPECT_EQ(ok.value->aliases, QStringList({"orbe"}));
  EXPECT_FALSE(Forvale::refused());
  EXPECT_EQ(Forvale::problem(), std::nullopt);
  EXPECT_EQ(read<Spaces>(Endpoints::spaces()).kind, Answer<Spaces>::Kind::unavailable);
  EXPECT_TRUE(Forvale::refused());
  EXPECT_EQ(read<Spaces>(Endpoints::spaces()).kind, Answer<Spaces>::Kind::unavailable);
  EXPECT_FALSE(Forvale::refused());

  ASSERT_EQ(fake.forum.count(), 4);
  EXPECT_EQ(fake.hub.count(), 0);
  // All four reads were sent with the key, including those made while the flag was up: the flag
  // reports a problem but does not hold calls back.
  for (const auto& seen : fake.forum.requests()) {
    EXPECT_EQ(seen.path, QString("/api/index.php/v1/forvale/releases"));
    EXPECT_FALSE(seen.hasQuery);
    EXPECT_EQ(seen.header("Authorization"), QByteArray("Bearer forum-key"));
    EXPECT_EQ(seen.header("Accept"), QByteArray("application/json"));
    EXPECT_FALSE(seen.hasHeader("X-Joomla-Token"));
  }
}

TEST_F(HubTest, ForumCallsWithoutAKeySendNothing) {
  // A key of spaces counts as no key. The flag is raised by hand first to show that a call which
  // sends nothing leaves it as it was, since no answer came to judge the key.
  fake.setForumKey("   ");
  Forvale::setRefused(true);
  EXPECT_EQ(read<Spaces>(Endpoints::topics(), {{"space", "orbe"}}).kind, Answer<Spaces>::Kind::unavailable);
  EXPECT_EQ(write(Endpoints::topicReplies("5"), "POST", {{"body", "Merci"}}, "K"),
            WriteAnswer::refused(Forvale::missingKey()));
  EXPECT_EQ(fake.forum.count(), 0);
  EXPECT_TRUE(Forvale::refused());

  fake.setForumKey("k");  // stored while running: the next call sends
  fake.on("POST", Endpoints::topicReplies("5"), FakeResponse::json(201, "{}"));
  EXPECT_EQ(write(Endpoints::topicReplies("5"), "POST", {{"body", "Merci"}}, "K"), WriteAnswer::done());
  EXPECT_EQ(fake.forum.count(), 1);
}

TEST_F(HubTest, WritesCarryTheirIdempotencyKeyAndASortedBody) {
  fake.on("POST", Endpoints::bugComments("12"), FakeHub::jsonApi(201, "{}"));
  // The key is worked out from the action, the bug and the text, with nothing random in it, so
  // computing it again gives the same one.
  const QString key = TessaretAPI::actionKey("reply", "12", "Merci !");
  // Fields are listed out of order at both levels. In the body received, author comes before body
  // and internal, and a before z inside author.
  const QJsonObject body{{"internal", false}, {"body", "Merci !"}, {"author", QJsonObject{{"z", 1}, {"a", 2}}}};
  EXPECT_EQ(write(Endpoints::bugComments("12"), "POST", body, key), WriteAnswer::done());
  // The same action repeated after a failure carries the same key.
  EXPECT_EQ(write(Endpoints::bugComments("12"), "POST", body, TessaretAPI::actionKey("reply", "12", "Merci !")),
            WriteAnswer::done());

  const auto seen = fake.requestsTo(Endpoints::bugComments("12"));
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].header("Idempotency-Key"), key.toLatin1());
  EXPECT_EQ(seen[1].header("Idempotency-Key"), key.toLatin1());
  EXPECT_EQ(seen[0].header("Content-Type"), QByteArray("application/json"));
  EXPECT_EQ(seen[0].header("X-Joomla-Token"), QByteArray("hub-token"));
  EXPECT_EQ(seen[0].body, QByteArray(R"({"author":{"a":2,"z":1},"body":"Merci !","internal":false})"));
}

TEST_F(HubTest, WriteRefusalsOverTheWire) {
  // The forum calls need a stored key, or they would be refused before being sent.
  fake.setForumKey("k");
  fake.on("PATCH", Endpoints::bug("3"), FakeHub::jsonApi(403, FakeHub::jsonApiError("Pas ce statut")));
  fake.on("PATCH", Endpoints::topic("3"), FakeResponse::json(401, FakeHub::jsonApiError("ignored")));
  fake.on("POST", Endpoints::topicNotes("3"), FakeResponse::json(403, "{}"));
  fake.on("PATCH", Endpoints::bug("4"), FakeResponse::json(405, "{}"));
  // The hub's own words are shown for its 403. For the forum, 401 and 403 get fixed texts about
  // the key, and the title in the 401 body is ignored. A 405 means the route is missing.
  EXPECT_EQ(write(Endpoints::bug("3"), "PATCH", {{"status", "x"}}, "K"), WriteAnswer::refused("Pas ce statut"));
  EXPECT_EQ(write(Endpoints::topic("3"), "PATCH", {{"status", "x"}}, "K"), WriteAnswer::refused(Forvale::wrongKey()));
  EXPECT_EQ(write(Endpoints::topicNotes("3"), "POST", {{"body", "x"}}, "K"), WriteAnswer::refused(Forvale::noRight()));
  EXPECT_EQ(write(Endpoints::bug("4"), "PATCH", {{"status", "x"}}, "K"), WriteAnswer::missing());
  EXPECT_FALSE(Forvale::refused());  // writes leave the flag alone
}

TEST_F(HubTest, IdentifiersFromOutsideStayOneSegment) {
  // The slash, question mark and hash in the identifier must be escaped, or they would start a new
  // segment, a query and a fragment.
  fake.on("GET", Endpoints::bug("a/b?c#d"), FakeHub::jsonApi(200, R"({"data":[]})"));
  EXPECT_TRUE(read<BugRows>(Endpoints::bug("a/b?c#d")).isOk());
  ASSERT_EQ(fake.hub.count(), 1);
  EXPECT_EQ(fake.hub.last().path, QString("/api/index.php/v1/interactions/bugs/a%2Fb%3Fc%23d"));
  EXPECT_FALSE(fake.hub.last().hasQuery);

  // A dot segment forms no address: nothing is sent.
  EXPECT_EQ(read<BugRows>(Endpoints::bug("..")).kind, Answer<BugRows>::Kind::unavailable);
  // Reads and writes name the same situation differently: unavailable for a read, failed for a
  // write. The count below stays at 1, from the first read.
  EXPECT_EQ(write(Endpoints::bugComments(".."), "POST", {}, "K"), WriteAnswer::failed());
  EXPECT_EQ(fake.hub.count(), 1);
}

TEST_F(HubTest, RedirectsAreNeverFollowed) {
  fake.setForumKey("k");
  // The hub points elsewhere (here: the forum): neither the token nor the key may go there.
  const QByteArray elsewhere = (fake.forum.baseUrl().toString() + "/collect").toLatin1();
  // By the HTTP standard a 307 asks for the same method and body again, so a client that followed
  // it would repeat the whole write at the other site.
  fake.on("GET", Endpoints::notes(), FakeResponse::empty(302).withHeader("Location", elsewhere));
  fake.on("POST", Endpoints::bugs(), FakeResponse::empty(307).withHeader("Location", elsewhere));
  EXPECT_EQ(read<QJsonObject>(Endpoints::notes()).kind, Answer<QJsonObject>::Kind::unavailable);
  EXPECT_EQ(write(Endpoints::bugs(), "POST", {{"title", "x"}}, "K"), WriteAnswer::failed());
  // One request per call reached the hub, so the redirects were really received.
  EXPECT_EQ(fake.hub.count(), 2);
  EXPECT_EQ(fake.forum.count(), 0);
}

TEST_F(HubTest, AHubThatDoesNotAnswerTimesOut) {
  fake.on("GET", Endpoints::notes(), FakeResponse::hang());
  HttpRequest r = TessaretAPI::request(Endpoints::notes(), {}, "hub-token");
  EXPECT_EQ(r.timeout, 20s);
  r.timeout = 100ms;  // the session applies the request's own time-out
  QElapsedTimer clock;
  clock.start();
  // The 5 s given to await is only a guard for the test. The bound of 3000 ms lies between the
  // request's 100 ms and the usual 20 s, so a session that ignored the shorter value would fail
  // here.
  EXPECT_EQ(await(TessaretAPI::get<QJsonObject>(r, fake.sender()), 5s).kind,
            Answer<QJsonObject>::Kind::unavailable);
  EXPECT_LT(clock.elapsed(), 3000);
  // Giving up must also close the connection, which the fake notices only once the event loop has
  // run.
  EXPECT_TRUE(spinUntil([&] { return fake.hub.openConnections() == 0; }));
}

TEST_F(HubTest, OtherHostsAreNeverReached) {
  // Filled in by hand instead of through TessaretAPI::request, so building the address cannot be
  // what stops this call.
  HttpRequest r;
  r.url = QUrl("https://example.org/api/index.php/v1/notes");
  EXPECT_EQ(await(TessaretAPI::get<QJsonObject>(r, fake.sender())).kind, Answer<QJsonObject>::Kind::unavailable);
  EXPECT_EQ(fake.hub.count() + fake.forum.count(), 0);
}
