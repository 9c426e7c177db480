// The writes on one report, end to end against the fake hub and forum: the requests they
// received, with their bodies and idempotency keys, and the answers.
#include "core/reports/ReportWrites.h"

#include "core/hub/Forvale.h"
#include "core/hub/TessaretEndpoints.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::Answer;
using TessaretAPI::WriteAnswer;
namespace Endpoints = TessaretAPI::Endpoints;
using Source = ReportRef::Source;

namespace {

const ReportRef bug17{Source::tracker, "17"};
const ReportRef topic5{Source::community, "5"};

// Taking in charge and reading details need a whole report, not just a reference: status and type
// decide whether a move to "in_progress" is made.
Report report(const ReportRef& ref, const QString& status, const QString& type = "bug") {
  Report r = Report::placeholder(ref);
  r.status = status;
  r.type = type;
  return r;
}

// GoogleTest builds a new fixture for each test, so answers and request counts start afresh. The
// wrappers wait for the asynchronous call to finish, so the recorded requests can be read as soon
// as they return.
class ReportWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on against a
    // server that is not listening.
    ASSERT_TRUE(fake.listening());
    // Forum calls are refused before sending when there is no key, so tests have one by default
    // and remove it where that matters.
    fake.setForumKey("forum-key");
    // These are default successes. A test that registers the same method and path again replaces
    // the answer from then on.
    for (const auto& path : {Endpoints::bugComments("17"), Endpoints::topicReplies("5"), Endpoints::topicNotes("5")})
      fake.on("POST", path, FakeResponse::json(201, "{}"));
    for (const auto& path : {Endpoints::bug("17"), Endpoints::topic("5")})
      fake.on("PATCH", path, FakeResponse::json(200, "{}"));
  }
  WriteAnswer reply(const ReportRef& ref, const QString& body, bool internal) {
    return await(TessaretAPI::reply(ref, body, internal, "hub-token", fake.sender()));
  }
  // The idempotency key is handed in by the caller here, whereas a reply and a taking in charge
  // derive theirs from their content.
  WriteAnswer update(const ReportRef& ref, std::optional<QString> status, std::optional<QString> gravity,
                     std::optional<QString> version) {
    return await(TessaretAPI::update(ref, status, gravity, version, "K-1", "hub-token", fake.sender()));
  }
  WriteAnswer take(const Report& r, const QString& task) {
    return await(TessaretAPI::takeInCharge(r, task, "hub-token", fake.sender()));
  }
  // Counts both sites, so an unchanged total shows that a call sent nothing to either.
  int total() { return fake.hub.count() + fake.forum.count(); }
  FakeHub fake;
};

}  // namespace

TEST_F(ReportWrites, RepliesAndNotesGoWhereEachSiteTakesThem) {
  struct Case {
    ReportRef ref;
    bool internal;
    TessaretAPI::Path path;
    QByteArray body;
  };
  // The hub has one address for both kinds and marks a note with "internal":true, which a public
  // answer omits instead of sending false. The forum has a separate address for notes, so its body
  // carries no mark.
  for (const Case& c : {
           Case{bug17, false, Endpoints::bugComments("17"), R"({"body":"Merci !"})"},
           Case{bug17, true, Endpoints::bugComments("17"), R"({"body":"Merci !","internal":true})"},
           Case{topic5, false, Endpoints::topicReplies("5"), R"({"body":"Merci !"})"},
           Case{topic5, true, Endpoints::topicNotes("5"), R"({"body":"Merci !"})"},
       }) {
    SCOPED_TRACE((c.ref.tag() + (c.internal ? " note" : " answer")).toStdString());
    EXPECT_EQ(reply(c.ref, "Merci !", c.internal), WriteAnswer::done());
    const auto seen = fake.requestsTo(c.path);
    ASSERT_FALSE(seen.isEmpty());
    // The first two cases share an address and the fake keeps earlier requests, so the latest one
    // is the one to read.
    EXPECT_EQ(seen.last().method, "POST");
    EXPECT_EQ(seen.last().body, c.body);
    // The key covers the action, the report, the visibility and the text. Changing one of these
    // parts, or their order, changes the key a repeated write would carry.
    EXPECT_EQ(seen.last().header("Idempotency-Key"),
              TessaretAPI::actionKey("reply", c.ref.slug(), c.internal ? "internal" : "public", "Merci !").toUtf8());
  }
  EXPECT_EQ(fake.requestsTo(Endpoints::bugComments("17")).last().header("X-Joomla-Token"), "hub-token");
  EXPECT_EQ(fake.requestsTo(Endpoints::topicNotes("5")).last().header("Authorization"), "Bearer forum-key");
  // The hub token is passed to each call, whichever the site, but must not travel to the forum,
  // which gets its own bearer key.
  EXPECT_FALSE(fake.requestsTo(Endpoints::topicNotes("5")).last().hasHeader("X-Joomla-Token"));
}

TEST_F(ReportWrites, TheSameReplyCarriesTheSameKeyAndANoteAnother) {
  reply(bug17, "Vu.", false);
  reply(bug17, "Vu.", false);
  reply(bug17, "Vu.", true);
  const auto seen = fake.requestsTo(Endpoints::bugComments("17"));
  // Repeated replies are all sent; nothing is held back on this side. The equal key is what lets
  // the receiving site recognise the repeat.
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[0].header("Idempotency-Key"), seen[1].header("Idempotency-Key"));
  EXPECT_NE(seen[0].header("Idempotency-Key"), seen[2].header("Idempotency-Key"));
}

TEST_F(ReportWrites, AForumWriteWithoutKeyIsRefusedUnsent) {
  fake.removeForumKey();
  EXPECT_EQ(reply(topic5, "x", false), WriteAnswer::refused(Forvale::missingKey()));
  // The missing key is noticed for updates as well as replies, and comes back as a refusal with a
  // text to show, not as a sign-out.
  EXPECT_EQ(update(topic5, "closed", std::nullopt, std::nullopt), WriteAnswer::refused(Forvale::missingKey()));
  EXPECT_EQ(fake.forum.count(), 0);
}

TEST_F(ReportWrites, AnIdentifierThatIsNotANumberIsNeverSent) {
  // Put into a path, "17/comments" or ".." would address another resource and "17?x=1" would add a
  // query. The identifier is therefore checked before a request is built.
  for (const char* id : {"..", "17/comments", "", "17?x=1"}) {
    SCOPED_TRACE(id);
    const ReportRef odd{Source::tracker, id};
    EXPECT_EQ(reply(odd, "x", true), WriteAnswer::refused(TessaretAPI::invalidRef()));
    EXPECT_EQ(update(odd, "closed", std::nullopt, std::nullopt), WriteAnswer::refused(TessaretAPI::invalidRef()));
    // Neither the note nor the status change goes out, although this report would otherwise get
    // both.
    EXPECT_EQ(take(report(odd, "new"), "t1"), WriteAnswer::refused(TessaretAPI::invalidRef()));
    // A read has no refusal here: the same bad identifier simply makes the details unavailable.
    EXPECT_EQ(await(TessaretAPI::detail(report(odd, "new"), "hub-token", fake.sender())).kind,
              Answer<Report>::Kind::unavailable);
  }
  EXPECT_EQ(total(), 0);
  EXPECT_EQ(TessaretAPI::invalidRef(), "Identifiant de signalement invalide : rien n’est envoyé.");
}

TEST_F(ReportWrites, UpdatesSendOnlyWhatTheSiteTakes) {
  struct Case {
    ReportRef ref;
    std::optional<QString> status, gravity, version;
    std::optional<QByteArray> body;  // nothing: no request, `done`
  };
  // Fields the site does not take are dropped without an error. Gravity goes to the hub only, and
  // a version goes to the forum only along with "fixed", so "resolved" with 2.1 sends the status
  // alone. When nothing is left, as with a gravity for a topic, the call is done without a
  // request.
  for (const Case& c : {
           Case{topic5, std::nullopt, "high", std::nullopt, std::nullopt},
           Case{bug17, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
           Case{bug17, "fixed", std::nullopt, "2.1", R"({"status":"fixed"})"},
           Case{topic5, "fixed", std::nullopt, "2.1", R"({"status":"fixed","version":"2.1"})"},
           Case{topic5, "resolved", std::nullopt, "2.1", R"({"status":"resolved"})"},
           Case{topic5, "fixed", std::nullopt, "", R"({"status":"fixed"})"},
           Case{bug17, "in_progress", "high", std::nullopt, R"({"gravity":"high","status":"in_progress"})"},
       }) {
    SCOPED_TRACE((c.ref.tag() + " " + c.status.value_or("-") + " " + c.gravity.value_or("-") + " " +
                  c.version.value_or("-")).toStdString());
    // The fake lives through the whole loop, so each case is measured against the count before it.
    const int before = total();
    EXPECT_EQ(update(c.ref, c.status, c.gravity, c.version), WriteAnswer::done());
    if (!c.body) {
      EXPECT_EQ(total(), before);
      continue;
    }
    ASSERT_EQ(total(), before + 1);
    const auto seen = fake.requestsTo(TessaretAPI::reportPath(c.ref)).last();
    EXPECT_EQ(seen.method, "PATCH");
    // The comparison is byte for byte. QJsonObject writes its keys in sorted order, which is why
    // gravity comes before status.
    EXPECT_EQ(seen.body, *c.body);
    EXPECT_EQ(seen.header("Idempotency-Key"), "K-1");
  }
}

TEST_F(ReportWrites, ARefusedStatusChangeGivesTheSitesText) {
  fake.on("PATCH", Endpoints::bug("17"), FakeHub::jsonApi(422, FakeHub::jsonApiError("Statut inconnu")));
  EXPECT_EQ(update(bug17, "waiting", std::nullopt, std::nullopt), WriteAnswer::refused("Statut inconnu"));
  fake.on("PATCH", Endpoints::bug("17"), FakeResponse::empty(401));
  // A 401 from the hub means the session is over and has its own outcome, where a 422 is a refusal
  // carrying the site's text.
  EXPECT_EQ(update(bug17, "closed", std::nullopt, std::nullopt), WriteAnswer::signedOut());
}

TEST_F(ReportWrites, TakingInChargeNotesThenMovesToInProgress) {
  // The note is an ordinary internal reply, so its key is built like any other reply's. The status
  // change has a key of its own, made from the task.
  const QString noteKey = TessaretAPI::actionKey("reply", "bug-17", "internal", "Pris en charge : veldin-bug-17-3fa2c9");
  const QString takeKey = TessaretAPI::actionKey("take", "bug-17", "veldin-bug-17-3fa2c9");
  // The second round passes the report as still "new", like a retry after a lost answer. Both
  // steps are sent again with the same two keys.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(take(report(bug17, "new"), "veldin-bug-17-3fa2c9"), WriteAnswer::done());
  }
  const auto seen = fake.hub.requests();
  ASSERT_EQ(seen.size(), 4);
  // Requests come in pairs, note first and move second, so indexes 0 and 2 are the notes and the
  // next index is the matching PATCH.
  for (int i : {0, 2}) {
    EXPECT_EQ(seen[i].method, "POST");
    EXPECT_EQ(seen[i].body, R"({"body":"Pris en charge : veldin-bug-17-3fa2c9","internal":true})");
    EXPECT_EQ(seen[i].header("Idempotency-Key"), noteKey.toUtf8());
    EXPECT_EQ(seen[i + 1].method, "PATCH");
    EXPECT_EQ(seen[i + 1].path, FakeHub::apiPath(Endpoints::bug("17")));
    EXPECT_EQ(seen[i + 1].body, R"({"status":"in_progress"})");
    EXPECT_EQ(seen[i + 1].header("Idempotency-Key"), takeKey.toUtf8());
  }
}

TEST_F(ReportWrites, TakingInChargeSendsOnlyTheNoteWhenNoMoveIsNeededOrPossible) {
  EXPECT_EQ(take(report(bug17, "in_progress"), "t1"), WriteAnswer::done());
  // A forum question has no "in_progress" among its statuses, so there is nothing to move it to
  // and just the note is sent.
  EXPECT_EQ(take(report(topic5, "new", "question"), "t1"), WriteAnswer::done());
  EXPECT_EQ(fake.hub.count(), 1);
  EXPECT_EQ(fake.forum.count(), 1);
  EXPECT_EQ(fake.forum.last().path, FakeHub::apiPath(Endpoints::topicNotes("5")));
}

TEST_F(ReportWrites, ARefusedNoteStillMovesTheStatusAndIsWhatComesBack) {
  fake.on("POST", Endpoints::bugComments("17"), FakeHub::jsonApi(409, FakeHub::jsonApiError("Déjà noté")));
  fake.on("PATCH", Endpoints::bug("17"), FakeResponse::empty(500));
  // Both steps fail, and the answer is that of the note: the later 500 does not replace it. The
  // two requests counted below show that the first failure did not stop the second step.
  EXPECT_EQ(take(report(bug17, "new"), "t1"), WriteAnswer::refused("Déjà noté"));
  EXPECT_EQ(fake.hub.count(), 2);
  EXPECT_EQ(fake.hub.last().method, "PATCH");
}

TEST_F(ReportWrites, DetailMergesAndMapsEachSitesStatuses) {
  fake.on("GET", Endpoints::bug("17"),
          FakeHub::jsonApi(200, R"({"data":{"id":"17","attributes":{"title":"Export vide","steps":"1."}}})"));
  const auto ok = await(TessaretAPI::detail(report(bug17, "new"), "hub-token", fake.sender()));
  ASSERT_TRUE(ok.isOk());
  // The answer's title replaces the one in the report passed in.
  EXPECT_EQ(ok.value->title, "Export vide");
  EXPECT_EQ(ok.value->steps, "1.");
  EXPECT_TRUE(ok.value->detailed);
  EXPECT_EQ(fake.hub.last().method, "GET");
  EXPECT_FALSE(fake.hub.last().hasQuery);

  struct Case {
    ReportRef ref;
    FakeResponse response;
    Answer<Report>::Kind kind;
    std::optional<bool> refused;  // the forum's flag afterwards
  };
  using K = Answer<Report>::Kind;
  // A 401 signs the user out on the hub only; on the forum it concerns the forum key, so the
  // details are just unavailable. The refused flag is kept outside the fixture and the cases run
  // in order: 401 sets it, a 200 clears it, 403 sets it again, and a 200 clears it even when the
  // body is unreadable.
  for (const Case& c : {
           Case{bug17, FakeResponse::empty(403), K::unavailable, std::nullopt},
           Case{bug17, FakeResponse::empty(401), K::signedOut, std::nullopt},
           Case{bug17, FakeResponse::empty(204), K::unavailable, std::nullopt},
           Case{bug17, FakeResponse::json(200, "{}"), K::unavailable, std::nullopt},
           Case{topic5, FakeResponse::empty(401), K::unavailable, true},
           Case{topic5, FakeResponse::json(200, R"({"topic":{"title":"T"}})"), K::ok, false},
           Case{topic5, FakeResponse::empty(403), K::unavailable, true},
           Case{topic5, FakeResponse::json(200, "not json"), K::unavailable, false},
       }) {
    SCOPED_TRACE(c.ref.tag().toStdString() + " " + std::to_string(c.response.status));
    fake.on("GET", TessaretAPI::reportPath(c.ref), c.response);
    EXPECT_EQ(await(TessaretAPI::detail(report(c.ref, "new"), "hub-token", fake.sender())).kind, c.kind);
    if (c.refused) {
      EXPECT_EQ(Forvale::refused(), *c.refused);
    }
  }
  fake.removeForumKey();
  const int before = fake.forum.count();
  EXPECT_EQ(await(TessaretAPI::detail(report(topic5, "new"), "", fake.sender())).kind, K::unavailable);
  // Without a key no request leaves, so the count stays where the loop left it.
  EXPECT_EQ(fake.forum.count(), before);
}

TEST_F(ReportWrites, NewIdeasKeepOnlyIdeasStillNew) {
  fake.on("GET", Endpoints::topics(), FakeResponse::json(200, FakeHub::topics(QJsonDocument::fromJson(R"([
      {"id":1,"title":"A","type":"idee","status":"new"},
      {"id":2,"title":"B","type":"idee","status":"confirmed"},
      {"id":3,"title":"C","type":"bug","status":"new"},
      {"id":4,"title":"D","type":"idee","status":"new"}])").array())));
  const auto answer = await(TessaretAPI::newIdeas("hub-token", fake.sender()));
  ASSERT_TRUE(answer.isOk());
  // The fake returns the whole list whatever the query says, so ideas are filtered again after the
  // answer: 2 is already confirmed and 3 is a bug, leaving 1 and 4 in their order.
  ASSERT_EQ(answer.value->size(), 2);
  EXPECT_EQ(answer.value->at(0).id, 1);
  EXPECT_EQ(answer.value->at(1).id, 4);
  EXPECT_EQ(fake.forum.last().query, "limit=100&status=open&type=idee");

  fake.on("GET", Endpoints::topics(), FakeResponse::json(200, R"({"topics":[]})"));
  EXPECT_TRUE(await(TessaretAPI::newIdeas("", fake.sender())).value->isEmpty());
  fake.on("GET", Endpoints::topics(), FakeResponse::json(200, "{}"));
  // An empty topics list is a good answer with no ideas, but an object without that member is
  // unavailable, so a malformed answer is not mistaken for "nothing new".
  EXPECT_EQ(await(TessaretAPI::newIdeas("", fake.sender())).kind, Answer<QList<CommunityTopic>>::Kind::unavailable);
}
