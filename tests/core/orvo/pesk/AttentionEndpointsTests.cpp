/*
 * Drives the approval, escalation and attention calls of Pesk against a fake HTTP server and
 * checks both sides: the requests it receives and the values or errors the caller gets. Tests
 * register an answer for a route, await the call, then inspect the recorded request. Attention
 * combines three lists, so its tests also cover the time window, which error wins when several
 * requests fail, and the cancelling of requests still open. The route answers must be registered
 * before the call that uses them.
 */
#include "EndpointCases.h"

#include "support/Collect.h"

#include <QTimeZone>

using namespace veldin;
using namespace veldin::test;

namespace {

const QByteArray approval =
    R"({"id":"a1","run_id":"r1","title":"Pousser ?","description":"git push","created_at":"2026-12-26T10:00:00Z"})";
// The "\n" is a JSON escape inside the raw literal, so the document has two lines; its heading "#
// Question" is where the expected title comes from.
const QByteArray escalation =
    R"({"id":"e1","project_id":"p1","document":"# Question\nOn garde ?","created_at":"2026-12-26T09:00:00Z"})";

// A fixed time keeps the window the same on any day the test runs. The 400 milliseconds are there
// to show that the "since" sent to the server has whole seconds.
const QDateTime now = QDateTime(QDate(2026, 12, 26), QTime(17, 5, 30, 400), QTimeZone::utc());

}  // namespace

TEST_F(EndpointTest, PendingApprovalsAndEscalationsReadTheirLists) {
  orvo.on("GET", "/api/v1/approvals", FakeResponse::json(200, "{\"approvals\":[" + approval + "]}"));
  const QList<Approval> approvals = await(Pesk::pendingApprovals(client));
  ASSERT_EQ(approvals.size(), 1);
  EXPECT_EQ(approvals[0].runID, QStringLiteral("r1"));
  expectRequest(orvo.last(), "GET", "/api/v1/approvals?status=pending");

  orvo.on("GET", "/api/v1/escalations", FakeResponse::json(200, "{\"escalations\":[" + escalation + "]}"));
  EXPECT_EQ(await(Pesk::pendingEscalations(client)).value(0).title(), QStringLiteral("Question"));
  expectRequest(orvo.last(), "GET", "/api/v1/escalations");

  // One body serves both routes: a missing list, a null list and an empty list must all give an
  // empty result.
  for (const QByteArray body : {"{}", R"({"approvals":null,"escalations":null})",
                                R"({"approvals":[],"escalations":[]})"}) {
    SCOPED_TRACE(body.constData());
    orvo.enqueue("GET", "/api/v1/approvals", FakeResponse::json(200, body));
    orvo.enqueue("GET", "/api/v1/escalations", FakeResponse::json(200, body));
    EXPECT_TRUE(await(Pesk::pendingApprovals(client)).isEmpty());
    EXPECT_TRUE(await(Pesk::pendingEscalations(client)).isEmpty());
  }
}

TEST_F(EndpointTest, ResolvingAnApprovalPostsTheAnswerWithoutBody) {
  orvo.on("POST", "/api/v1/approvals/a1/reject", FakeResponse::json(200, approval));
  orvo.on("POST", "/api/v1/approvals/a1/approve", FakeResponse::json(200, approval));
  // The boolean chooses the last path segment, false for "reject" and true for "approve"; the
  // answer is carried by the path alone.
  await(Pesk::resolveApproval(client, "a1", false));
  expectRequest(orvo.last(), "POST", "/api/v1/approvals/a1/reject");
  EXPECT_TRUE(orvo.last().body.isEmpty());
  await(Pesk::resolveApproval(client, "a1", true));
  expectRequest(orvo.last(), "POST", "/api/v1/approvals/a1/approve");

  // An empty body on a success status is a result, but a body that is present must decode as an
  // approval, so {"ok":true} fails even with status 200. An error status puts the server's own
  // text in the message.
  expectAnswers(orvo, "POST", "/api/v1/approvals/a1/approve",
                [&] { return failureOf(Pesk::resolveApproval(client, "a1", true)); },
                {
                    {200, approval, Gives::result},
                    // Orvo took the answer: an empty success answer is no failure.
                    {200, "", Gives::result},
                    {204, "", Gives::result},
                    {200, R"({"id":"a1","title":"t","description":"","created_at":"x"})", Gives::decodingError},
                    {200, R"({"ok":true})", Gives::decodingError},
                    {404, R"({"error":"approval not found"})", Gives::peskError,
                     "Orvo a répondu 404 : approval not found"},
                });
}

TEST_F(EndpointTest, ResolvingAnEscalationSendsTheNotesAndReadsATextMap) {
  // The id "e/1" contains a slash, which must be sent as %2F; otherwise it would split into two
  // path segments and miss this route.
  orvo.on("POST", "/api/v1/escalations/e%2F1/resolve", FakeResponse::json(200, R"({"status":"resolved"})"));
  await(Pesk::resolveEscalation(client, "e/1", ""));
  expectRequest(orvo.last(), "POST", "/api/v1/escalations/e%2F1/resolve");
  // Empty notes are still sent as an empty text, not left out.
  EXPECT_EQ(orvo.last().body, QByteArray(R"({"notes":""})"));
  await(Pesk::resolveEscalation(client, "e/1", "On garde « tel quel »"));
  EXPECT_EQ(bodyObject(orvo.last()), (QJsonObject{{"notes", "On garde « tel quel »"}}));

  // The answer must be an object whose values are all texts: {} passes, but a number, a nested
  // object or an array at the top is a decoding error.
  expectAnswers(orvo, "POST", "/api/v1/escalations/e1/resolve",
                [&] { return failureOf(Pesk::resolveEscalation(client, "e1", "ok")); },
                {
                    {200, "{}", Gives::result},
                    {200, "", Gives::result},
                    {204, "", Gives::result},
                    {200, R"({"status":"resolved","count":1})", Gives::decodingError},
                    {200, R"({"status":{"a":"b"}})", Gives::decodingError},
                    {200, R"(["resolved"])", Gives::decodingError},
                    {404, R"({"error":"gone"})", Gives::peskError, "Orvo a répondu 404 : gone"},
                });
}

TEST_F(EndpointTest, AttentionReadsTheThreeListsOfTheLastDay) {
  orvo.on("GET", "/api/v1/approvals", FakeResponse::json(200, "{\"approvals\":[" + approval + "]}"));
  orvo.on("GET", "/api/v1/escalations", FakeResponse::json(200, "{\"escalations\":[" + escalation + "]}"));
  // Orvo may send runs outside the window or of another status: they give no item.
  orvo.on("GET", "/api/v1/runs", FakeResponse::json(200, R"({"runs":[
      {"run_id":"r1","task_id":"t1","status":"failure","started_at":"2026-12-26T12:00:00Z","error":"exit 1"},
      {"run_id":"r2","task_id":"t1","status":"timeout","started_at":"2026-12-25T17:05:29Z","error":""},
      {"run_id":"r3","task_id":"t1","status":"done","started_at":"2026-12-26T12:00:00Z","error":""},
      {"run_id":"r4","task_id":"t1","status":"failed","started_at":"2026-12-26T11:00:00Z","error":"exit 2"}]})"));
  // The window starts 24 hours before now, at 17:05:30 on December 25. Run r2 started one second
  // earlier and is dropped, r3 is dropped for its status, and r1 and r4 remain. The items come
  // grouped as approvals, escalations, runs, not by time across the groups: e1 from 09:00 stands
  // before r1 from 12:00.
  const QList<AttentionItem> items = await(Pesk::attention(client, now));
  EXPECT_EQ(ids(items), (QStringList{"a:a1", "e:e1", "r:r1", "r:r4"}));
  const auto runs = orvo.requestsTo("/api/v1/runs");
  ASSERT_EQ(runs.size(), 1);
  // The statuses travel as one parameter with encoded commas, and the filter is applied again on
  // the received runs.
  expectRequest(runs[0], "GET",
                "/api/v1/runs?limit=100&status=failure%2Cfailed%2Ctimeout&since=2026-12-25T17%3A05%3A30Z");
  expectRequest(orvo.requestsTo("/api/v1/approvals").value(0), "GET", "/api/v1/approvals?status=pending");

  orvo.on("GET", "/api/v1/approvals", FakeResponse::json(200, "{}"));
  orvo.on("GET", "/api/v1/escalations", FakeResponse::json(200, "{}"));
  orvo.on("GET", "/api/v1/runs", FakeResponse::json(200, "{}"));
  EXPECT_TRUE(await(Pesk::attention(client, now)).isEmpty());
}

TEST_F(EndpointTest, AttentionFailsWithTheFirstFailureInItsOrder) {
  // The escalations fail although the others answer.
  orvo.on("GET", "/api/v1/approvals", FakeResponse::json(200, "{}"));
  orvo.on("GET", "/api/v1/escalations", FakeResponse::json(500, R"({"error":"escalations"})"));
  orvo.on("GET", "/api/v1/runs", FakeResponse::json(200, "{}"));
  // One failed list fails the whole call; the two lists that did answer are not returned as a
  // partial result.
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::attention(client, now))),
            PeskError::http(500, "escalations"));

  // The runs fail first, the approvals later: the approvals' error is the one.
  orvo.on("GET", "/api/v1/approvals", FakeResponse::json(502, R"({"error":"approvals"})").after(100));
  orvo.on("GET", "/api/v1/escalations", FakeResponse::json(200, "{}"));
  orvo.on("GET", "/api/v1/runs", FakeResponse::json(500, R"({"error":"runs"})"));
  // The order of the lists decides, not the order of arrival. The runs' error comes first but
  // cannot be reported until the delayed approvals have answered, since an approvals error takes
  // precedence.
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::attention(client, now))),
            PeskError::http(502, "approvals"));
}

TEST_F(EndpointTest, AttentionAsksTogetherAndCancelsTheRestOnAFailure) {
  orvo.on("GET", "/api/v1/approvals", FakeResponse::json(500, R"({"error":"down"})").after(50));
  orvo.on("GET", "/api/v1/escalations", FakeResponse::hang());
  orvo.on("GET", "/api/v1/runs", FakeResponse::hang());
  // Ends long before the hanging requests' 60-second time-out.
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::attention(client, now))), PeskError::http(500, "down"));
  // Three requests show that they were sent together: asked one after another, the failing
  // approvals would have ended the call after one.
  EXPECT_EQ(orvo.count(), 3);
  // The two hanging requests never answer, so their connections close only if the client drops
  // them. The closing may reach the server after the call has ended, hence the wait instead of an
  // immediate check.
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));
}
