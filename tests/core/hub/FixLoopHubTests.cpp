// The fix loop end to end against the fake hub and forum: marking a report fixed, finding and
// announcing the fixed reports of a version, and recording releases in the hub's history, with
// the requests the sites received and their idempotency keys.
#include "core/hub/FixLoop.h"
#include "core/hub/TessaretEndpoints.h"
#include "core/hub/Bugs.h"

#include "support/Await.h"
#include "support/FakeHub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::Answer;
using TessaretAPI::WriteAnswer;
namespace Endpoints = TessaretAPI::Endpoints;

namespace {

using Sent = ReceivedWrite;


// Expected keys are built by the production function itself, so the tests pin down which parts
// enter a key and in which order, not how actionKey turns them into text.
QByteArray key(const QStringList& parts) { return TessaretAPI::actionKey(parts).toUtf8(); }
QString path(const TessaretAPI::Path& p) { return FakeHub::apiPath(p); }
// Writes count as done on this 200 as well as on the 201 answers used elsewhere, and the empty
// object in the body is enough.
const FakeResponse ok = FakeResponse::json(200, "{}");

// A tracker report shows up in idempotency keys as "bug-" plus its id, so id 12 gives "bug-12".
// The status is one that markResolved still has to change.
Report hubReport(const QString& id, const QString& project = "agenda") {
  Report r;
  r.ref = {ReportRef::Source::tracker, id};
  r.title = "Bug " + id;
  r.status = "in_progress";
  r.type = "bug";
  r.project = project;
  return r;
}

// A community report shows up in keys as "topic-" plus its id. The type matters here: an "idee" is
// closed with the status "fixed", where a tracker bug takes "resolved".
Report forumReport(const QString& id, const QString& type) {
  Report r;
  r.ref = {ReportRef::Source::community, id};
  r.status = "new";
  r.type = type;
  return r;
}

// A list row carries no comments, so it can settle the product and the status but not the version
// a bug was fixed in. That takes the detail of the bug.
QJsonObject bugRow(const QString& title, const QString& status, const QString& project) {
  return {{"title", title}, {"status", status}, {"gravity", "medium"}, {"project", project}};
}

// The single comment is what decides the version. The project is "agenda" for every id, even for
// bugs listed under another product, so the tests that use this expect the product to be judged on
// the list row and not on the detail.
QByteArray detailWith(const QString& id, const QString& comment) {
  return FakeHub::jsonApiItem(
      "bugs", id,
      {{"title", "Bug " + id}, {"status", "resolved"}, {"project", "agenda"},
       {"comments", QJsonArray{QJsonObject{{"author", "Veldin"}, {"body", comment}}}}});
}

// GoogleTest builds a new fixture for each test, so the answers set up and the requests recorded
// in one test do not reach the next.
class FixLoopHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, which would otherwise wait on a server that is
    // not there.
    ASSERT_TRUE(fake.listening());
    // Forum calls go out with this key and not with the hub token. Without it the forum reads send
    // nothing, and the tests here mix both kinds of report.
    fake.setForumKey("forum-key");
  }
  FakeHub fake;
};

}  // namespace

TEST_F(FixLoopHubTest, MarkFixedPostsTheNoteThenTheStatus) {
  const QString note = QStringLiteral("Corrigé dans 2.1.0.");
  fake.on("POST", Endpoints::bugComments("12"), FakeResponse::json(201, "{}"));
  fake.on("PATCH", Endpoints::bug("12"), ok);
  EXPECT_EQ(await(TessaretAPI::markResolved(hubReport("12"), "2.1.0", "hub-token", fake.sender())),
            WriteAnswer::done());
  // takeWrites hands over what the server has recorded and empties the record, so each later call
  // sees only the requests made since the previous one.
  const auto hubSent = takeWrites(fake.hub);
  // The note's key is made from its full text and the status's key from the version. Two versions
  // of the same bug therefore use different key parts for both writes.
  EXPECT_EQ(hubSent, (QList<Sent>{
                         {"POST", path(Endpoints::bugComments("12")), R"({"body":"Corrigé dans 2.1.0."})",
                          key({"reply", "bug-12", "public", note})},
                         {"PATCH", path(Endpoints::bug("12")), R"({"status":"resolved"})",
                          key({"resolved", "bug-12", "2.1.0"})},
                     }));

  // A forum idea takes "fixed" with its version; marking it again sends the same keys.
  fake.on("POST", Endpoints::topicReplies("5"), ok);
  fake.on("PATCH", Endpoints::topic("5"), ok);
  // Two runs of two writes each give the four requests expected below: note, status, note, status.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(await(TessaretAPI::markResolved(forumReport("5", "idee"), "2.1.0", "hub-token", fake.sender())),
              WriteAnswer::done());
  const auto forumSent = takeWrites(fake.forum);
  ASSERT_EQ(forumSent.size(), 4);
  EXPECT_EQ(forumSent[0], (Sent{"POST", path(Endpoints::topicReplies("5")), R"({"body":"Corrigé dans 2.1.0."})",
                                key({"reply", "topic-5", "public", note})}));
  EXPECT_EQ(forumSent[1], (Sent{"PATCH", path(Endpoints::topic("5")), R"({"status":"fixed","version":"2.1.0"})",
                                key({"resolved", "topic-5", "2.1.0"})}));
  // Equality covers method, path, body and key together. The keys depend on the report, the text
  // and the version alone; a time or a counter among their parts would make the repeat look like a
  // new action.
  EXPECT_EQ(forumSent[2], forumSent[0]);
  EXPECT_EQ(forumSent[3], forumSent[1]);

  // An empty version sends the status alone.
  EXPECT_EQ(await(TessaretAPI::markResolved(forumReport("5", "idee"), "", "hub-token", fake.sender())),
            WriteAnswer::done());
  // The version field is left out of the body altogether and is not sent as an empty string.
  EXPECT_EQ(takeWrites(fake.forum).last().body, QByteArray(R"({"status":"fixed"})"));
}

// The note goes first because fixedBugs later recognises a version by that note. A bug set to
// resolved without it would never be found for its version, so a refusal of the note has to stop
// the status change.
TEST_F(FixLoopHubTest, ARefusedNoteLeavesTheStatusAlone) {
  fake.on("POST", Endpoints::bugComments("12"),
          FakeHub::jsonApi(422, FakeHub::jsonApiError(QStringLiteral("Signalement fermé"))));
  // The message inside the hub's error document becomes the text of the refusal, so the caller can
  // show the hub's own reason.
  EXPECT_EQ(await(TessaretAPI::markResolved(hubReport("12"), "2.1.0", "hub-token", fake.sender())),
            WriteAnswer::refused(QStringLiteral("Signalement fermé")));
  const auto sent = takeWrites(fake.hub);
  // One request means that the PATCH was not even tried.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].method, "POST");

  // The note went, the status did not: that answer is the result.
  fake.on("POST", Endpoints::bugComments("12"), ok);
  // A 500 without a message gives failed, where the 422 with its message gave refused. The note
  // has already been sent by then, and a new attempt would send it again under the same key.
  fake.on("PATCH", Endpoints::bug("12"), FakeResponse::json(500, "{}"));
  EXPECT_EQ(await(TessaretAPI::markResolved(hubReport("12"), "2.1.0", "hub-token", fake.sender())),
            WriteAnswer::failed());
}

// Each row stands for one reason to keep or drop a bug. 11 and 16 match "agenda" once accent and
// case are folded, 12 is not resolved, 14 belongs to another product, 13 names another version and
// 15 cannot be read.
TEST_F(FixLoopHubTest, FixedBugsOfAVersionAndTheirAnnouncement) {
  fake.on("GET", Endpoints::bugs(),
          FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {
                                    {"11", bugRow("Fixed", "resolved", "Agénda")},
                                    {"12", bugRow("Still open", "in_progress", "agenda")},
                                    {"13", bugRow("Other version", "resolved", "agenda")},
                                    {"14", bugRow("Other product", "resolved", "ulmara")},
                                    {"15", bugRow("Unreadable detail", "resolved", "agenda")},
                                    {"16", bugRow("Fixed too", "resolved", "AGENDA")},
                                })));
  fake.on("GET", Endpoints::bug("11"), FakeHub::jsonApi(200, detailWith("11", "Corrigé dans 2.1.0. Merci !")));
  // The text "Corrigé dans 2.1.0." is a prefix of this comment, so a plain substring search would
  // report 13 as fixed in 2.1.0. The digit after the last dot is what rules it out.
  fake.on("GET", Endpoints::bug("13"), FakeHub::jsonApi(200, detailWith("13", "Corrigé dans 2.1.0.1.")));
  // One detail that fails drops only its own bug. The answer as a whole stays ok and 16, which
  // comes after it, is still found.
  fake.on("GET", Endpoints::bug("15"), FakeResponse::json(500, "{}"));
  fake.on("GET", Endpoints::bug("16"), FakeHub::jsonApi(200, detailWith("16", "Corrigé dans 2.1.0.")));

  const auto found = await(TessaretAPI::fixedBugs("agenda", "2.1.0", "hub-token", fake.sender()));
  ASSERT_TRUE(found.isOk());
  QStringList ids;
  for (const Report& r : *found.value) {
    ids.append(r.ref.id);
    // The reports returned are those read from the detail, comments included, and not the shorter
    // list rows.
    EXPECT_TRUE(r.detailed);
  }
  EXPECT_EQ(ids, (QStringList{"11", "16"}));
  // The list is asked for the product, every status; one detail per resolved row of it.
  const auto requests = fake.hub.requests();
  // One list plus the details of 11, 13, 15 and 16. Bugs 12 and 14 are ruled out on their rows,
  // which saves a request for each.
  ASSERT_EQ(requests.size(), 5);
  EXPECT_EQ(requests[0].path, path(Endpoints::bugs()));
  EXPECT_EQ(requests[0].queryItems(),
            (QList<QPair<QString, QString>>{{"limit", "100"}, {"project", "agenda"}, {"status", "all"}}));
  QStringList details;
  for (qsizetype i = 1; i < requests.size(); ++i) details.append(requests[i].path);
  EXPECT_EQ(details, (QStringList{path(Endpoints::bug("11")), path(Endpoints::bug("13")),
                                  path(Endpoints::bug("15")), path(Endpoints::bug("16"))}));
  // Without this the list and detail reads would still be in the record when the announcement's
  // writes are compared.
  fake.hub.clearRequests();

  // The announcement goes to each, one at a time; a refusal is listed and the walk goes on.
  const QString text =
      QStringLiteral("Agenda 2.1.0 est publiée : la correction arrive avec la mise à jour automatique.");
  QList<Report> reports = *found.value;
  // The forum report is placed between the two hub reports so that its refusal has a report after
  // it. Were it last, the test could not tell a walk that goes on from one that stops.
  reports.insert(1, forumReport("7", "bug"));
  fake.on("POST", Endpoints::bugComments("11"), FakeResponse::json(201, "{}"));
  fake.on("POST", Endpoints::topicReplies("7"),
          FakeResponse::json(403, R"({"error":"Sujet verrouillé"})"));
  fake.on("POST", Endpoints::bugComments("16"), ok);
  const auto missed = await(TessaretAPI::announce(reports, "Agenda", "2.1.0", "hub-token", fake.sender()));
  ASSERT_EQ(missed.size(), 1);
  EXPECT_EQ(missed[0].ref, (ReportRef{ReportRef::Source::community, "7"}));
  // The same body goes to the hub and to the forum; sortedCompact gives the exact bytes to compare
  // with.
  const QByteArray body = json::sortedCompact({{"body", text}});
  // The announcement's text is part of the key, so it does not collide with the key of the
  // "Corrigé dans" note sent earlier to the same bug.
  EXPECT_EQ(takeWrites(fake.hub),
            (QList<Sent>{{"POST", path(Endpoints::bugComments("11")), body, key({"reply", "bug-11", "public", text})},
                         {"POST", path(Endpoints::bugComments("16")), body, key({"reply", "bug-16", "public", text})}}));
  EXPECT_EQ(takeWrites(fake.forum),
            (QList<Sent>{{"POST", path(Endpoints::topicReplies("7")), body, key({"reply", "topic-7", "public", text})}}));

  EXPECT_TRUE(await(TessaretAPI::announce({}, "Agenda", "2.1.0", "hub-token", fake.sender())).isEmpty());
  // Both records were emptied by the takeWrites calls above, so zero here means that an empty list
  // of reports sends nothing at all.
  EXPECT_EQ(fake.hub.count() + fake.forum.count(), 0);
}

// The filtered list is tried first, and the whole list is read only when the filter finds nothing.
// The rows hold the same product without accent, in capitals and with a combining accent, beside
// another product and a bug that is still open.
TEST_F(FixLoopHubTest, FixedBugsFoldTheAccentsThatTheHubsFilterKeeps) {
  // The hub's filter ignores letter case, not accents.
  fake.serveBugs({{"21", bugRow("Filed without the accent", "resolved", "Veldin")},
                  {"22", bugRow("Other product", "resolved", "ulmara")},
                  {"23", bugRow("Filed in capitals", "resolved", "VELDIN")},
                  {"24", bugRow("Still open", "new", "veldin")},
                  {"25", bugRow("Filed with a combining accent", "resolved", QStringLiteral("Veldi\u0308n"))}});
  // Only the resolved rows of the product get a detail. 22 and 24 have none, as they must be
  // dropped before any detail is asked for.
  for (const char* id : {"21", "23", "25"})
    fake.on("GET", Endpoints::bug(id), FakeHub::jsonApi(200, detailWith(id, "Corrigé dans 3.0.")));
  // A failed answer also comes out as an empty list here, so the cases where that matters check
  // isOk separately.
  const auto ids = [](const Answer<QList<Report>>& found) {
    QStringList out;
    for (const Report& r : found.value.value_or(QList<Report>())) out.append(r.ref.id);
    return out;
  };
  // Returns the queries of the list requests alone, then clears the whole record, details
  // included. Call it after each fixedBugs so that the next comparison starts from nothing.
  const auto lists = [&] {
    QList<QList<QPair<QString, QString>>> out;
    for (const RecordedRequest& r : fake.requestsTo(Endpoints::bugs())) out.append(r.queryItems());
    fake.hub.clearRequests();
    return out;
  };

  // Nothing filed under the name as written: the whole list is read and folded.
  auto found = await(TessaretAPI::fixedBugs(QStringLiteral("Veldïn"), "3.0", "hub-token", fake.sender()));
  ASSERT_TRUE(found.isOk());
  // "Veldïn", "VELDIN" and the "i" followed by U+0308 all fold to "veldin", so the three spellings
  // are one product.
  EXPECT_EQ(ids(found), (QStringList{"21", "23", "25"}));
  EXPECT_EQ(lists(), (QList<QList<QPair<QString, QString>>>{
                         {{"limit", "100"}, {"project", QStringLiteral("Veldïn")}, {"status", "all"}},
                         {{"limit", "100"}, {"status", "all"}}}));

  // The hub's filter finds the product: its list is the only one read.
  found = await(TessaretAPI::fixedBugs("veldin", "3.0", "hub-token", fake.sender()));
  // Bug 25 is not in the result: the hub's filter keeps its accent apart, and since the filtered
  // list was not empty the whole list is not read.
  EXPECT_EQ(ids(found), (QStringList{"21", "23"}));
  EXPECT_EQ(lists(), (QList<QList<QPair<QString, QString>>>{
                         {{"limit", "100"}, {"project", "veldin"}, {"status", "all"}}}));

  // A product nobody filed a bug under: both lists, nothing found, no detail read.
  found = await(TessaretAPI::fixedBugs("agenda", "3.0", "hub-token", fake.sender()));
  ASSERT_TRUE(found.isOk());
  EXPECT_TRUE(found.value->isEmpty());
  // The two requests are the filtered list and the whole one. No row folds to "agenda", so no
  // detail follows.
  EXPECT_EQ(fake.hub.count(), 2);
}

// A 401 on the filtered list ends the search at once. It is not taken for an empty list, which
// would lead to a second read of the whole list.
TEST_F(FixLoopHubTest, FixedBugsOfASignedOutHubReadNoDetail) {
  fake.on("GET", Endpoints::bugs(), FakeResponse::json(401, "{}"));
  const auto found = await(TessaretAPI::fixedBugs("agenda", "2.1.0", "hub-token", fake.sender()));
  EXPECT_EQ(found.kind, Answer<QList<Report>>::Kind::signedOut);
  EXPECT_EQ(fake.hub.count(), 1);
}

TEST_F(FixLoopHubTest, PublishedVersionsMissingFromTheHistoryAreRecorded) {
  const auto history = [](std::initializer_list<std::pair<const char*, const char*>> rows) {
    QJsonArray data;
    for (const auto& [product, version] : rows)
      data.append(QJsonObject{{"attributes", QJsonObject{{"hub_product", product}, {"version", version}}}});
    return FakeResponse::json(200, json::sortedCompact({{"data", data}}));
  };
  // An answer given with on stays for every later request, while one given with enqueue serves a
  // single request and goes first. The first POST below therefore gets the 409 and the following
  // ones the 201.
  fake.on("GET", Endpoints::releases(), history({{"agenda", "2.0.0"}, {"ulmara", "0.9"}}));
  fake.on("POST", Endpoints::releases(), FakeResponse::json(201, "{}"));
  fake.enqueue("POST", Endpoints::releases(),
               FakeHub::jsonApi(409, FakeHub::jsonApiError(QStringLiteral("Version inconnue"))));

  const auto release = [](const char* product, const char* name, const char* released) {
    ReleaseInfo r;
    r.product = product;
    r.name = name;
    r.released = released;
    return r;
  };
  const QList<ReleaseInfo> releases{
      release("agenda", "Agenda", "2.1.0"),   // refused once: listed
      release("agenda", "Agenda", "2.0.0"),   // already in the history
      release("reglages", "Réglages", ""),    // never published
      release("", "Sans produit", "1.0"),     // no hub product
      release("ulmara", "Ulmara", "1.0"),     // written, with notes
      release("zorg", "Zorg", "0.1"),         // written, no notes
  };
  QStringList asked;
  // Records each product and version it is asked for. An empty text stands for a release without
  // notes, and the notes field is then left out of the body.
  const TessaretAPI::ReleaseNotes notes = [&](const QString& product, const QString& version) {
    asked.append(product + ' ' + version);
    if (product == QLatin1String("ulmara")) return std::optional<QString>(QStringLiteral("- Synchro"));
    return std::optional<QString>(QString());
  };
  const auto missing = await(TessaretAPI::recordMissingReleases(releases, notes, "hub-token", fake.sender()));
  ASSERT_TRUE(missing.isOk());
  // A refused release is reported by its display name and version, and the walk carries on with
  // the ones after it.
  EXPECT_EQ(*missing.value, QStringList{"Agenda 2.1.0"});
  // Notes are asked for only when a release is about to be written: not for 2.0.0, which the
  // history has, nor for the entries without a release or a hub product.
  EXPECT_EQ(asked, (QStringList{"agenda 2.1.0", "ulmara 1.0", "zorg 0.1"}));

  const auto requests = fake.hub.requests();
  // One read of the history and three writes. The read comes first because it decides which writes
  // are needed.
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].queryItems(), (QList<QPair<QString, QString>>{{"limit", "500"}}));
  // takeWrites keeps reads in its list too, so mid(1) skips the GET of the history.
  EXPECT_EQ(takeWrites(fake.hub).mid(1),
            (QList<Sent>{
                {"POST", path(Endpoints::releases()), R"({"hub_product":"agenda","version":"2.1.0"})",
                 key({"release", "agenda", "2.1.0"})},
                {"POST", path(Endpoints::releases()), R"({"hub_product":"ulmara","notes":"- Synchro","version":"1.0"})",
                 key({"release", "ulmara", "1.0"})},
                {"POST", path(Endpoints::releases()), R"({"hub_product":"zorg","version":"0.1"})",
                 key({"release", "zorg", "0.1"})},
            }));

  // Signed out on a write: the walk stops there.
  fake.enqueue("POST", Endpoints::releases(), FakeResponse::json(401, "{}"));
  // The fake history has not changed, so the same three releases are still missing. The first of
  // them, agenda 2.1.0, meets the 401.
  const auto stopped = await(TessaretAPI::recordMissingReleases(releases, notes, "hub-token", fake.sender()));
  EXPECT_EQ(stopped.kind, Answer<QStringList>::Kind::signedOut);
  // The history read and the one write that was turned away; ulmara and zorg are not tried.
  EXPECT_EQ(takeWrites(fake.hub).size(), 2);

  // A history that does not read writes nothing.
  fake.on("GET", Endpoints::releases(), FakeResponse::json(200, R"({"data":[{"attributes":{"version":"1"}}]})"));
  const auto unread = await(TessaretAPI::recordMissingReleases(releases, notes, "hub-token", fake.sender()));
  // One row without hub_product makes the whole history unreadable. Skipping the row instead could
  // make a version that is already recorded look missing and get it written again.
  EXPECT_EQ(unread.kind, Answer<QStringList>::Kind::unavailable);
  // The single request is the read of the history itself.
  EXPECT_EQ(takeWrites(fake.hub).size(), 1);
}
