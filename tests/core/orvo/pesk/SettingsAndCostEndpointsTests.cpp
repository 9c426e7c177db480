// Notification settings, costs, timings, the user's time and running renders.
#include "EndpointCases.h"

#include <QTimeZone>

using namespace veldin;
using namespace veldin::test;

namespace {

// The settings say that a token is set without giving it back, and hold a single event, at level
// urgent, which is the value the test looks for after decoding.
const QByteArray settingsJson =
    R"({"ntfy":{"server":"https://ntfy.sh","topic":"qim","token_set":true},)"
    R"("channels":{"ntfy":true,"macos":false,"google_chat":false},)"
    R"("google_chat":{"configured":false,"webhook":""},)"
    R"("events":[{"type":"run_failed","ev":"rf","label":"Échec d’un run","send":true,"level":"urgent"}]})";

// Only the total carries figures. Its est_eur of 1.5 is what shows that the report was decoded,
// and the empty project list is accepted.
const QByteArray reportJson =
    R"({"month":"2026-03","total":{"project_id":"total","name":"Total","tokens":{"total":10},)"
    R"("est_eur":1.5,"hours":2},"projects":[]})";

}  // namespace

// One JSON answers both the read and the replacement, so the settings returned by the update must
// equal those read first. That holds only if the update decodes the server's answer.
TEST_F(EndpointTest, NotificationSettingsAreReadAndReplaced) {
  orvo.on("GET", "/api/v1/notify/settings", FakeResponse::json(200, settingsJson));
  const NotifySettings settings = await(Pesk::notifySettings(client));
  // QList::value gives a default event when the list is empty, so a lost event shows up as a
  // failed comparison and not as an index out of range.
  EXPECT_EQ(settings.events.value(0).level, NotifyLevel::urgent);
  expectRequest(orvo.last(), "GET", "/api/v1/notify/settings");

  orvo.on("PUT", "/api/v1/notify/settings", FakeResponse::json(200, settingsJson));
  // No new token is given here. The body must then leave the member out altogether, as checked
  // below: an empty one would read as a change.
  const NotifySettingsUpdate update(settings, std::nullopt);
  EXPECT_EQ(await(Pesk::updateNotifySettings(client, update)), settings);
  expectRequest(orvo.last(), "PUT", "/api/v1/notify/settings");
  EXPECT_EQ(bodyObject(orvo.last()), update.toJson());
  EXPECT_FALSE(bodyObject(orvo.last())["ntfy"].toObject().contains("token"));

  // Each row is one answer: status, body, the kind of outcome expected and, where given, the line
  // shown to the user. An empty 404 leaves nothing after the colon, and a 200 whose ntfy object
  // lacks its members is a decoding failure in spite of its status.
  expectAnswers(orvo, "GET", "/api/v1/notify/settings", [&] { return failureOf(Pesk::notifySettings(client)); },
                {
                    {404, "", Gives::peskError, "Orvo a répondu 404 : "},
                    {200, R"({"ntfy":{}})", Gives::decodingError},
                });
}

// Without a level the request body is empty, not an empty object or a null level. With one, it is
// compared byte for byte.
TEST_F(EndpointTest, ANotificationTestNamesItsLevelOrSendsNoBody) {
  orvo.on("POST", "/api/v1/notify/test", FakeResponse::json(200, R"({"sent":["silent","normal","urgent"]})"));
  await(Pesk::sendNotifyTest(client, std::nullopt));
  expectRequest(orvo.last(), "POST", "/api/v1/notify/test");
  EXPECT_TRUE(orvo.last().body.isEmpty());
  await(Pesk::sendNotifyTest(client, NotifyLevel::urgent));
  EXPECT_EQ(orvo.last().body, QByteArray(R"({"level":"urgent"})"));

  // An empty list of sent levels is a valid answer. A level outside the known ones, such as
  // "loud", or no list at all fails decoding, and the text of a 409 is added after its status.
  expectAnswers(orvo, "POST", "/api/v1/notify/test",
                [&] { return failureOf(Pesk::sendNotifyTest(client, NotifyLevel::normal)); },
                {
                    {200, R"({"sent":[]})", Gives::result},
                    {200, R"({"sent":["loud"]})", Gives::decodingError},
                    {200, "{}", Gives::decodingError},
                    {409, R"({"error":"ntfy disabled"})", Gives::peskError, "Orvo a répondu 409 : ntfy disabled"},
                });
}

// The family has three states that must stay apart: not given leaves the parameter out, an empty
// string sends "family=", and "a&b" is escaped to a%26b, since a bare & would start another
// parameter.
TEST_F(EndpointTest, CostsAskTheMonthAndTheFamilyWhenGiven) {
  orvo.on("GET", "/api/v1/costs/by-project", FakeResponse::json(200, reportJson));
  EXPECT_EQ(await(Pesk::costs(client, "2026-03", std::nullopt)).total.estEUR, 1.5);
  expectRequest(orvo.last(), "GET", "/api/v1/costs/by-project?month=2026-03");
  // An optional holding an empty string is not an empty optional, so the parameter is sent with no
  // value.
  await(Pesk::costs(client, "2026-03", QString("")));
  expectRequest(orvo.last(), "GET", "/api/v1/costs/by-project?month=2026-03&family=");
  await(Pesk::costs(client, "2026-03", QStringLiteral("a&b")));
  expectRequest(orvo.last(), "GET", "/api/v1/costs/by-project?month=2026-03&family=a%26b");
  expectAnswers(orvo, "GET", "/api/v1/costs/by-project",
                [&] { return failureOf(Pesk::costs(client, "2026-03", std::nullopt)); },
                {
                    {200, R"({"month":"2026-03"})", Gives::decodingError},
                    {500, R"({"error":"no ledger"})", Gives::peskError, "Orvo a répondu 500 : no ledger"},
                });
}

// The answer's own order is kept: the second timing started an hour before the first (07:00
// against 08:00) and still comes second. It also has no project_id, which is allowed.
TEST_F(EndpointTest, TimingsAreReadInOrder) {
  orvo.on("GET", "/api/v1/timings", FakeResponse::json(200, R"({"timings":[
      {"project_id":"p1","kind":"human","ms":90000,"started_at":"2026-03-01T08:00:00Z"},
      {"kind":"agent","ms":5,"started_at":"2026-03-01T07:00:00Z"}]})"));
  const QList<Timing> timings = await(Pesk::timings(client, 5000));
  ASSERT_EQ(timings.size(), 2);
  EXPECT_EQ(timings[0].projectID, QStringLiteral("p1"));
  EXPECT_EQ(timings[1].kind, QStringLiteral("agent"));
  expectRequest(orvo.last(), "GET", "/api/v1/timings?limit=5000");

  // A missing list and a null one both read as no timings. Each queued answer is served once,
  // ahead of the standing one set above.
  for (const QByteArray body : {"{}", R"({"timings":null})"}) {
    orvo.enqueue("GET", "/api/v1/timings", FakeResponse::json(200, body));
    EXPECT_TRUE(await(Pesk::timings(client, 10)).isEmpty());
  }
  orvo.enqueue("GET", "/api/v1/timings",
               FakeResponse::json(200, R"({"timings":[{"kind":"human","ms":1,"started_at":"hier"}]})"));
  // One start that is not a date fails the whole read; the entry is not skipped.
  EXPECT_TRUE(errorAs<DecodingError>(failureOf(Pesk::timings(client, 10))));
}

TEST_F(EndpointTest, TheUsersTimeIsRecordedInWholeMillisecondsAndSeconds) {
  orvo.on("POST", "/api/v1/timings", FakeResponse::json(201, R"({"id":41})"));
  // Paris is one hour ahead of UTC on 1 March, so 09:15:30.999 is expected as 08:15:30Z. The 999
  // milliseconds are cut off, not rounded up to 31 seconds.
  const QDateTime start(QDate(2026, 3, 1), QTime(9, 15, 30, 999), QTimeZone("Europe/Paris"));
  // Durations round to the nearest millisecond with halves going up: 0.0005 s is 0.5 ms and gives
  // 1, where rounding halves to even would give 0; 0.0004 s is 0.4 ms and gives 0; 0.0015 s is 1.5
  // ms and gives 2.
  const struct {
    double seconds;
    qint64 ms;
  } cases[] = {{0.0005, 1}, {0.0004, 0}, {1.5, 1500}, {30, 30000}, {0.0015, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    await(Pesk::recordTime(client, {"p1", start, c.seconds}));
    expectRequest(orvo.last(), "POST", "/api/v1/timings");
    // The whole object is compared, so a member added to the body fails here as surely as one that
    // is missing.
    EXPECT_EQ(bodyObject(orvo.last()), (QJsonObject{{"kind", "human"},
                                                    {"label", "veldin"},
                                                    {"source", "veldin"},
                                                    {"ok", true},
                                                    {"project_id", "p1"},
                                                    {"ms", c.ms},
                                                    {"started_at", "2026-03-01T08:15:30Z"}}));
    // The duration has to travel as a JSON number. Qt's isDouble is true for whole numbers too,
    // and false for a string of digits.
    EXPECT_TRUE(bodyObject(orvo.last())["ms"].isDouble());
  }

  // A body, when there is one, must hold a numeric id: an empty object and the string "42" both
  // fail, while no body at all is a success.
  expectAnswers(orvo, "POST", "/api/v1/timings",
                [&] { return failureOf(Pesk::recordTime(client, {"p1", start, 30})); },
                {
                    {200, R"({"id":42,"ok":true})", Gives::result},
                    // Recorded all the same: failing would have the span sent, and counted, twice.
                    {200, "", Gives::result},
                    {204, "", Gives::result},
                    {200, "{}", Gives::decodingError},
                    {200, R"({"id":"42"})", Gives::decodingError},
                    {400, R"({"error":"bad project"})", Gives::peskError, "Orvo a répondu 400 : bad project"},
                });

  // A span that cannot be written fails before anything is sent.
  orvo.server().clearRequests();
  // NaN has no whole number of milliseconds, and 1e300 seconds is far beyond the 9.2e18 or so that
  // a qint64 can hold. Both must fail before the conversion, and the count of zero shows that no
  // request left.
  EXPECT_TRUE(failureOf(Pesk::recordTime(client, {"p1", start, std::nan("")})));
  EXPECT_TRUE(failureOf(Pesk::recordTime(client, {"p1", start, 1e300})));
  EXPECT_EQ(orvo.count(), 0);
}

// The call has three outcomes: a list, perhaps empty; nothing, when the server has no such route;
// and an error.
TEST_F(EndpointTest, RunningRendersAreAbsentFromAnOrvoWithoutThem) {
  const QString path = "/api/v1/renders";
  // What decides on a 404 is the body. Plain text or {"detail":"none"} means the route is absent,
  // while an "error" member means the route answered and refused, so {"error":"renders disabled"}
  // is reported. A 405 also means absent, and a 500 is an error even with an empty body.
  const struct {
    FakeResponse answer;
    std::optional<int> renders;  // nothing: absent
    // When this is set, the expected renders of the row are not looked at.
    std::optional<PeskError> error;
  } cases[] = {
      {FakeResponse::json(200, R"({"renders":[{"id":"v1","status":"running","progress":150}]})"), 1, {}},
      {FakeResponse::json(200, R"({"renders":[]})"), 0, {}},
      {FakeResponse::json(200, "{}"), 0, {}},
      {FakeResponse::text(404, "404 page not found"), {}, {}},
      {FakeResponse::json(404, R"({"detail":"none"})"), {}, {}},
      {FakeResponse::empty(405), {}, {}},
      {FakeResponse::json(404, R"({"error":"renders disabled"})"), {}, PeskError::http(404, "renders disabled")},
      {FakeResponse::empty(500), {}, PeskError::http(500, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.status);
    orvo.enqueue("GET", path, c.answer);
    // Both branches below need the call, but only one may make it, as the queued answer serves a
    // single request. Calling the lambda starts the request, and the lambda must outlive the
    // coroutine because its captures live in it.
    const auto task = [&]() -> QCoro::Task<std::optional<QList<Render>>> {
      co_return co_await Pesk::runningRenders(client);
    };
    if (c.error) {
      EXPECT_EQ(errorAs<PeskError>(failureOf(task())), c.error);
      continue;
    }
    const auto renders = await(task());
    EXPECT_EQ(renders.has_value(), c.renders.has_value());
    if (renders) {
      EXPECT_EQ(renders->size(), *c.renders);
    }
  }
  // Answers are registered by path alone, so the filter on running renders has to be checked on
  // the recorded request.
  expectRequest(orvo.last(), "GET", path + "?status=running");
  // Progress is a whole number: 42.5 fails, although 150 passed above, so decoding does not hold
  // it to a hundred.
  orvo.enqueue("GET", path, FakeResponse::json(200, R"({"renders":[{"id":"v1","status":"running","progress":42.5}]})"));
  EXPECT_TRUE(errorAs<DecodingError>(failureOf(Pesk::runningRenders(client))));
}
