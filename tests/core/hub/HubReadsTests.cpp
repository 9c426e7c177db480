// The hub and forum reads of bugs, spaces, topics and documentation notes, end to end: a real
// HTTP session routed to a fake hub and a fake forum on loopback.
#include "core/hub/Bugs.h"
#include "core/hub/Community.h"
#include "core/hub/Docs.h"
#include "core/hub/Forvale.h"
#include "core/hub/Tessaret.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using Kind = TessaretAPI::Answer<int>::Kind;

namespace {

// Each Answer<T> has a Kind type of its own, and two of them cannot be compared directly. The cast
// through int relies on the enumerators having the same order for every T, which holds as they
// come from one template.
template <typename T>
Kind kindOf(const TessaretAPI::Answer<T>& answer) {
  return static_cast<Kind>(static_cast<int>(answer.kind));
}

// The hub and the forum each on their own fake, their fixed addresses routed there; the forum key
// is in the fake keychain.
class HubReads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fake.listening());
    fake.setForumKey("forum-key");
  }
  SendFunction send() { return fake.sender(); }

  FakeHub fake;
  // The references are bound to parts of fake, so fake has to be declared before them.
  FakeHttpServer& hub = fake.hub;
  FakeHttpServer& forum = fake.forum;
};

// Passed to the forum reads as well, where it must not be sent: the forum gets its own key.
const QString token = QStringLiteral("hub-token");

}  // namespace

// A row with id 0 is left out without spoiling the answer, so two rows give one bug. The numeric
// id 12 becomes the text "12".
TEST_F(HubReads, BugsAskTheHubForOpenBugsWithItsToken) {
  hub.on("GET", "/api/index.php/v1/interactions/bugs", FakeResponse::json(200, R"({"data":[
    {"id":12,"type":"bugs","attributes":{"title":"Plantage","project":"lumen","gravity":"high"}},
    {"id":0,"attributes":{"title":"ignoré"}}
  ]})"));
  // With false the query asks for open bugs, and without a project it has no project item at all.
  const auto answer = await(TessaretAPI::bugs(false, std::nullopt, token, send()));
  ASSERT_EQ(kindOf(answer), Kind::ok);
  ASSERT_EQ(answer.value->size(), 1);
  EXPECT_EQ(answer.value->first().id, QStringLiteral("12"));
  EXPECT_EQ(answer.value->first().title, QStringLiteral("Plantage"));

  ASSERT_EQ(hub.count(), 1);
  const auto r = hub.last();
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.query, QStringLiteral("limit=100&status=open"));
  EXPECT_EQ(r.header("X-Joomla-Token"), "hub-token");
  EXPECT_FALSE(r.hasHeader("Authorization"));
  EXPECT_EQ(forum.count(), 0);

  // The ampersand has to be encoded in the query; sent raw it would end the project at "lumen "
  // and begin another item.
  await(TessaretAPI::bugs(true, QStringLiteral("lumen & co"), token, send()));
  EXPECT_EQ(hub.last().queryItems(),
            (QList<QPair<QString, QString>>{{"limit", "100"}, {"project", "lumen & co"}, {"status", "all"}}));
}

// The status is judged before the body: a 500 is unavailable although its body is a valid empty
// list. A 204 is not taken for an empty list either, and a row that is not an object makes the
// whole answer unavailable.
TEST_F(HubReads, HubReadsMapEveryOtherOutcome) {
  const struct {
    const char* what;
    FakeResponse response;
    Kind kind;
  } statuses[] = {
      {"401", FakeResponse::json(401, R"({"errors":[{"title":"Forbidden"}]})"), Kind::signedOut},
      {"403", FakeResponse::json(403, "{}"), Kind::signedOut},
      {"204", FakeResponse::empty(204), Kind::unavailable},
      {"500", FakeResponse::json(500, R"({"data":[]})"), Kind::unavailable},
      {"dropped connection", FakeResponse::drop(), Kind::unavailable},
      {"not JSON", FakeResponse::text(200, "<html>maintenance</html>", "text/html"), Kind::unavailable},
      {"data is an object", FakeResponse::json(200, R"({"data":{}})"), Kind::unavailable},
      {"a row is not an object", FakeResponse::json(200, R"({"data":[{"id":1},2]})"), Kind::unavailable},
  };
  for (const auto& c : statuses) {
    SCOPED_TRACE(c.what);
    // Each queued answer serves one request, so every case queues one for bugs and one for notes.
    // Both reads must map the same outcome to the same kind.
    hub.enqueue("GET", "/api/index.php/v1/interactions/bugs", c.response);
    hub.enqueue("GET", "/api/index.php/v1/notes", c.response);
    EXPECT_EQ(kindOf(await(TessaretAPI::bugs(false, std::nullopt, token, send()))), c.kind);
    EXPECT_EQ(kindOf(await(TessaretAPI::docs(std::nullopt, token, send()))), c.kind);
  }
  EXPECT_FALSE(Forvale::refused());  // hub answers never touch the forum's flag
}

TEST_F(HubReads, BugPageInTheBackOffice) {
  Bug bug;
  bug.id = QStringLiteral("42");
  const QUrl page = bug.tessaretURL();
  EXPECT_EQ(page.scheme(), TessaretAPI::base().scheme());
  EXPECT_EQ(page.host(), TessaretAPI::base().host());
  EXPECT_EQ(page.path(), QStringLiteral("/administrator/index.php"));
  EXPECT_EQ(page.query(QUrl::FullyEncoded),
            QStringLiteral("option=com_interactions&view=bugs&layout=details&id=42"));
  // The id is encoded as a single value. Unencoded, "4&view=x" would add a second view item to the
  // address and could open another page.
  bug.id = QStringLiteral("4&view=x");
  EXPECT_TRUE(bug.tessaretURL().query(QUrl::FullyEncoded).endsWith(QStringLiteral("&id=4%26view%3Dx")));
}

TEST_F(HubReads, SpacesComeFromTheForumWithItsKey) {
  forum.on("GET", "/api/index.php/v1/forvale/releases", FakeResponse::json(200, R"({"spaces":[
    {"id":3,"alias":"lumen","title":"Lumen","current_version":"2.1"},
    {"id":4,"alias":"orbe","title":"Orbe","parent_id":3}
  ]})"));
  const auto answer = await(TessaretAPI::spaces(token, send()));
  ASSERT_EQ(kindOf(answer), Kind::ok);
  ASSERT_EQ(answer.value->size(), 2);
  EXPECT_EQ(answer.value->at(0).currentVersion, QStringLiteral("2.1"));
  // Orbe has parent_id 3, and its documentation folder is that parent's id, not its own 4.
  EXPECT_EQ(answer.value->at(1).docFolder(), 3);

  ASSERT_EQ(forum.count(), 1);
  const auto r = forum.last();
  EXPECT_FALSE(r.hasQuery);
  EXPECT_EQ(r.header("Authorization"), "Bearer forum-key");
  EXPECT_EQ(r.header("Accept"), "application/json");
  // The hub token was passed to the call but must not reach the forum, just as the hub's requests
  // carry no Authorization header.
  EXPECT_FALSE(r.hasHeader("X-Joomla-Token"));
  EXPECT_EQ(hub.count(), 0);
}

// signedOut is about the hub's token, so a forum refusal gives unavailable and is remembered in
// the flag instead. 401 and 403 set the flag; any of the other answers tried here clears it.
TEST_F(HubReads, ForumReadsNeverSignOutAndKeepTheRefusedFlag) {
  const QString path = QStringLiteral("/api/index.php/v1/forvale/releases");
  forum.enqueue("GET", path, FakeResponse::json(401, "{}"));
  EXPECT_EQ(kindOf(await(TessaretAPI::spaces(token, send()))), Kind::unavailable);
  EXPECT_TRUE(Forvale::refused());
  EXPECT_EQ(Forvale::problem(), Forvale::wrongKey());

  forum.enqueue("GET", path, FakeResponse::json(200, R"({"spaces":[]})"));
  const auto empty = await(TessaretAPI::spaces(token, send()));
  ASSERT_EQ(kindOf(empty), Kind::ok);
  EXPECT_TRUE(empty.value->isEmpty());
  EXPECT_FALSE(Forvale::refused());
  EXPECT_EQ(Forvale::problem(), std::nullopt);

  forum.enqueue("GET", path, FakeResponse::json(403, "{}"));
  EXPECT_EQ(kindOf(await(TessaretAPI::spaces(token, send()))), Kind::unavailable);
  EXPECT_TRUE(Forvale::refused());
  forum.enqueue("GET", path, FakeResponse::empty(404));
  EXPECT_EQ(kindOf(await(TessaretAPI::spaces(token, send()))), Kind::unavailable);
  // A 404 fails the read but says nothing against the key, so the earlier refusal is dropped.
  EXPECT_FALSE(Forvale::refused());

  // The list itself is missing, then an id is text instead of a number, then the alias is missing.
  // Each makes the whole answer unavailable; the row is not skipped.
  for (const char* body : {R"({})", R"({"spaces":[{"id":"3","alias":"a","title":"A"}]})",
                           R"({"spaces":[{"id":3,"title":"A"}]})"}) {
    SCOPED_TRACE(body);
    forum.enqueue("GET", path, FakeResponse::json(200, body));
    EXPECT_EQ(kindOf(await(TessaretAPI::spaces(token, send()))), Kind::unavailable);
  }
}

TEST_F(HubReads, ForumReadsWithoutKeySendNothing) {
  fake.removeForumKey();
  // The flag changes only when an answer arrives. Without a key no request leaves, so it must
  // still be set at the end, while problem() names the missing key first.
  Forvale::setRefused(true);  // a refusal seen earlier stays as it was
  EXPECT_EQ(kindOf(await(TessaretAPI::spaces(token, send()))), Kind::unavailable);
  EXPECT_EQ(kindOf(await(TessaretAPI::openTopics(QStringLiteral("lumen"), token, send()))),
            Kind::unavailable);
  EXPECT_EQ(forum.count(), 0);
  EXPECT_EQ(hub.count(), 0);
  EXPECT_TRUE(Forvale::refused());
  EXPECT_EQ(Forvale::problem(), Forvale::missingKey());
}

TEST_F(HubReads, OpenTopicsOfOneSpace) {
  forum.on("GET", "/api/index.php/v1/forvale/topics", FakeResponse::json(200, R"({"topics":[
    {"id":7,"title":"Plantage","type":"bug","status":"open","votes":3},
    {"id":8,"title":"Mode sombre","type":"idee","status":"open","space":"lumen"}
  ]})"));
  // Slash, accent and ampersand in the alias have to come back from the decoded query as one
  // unchanged value.
  const auto answer = await(TessaretAPI::openTopics(QStringLiteral("lumen/é&x"), token, send()));
  ASSERT_EQ(kindOf(answer), Kind::ok);
  ASSERT_EQ(answer.value->size(), 2);
  EXPECT_EQ(answer.value->at(1).kindLabel(), QStringLiteral("Idée"));
  const auto r = forum.last();
  EXPECT_EQ(r.path, QStringLiteral("/api/index.php/v1/forvale/topics"));
  EXPECT_EQ(r.queryItems(), (QList<QPair<QString, QString>>{
                                {"limit", "50"}, {"space", "lumen/é&x"}, {"status", "open"}}));
  EXPECT_EQ(r.header("Authorization"), "Bearer forum-key");

  // The queued answer goes before the standing one. Its topic has no type, and that alone makes
  // the whole list unavailable.
  forum.enqueue("GET", "/api/index.php/v1/forvale/topics",
                FakeResponse::json(200, R"({"topics":[{"id":7,"title":"t","status":"open"}]})"));
  EXPECT_EQ(kindOf(await(TessaretAPI::openTopics(QStringLiteral("lumen"), token, send()))),
            Kind::unavailable);
}

TEST_F(HubReads, DocsAskTheHubForDocumentationNotes) {
  hub.on("GET", "/api/index.php/v1/notes", FakeResponse::json(200, R"({"data":[
    {"id":5,"scope_id":3,"title":"Aide","content":"# Titre","version":2}
  ],"links":{}})"));
  const auto all = await(TessaretAPI::docs(std::nullopt, token, send()));
  ASSERT_EQ(kindOf(all), Kind::ok);
  ASSERT_EQ(all.value->size(), 1);
  EXPECT_EQ(all.value->first().title, QStringLiteral("Aide"));
  // Without a scope id the query asks for the documentation notes of every space; an id adds
  // scope_id, as the next call shows.
  EXPECT_EQ(hub.last().query, QStringLiteral("limit=200&scope=doc"));
  EXPECT_EQ(hub.last().header("X-Joomla-Token"), "hub-token");
  EXPECT_FALSE(hub.last().hasHeader("Authorization"));

  await(TessaretAPI::docs(3, token, send()));
  EXPECT_EQ(hub.last().query, QStringLiteral("limit=200&scope=doc&scope_id=3"));
  EXPECT_EQ(forum.count(), 0);

  // This note has no content. It is not returned as an empty page: the whole read counts as
  // unavailable.
  hub.enqueue("GET", "/api/index.php/v1/notes",
              FakeResponse::json(200, R"({"data":[{"id":5,"scope_id":3,"title":"A","version":2}]})"));
  EXPECT_EQ(kindOf(await(TessaretAPI::docs(std::nullopt, token, send()))), Kind::unavailable);
}
