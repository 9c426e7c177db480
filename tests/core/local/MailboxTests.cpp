/*
 * Checks OrvoMailbox, which posts orders to a relay and polls for their outcome, and the Inbox,
 * MailboxOrder and OrvoRun values decoded from the answers. In most mailbox tests, answers are
 * queued on a scripted Relay, a mailbox is built on its send function, and the recorded requests
 * are compared once the coroutine has been awaited. The key-character test uses an HttpSession
 * against a FakeHttpServer instead. Polling tests also replace the sleep function, so pauses are
 * recorded rather than waited for. The parsing tests need no transport: they feed JSON bytes
 * straight to the decoders.
 */
#include "core/local/Mailbox.h"

#include "core/orvo/Models.h"

#include "support/Await.h"
#include "support/FakeHttpServer.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using Failure = OrvoMailbox::Failure;
using Kind = MailboxOrder::Kind;

namespace {

// A relay scripted answer by answer, recording what it was sent.
struct Relay {
  // Filled before the answer is looked up, so a request that ends in a refused connection is still
  // counted.
  QList<HttpRequest> requests;
  // Consumed from the front, one per request. They are functions rather than values so that a test
  // can also queue a result answer() cannot build, such as one whose first field is false.
  QList<std::function<HttpResult()>> answers;

  void answer(int status, const QByteArray& body) {
    // Captures by copy: body is a reference to what is often a temporary, gone by the time the
    // answer is played.
    answers.append([=] { return HttpResult{true, status, {}, body}; });
  }
  // The returned function holds a pointer to this Relay, so the Relay must stay in place and
  // outlive every mailbox built on it. Running out of answers acts as an unreachable host, which
  // means a test that queues too few sees a transport error, not a hang.
  SendFunction sender() {
    return [this](HttpRequest r) -> QCoro::Task<HttpResult> {
      requests.append(r);
      if (answers.isEmpty()) throw TransportError(TransportError::Kind::connectionRefused, "refused");
      co_return answers.takeFirst()();
    };
  }
};

OrvoMailbox mailbox(Relay& relay, const QString& base = QStringLiteral("https://relay.test/mailbox/")) {
  return OrvoMailbox(QStringLiteral("secret-key"), QUrl(base), relay.sender());
}

// Turns a thrown Failure into a value that EXPECT_EQ can compare. A task that succeeds gives
// nullopt, which equals no Failure, so an unexpected success fails the comparison; exceptions of
// another type pass through to the test.
template <typename T>
std::optional<Failure> failureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (const Failure& f) {
    return f;
  }
  return std::nullopt;
}

// Both arguments are spliced in as raw JSON: orders is a comma-separated run of objects or empty,
// rest the remaining top-level members. The default "now" is 1000 seconds after the created_at
// that order() writes.
QByteArray inboxWith(const QByteArray& orders, const QByteArray& rest = R"("now":1000000)") {
  return R"({"orders":[)" + orders + "]," + rest + "}";
}
// Since extra lands right after created_at, it has to start with its own comma, as in ,"ok":true.
QByteArray order(const char* id, const char* status, const QByteArray& extra = {}) {
  return QByteArray(R"({"id":")") + id + R"(","kind":"status","status":")" + status + R"(","created_at":999000)" +
         extra + "}";
}

}  // namespace

TEST(OrvoMailbox, RequestsCarryTheKeyAndASortedBody) {
  Relay relay;
  const auto box = mailbox(relay);
  // The arguments are given with "kind" first, while the expected body below has "args" first: the
  // key order comes from the JSON object, not from the caller. Nothing is sent here, request()
  // only builds.
  const HttpRequest r = box.request(QStringLiteral("send"), {{"kind", "run"}, {"args", QJsonObject{{"task", "t"}}}});
  EXPECT_EQ(r.url.toString(), QStringLiteral("https://relay.test/mailbox/?a=send"));
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.timeout, std::chrono::seconds(20));
  EXPECT_EQ(r.headers, (HttpHeaders{{"Authorization", "Bearer secret-key"},
                                    {"Content-Type", "application/json"},
                                    {"User-Agent", "Veldin-iPhone/1.0"}}));
  EXPECT_EQ(r.body, QByteArray(R"({"args":{"task":"t"},"kind":"run"})"));
  EXPECT_EQ(OrvoMailbox::url().scheme(), QStringLiteral("https"));
  EXPECT_TRUE(OrvoMailbox::url().path().endsWith(QStringLiteral("/mailbox/")));
}

// Status decides first: 401 and 429 have their own kinds, and the other 4xx codes listed carry the
// relay's "error" text. Where that text is missing or not a string, as with {"error":3}, a fixed
// French phrase stands in. A 5xx, a redirect, or a 200 without a string "id" all count as offline.
TEST(OrvoMailbox, AnswersBecomeFailures) {
  const struct {
    int status;
    QByteArray body;
    Failure failure;
  } cases[] = {
      {401, R"({"error":"bad key"})", Failure(Failure::Kind::refusedKey)},
      {429, R"({"error":"slow down"})", Failure(Failure::Kind::busy)},
      {403, R"({"error":"nope"})", Failure(Failure::Kind::said, "nope")},
      {404, "not json", Failure(Failure::Kind::said, QString::fromUtf8("ordre refusé"))},
      {422, R"({"error":3})", Failure(Failure::Kind::said, QString::fromUtf8("ordre refusé"))},
      {500, "{}", Failure(Failure::Kind::offline)},
      {302, "{}", Failure(Failure::Kind::offline)},
      {200, R"({"no":"id"})", Failure(Failure::Kind::offline)},
      {200, R"({"id":7})", Failure(Failure::Kind::offline)},
  };
  for (const auto& c : cases) {
    // A fresh relay per case keeps an unconsumed answer from leaking into the next one.
    Relay relay;
    relay.answer(c.status, c.body);
    EXPECT_EQ(failureOf(mailbox(relay).send(Kind::status, std::nullopt)), c.failure) << c.status;
  }
  // No answer is queued, so the sender throws TransportError; the mailbox must turn that into its
  // own offline failure instead of letting it escape.
  Relay dead;
  EXPECT_EQ(failureOf(mailbox(dead).send(Kind::status, std::nullopt)), Failure(Failure::Kind::offline));
  Relay notHttp;
  notHttp.answers.append([] { return HttpResult{false, 0, {}, {}}; });
  EXPECT_EQ(failureOf(mailbox(notHttp).list()), Failure(Failure::Kind::offline));
  Relay badList;
  // A 200 whose body lacks "now" cannot be decoded as an Inbox, and the caller sees offline rather
  // than a DecodingError.
  badList.answer(200, R"({"orders":[]})");
  EXPECT_EQ(failureOf(mailbox(badList).list()), Failure(Failure::Kind::offline));

  EXPECT_EQ(Failure(Failure::Kind::said, "t").description(), QString::fromUtf8("La boîte d’Orvo refuse : t."));
  EXPECT_EQ(Failure(Failure::Kind::busy).description(),
            QString::fromUtf8("Trop d’ordres attendent déjà Orvo. Réessaie dans quelques minutes."));
}

TEST(OrvoMailbox, TheKeyGoesOnlyToHttpsOrThisMachine) {
  for (const char* base : {"http://relay.test/mailbox/", "ftp://relay.test/"}) {
    Relay relay;
    // A valid answer is waiting, so the offline result cannot come from an empty queue. Together
    // with the empty request list it shows that the scheme is checked before the sender is called.
    relay.answer(200, R"({"id":"o1"})");
    EXPECT_EQ(failureOf(mailbox(relay, base).send(Kind::status, std::nullopt)), Failure(Failure::Kind::offline));
    EXPECT_TRUE(relay.requests.isEmpty()) << base;
  }
  // Plain http is accepted for the loopback address, the one exception to https exercised here.
  Relay local;
  local.answer(200, R"({"id":"o1"})");
  EXPECT_EQ(await(mailbox(local, "http://127.0.0.1:9/mailbox/").send(Kind::status, std::nullopt)), "o1");
}

TEST(OrvoMailbox, AKeyHoldingALineBreakIsRefusedBeforeAnythingIsSent) {
  FakeHttpServer relay;
  ASSERT_TRUE(relay.listen());
  relay.on("POST", "/mailbox/", FakeResponse::json(200, R"({"id":"o1"})"));
  HttpSession session;
  const QUrl base(relay.baseUrl().toString() + "/mailbox/");
  // A line break would end the Authorization header and start another one. The last key has no
  // line break, only a control character, and is refused as well.
  for (const char* key : {"abc\r\nX-Injected: yes", "abc\nX-Injected: yes", "abc\x01"}) {
    const OrvoMailbox box(QString::fromUtf8(key), base, session.sender());
    EXPECT_EQ(failureOf(box.send(Kind::status, std::nullopt)), Failure(Failure::Kind::refusedKey)) << key;
    EXPECT_EQ(failureOf(box.list()), Failure(Failure::Kind::refusedKey)) << key;
  }
  // The route is registered and would have answered, so zero requests means the refusal happened
  // on the client side.
  EXPECT_EQ(relay.count(), 0);
  // The same relay takes a sound key.
  EXPECT_EQ(await(OrvoMailbox("abc", base, session.sender()).send(Kind::status, std::nullopt)), "o1");
  ASSERT_EQ(relay.count(), 1);
  EXPECT_EQ(relay.last().header("Authorization"), QByteArray("Bearer abc"));
}

TEST(OrvoMailbox, OrdersAndListsPostTheirBodies) {
  Relay relay;
  relay.answer(200, R"({"id":"o1","extra":1})");
  relay.answer(200, R"({"id":"o2"})");
  relay.answer(200, inboxWith({}));
  const auto box = mailbox(relay);
  EXPECT_EQ(await(box.send(Kind::status, std::nullopt)), "o1");
  EXPECT_EQ(await(box.send(Kind::run, QStringLiteral("t"))), "o2");
  EXPECT_TRUE(await(box.list()).orders.isEmpty());
  ASSERT_EQ(relay.requests.size(), 3);
  // A status order has no task, yet "args" is still sent as an empty object rather than left out.
  EXPECT_EQ(relay.requests[0].body, QByteArray(R"({"args":{},"kind":"status"})"));
  EXPECT_EQ(relay.requests[1].body, QByteArray(R"({"args":{"task":"t"},"kind":"run"})"));
  EXPECT_EQ(relay.requests[2].url.query(), QStringLiteral("a=list"));
  EXPECT_EQ(relay.requests[2].body, QByteArray("{}"));
}

// The pauses run 3, 5, 8, then 10 repeatedly, and one is added only while the total stays within
// the timeout. For 17.9 the sum stops at 16, because another 10 would make 26; for 60 it stops at
// 56. NaN yields no pause at all.
TEST(OrvoMailbox, DelaysAddUpToTheTimeout) {
  const struct {
    double timeout;
    QList<double> delays;
  } cases[] = {{0, {}}, {2.9, {}}, {3, {3}}, {16, {3, 5, 8}}, {17.9, {3, 5, 8}}, {26, {3, 5, 8, 10}},
               {60, {3, 5, 8, 10, 10, 10, 10}}, {std::nan(""), {}}};
  for (const auto& c : cases) EXPECT_EQ(OrvoMailbox::delays(c.timeout), c.delays) << c.timeout;
  // The list is capped: 3 + 5 + 8 + 100 × 10 = 1016 seconds takes 103 pauses, and a far longer
  // timeout gets no more than that.
  EXPECT_EQ(OrvoMailbox::delays(100000).size(), 103);
  EXPECT_EQ(OrvoMailbox::delays(1016).size(), 103);
}

// Fixture for ask(), which sends the order, then alternates one pause and one list until the order
// is finished or the pauses run out. The answer to the send must therefore be queued before the
// answers to the lists.
class Ask : public ::testing::Test {
 protected:
  // failAt counts pauses from 1, because the size is compared after the append; the default of -1
  // never matches. The failing pause is recorded too.
  OrvoMailbox::Sleep sleeper(int failAt = -1) {
    return [this, failAt](double s) -> QCoro::Task<void> {
      slept.append(s);
      if (slept.size() == failAt) throw std::runtime_error("cancelled");
      co_return;
    };
  }
  qsizetype lists() const {
    return std::count_if(relay.requests.begin(), relay.requests.end(),
                         [](const HttpRequest& r) { return r.url.query() == QStringLiteral("a=list"); });
  }
  Relay relay;
  QList<double> slept;
};

TEST_F(Ask, AnOrderNeverListedGivesNothingAfterEveryPause) {
  relay.answer(200, R"({"id":"o1"})");
  // Seven answers match the seven pauses that 60 seconds allow. The listed order is done but has
  // another id, so finishing early here would mean the id was ignored.
  for (int i = 0; i < 7; ++i) relay.answer(200, inboxWith(order("other", "done")));
  EXPECT_EQ(await(mailbox(relay).ask(Kind::status, std::nullopt, 60, sleeper())), std::nullopt);
  EXPECT_EQ(slept, (QList<double>{3, 5, 8, 10, 10, 10, 10}));
  EXPECT_EQ(lists(), 7);
}

TEST_F(Ask, StopsAtTheFirstListThatShowsItFinished) {
  relay.answer(200, R"({"id":"o1"})");
  relay.answer(200, inboxWith(order("o1", "taken")));
  // No answer is queued beyond this one, so a further read would hit a refused connection instead
  // of going unnoticed.
  relay.answer(200, inboxWith(order("o1", "done", R"(,"ok":true)")));
  const auto got = await(mailbox(relay).ask(Kind::status, std::nullopt, 60, sleeper()));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->status, "done");
  EXPECT_EQ(slept, (QList<double>{3, 5}));
}

TEST_F(Ask, KeepsTheLastSeenStateWhenTheOrderDisappears) {
  relay.answer(200, R"({"id":"o1"})");
  relay.answer(200, inboxWith(order("o1", "pending")));
  relay.answer(200, inboxWith({}));
  relay.answer(200, inboxWith({}));
  // 16 seconds gives three pauses and three lists. The order shows up only in the first, and its
  // "pending" copy must survive the two empty ones rather than be replaced by nothing.
  const auto got = await(mailbox(relay).ask(Kind::status, std::nullopt, 16, sleeper()));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->status, "pending");
}

TEST_F(Ask, ASleepThatThrowsEndsItAfterOneRead) {
  relay.answer(200, R"({"id":"o1"})");
  relay.answer(200, inboxWith(order("o1", "pending")));
  // The first pause passes and one list is read; the second throws, and the exception leaves ask()
  // unchanged, which is how a caller can cancel the wait.
  EXPECT_THROW(await(mailbox(relay).ask(Kind::status, std::nullopt, 60, sleeper(2))), std::runtime_error);
  EXPECT_EQ(lists(), 1);

  // No pause: the order is left, the mailbox never read.
  Relay quick;
  quick.answer(200, R"({"id":"o1"})");
  EXPECT_EQ(await(mailbox(quick).ask(Kind::status, std::nullopt, 2, sleeper())), std::nullopt);
  EXPECT_EQ(quick.requests.size(), 1);
}

// Damage inside one order stays local: a result or argument of the wrong shape becomes nullopt,
// and its neighbours still decode. In order "f" a single run without "run_id" discards that whole
// status result.
TEST(Inbox, ParsesTheListAnswer) {
  const Inbox inbox = Inbox::parse(inboxWith(
      R"({"id":"a","kind":"status","status":"done","created_at":999000,"ok":true,
          "result":{"running":1,"running_runs":[{"run_id":"r1","started_at":"2025-03-02T14:05:09Z"}]}},
         {"id":"b","kind":"run","status":"pending","created_at":999001,"args":{"task":"t"},"result":{"task":"t","run_id":"r2"}},
         {"id":"c","kind":"tasks","status":"done","created_at":999002,"result":{"id":"x"}},
         {"id":"d","kind":"run","status":"pending","created_at":999003,"args":[1]},
         {"id":"e","kind":"run","status":"pending","created_at":999004,"args":{"task":5}},
         {"id":"f","kind":"status","status":"done","created_at":999005,"ok":true,"result":{"running_runs":[{"task_id":"x"}]}})",
      R"("now":1000000,"orvo_seen":null)"));
  ASSERT_EQ(inbox.orders.size(), 6);
  EXPECT_EQ(inbox.orvoSeen, std::nullopt);
  EXPECT_EQ(inbox.now, QDateTime::fromSecsSinceEpoch(1000000, QTimeZone::utc()));
  const OrvoRun run = inbox.orders[0].statusResult->runningRuns[0];
  // Members absent from the JSON become empty strings and zero, not errors; only "run_id" and
  // "started_at" were given.
  EXPECT_EQ(run, (OrvoRun{"r1", "", "", QDateTime(QDate(2025, 3, 2), QTime(14, 5, 9), QTimeZone::utc()), 0, ""}));
  EXPECT_EQ(run.statusLabel(), QString());
  EXPECT_EQ(inbox.orders[1].runResult, (RunStarted{"t", "r2"}));
  EXPECT_EQ(inbox.orders[1].statusResult, std::nullopt);
  EXPECT_EQ(inbox.orders[1].title(), QString::fromUtf8("Lancer « t »"));
  EXPECT_EQ(inbox.orders[2].tasksResult, std::nullopt);
  EXPECT_EQ(inbox.orders[3].task, std::nullopt);
  EXPECT_EQ(inbox.orders[4].title(), QString::fromUtf8("Lancer « ? »"));
  EXPECT_EQ(inbox.orders[5].statusResult, std::nullopt);  // a run without "run_id"
  // Order "f" is also a successful status and was created later, but "a" stands first in the list
  // and is the one used.
  EXPECT_EQ(inbox.status(), inbox.orders[0].statusResult);

  // These faults reject the whole answer: an unknown kind, a "now" that is missing, a string or
  // too large for a date, and text that is not JSON.
  for (const QByteArray& bad :
       {inboxWith(R"({"id":"a","kind":"other","status":"done","created_at":1})"), QByteArray(R"({"orders":[]})"),
        QByteArray(R"({"orders":[],"now":"1000000"})"), QByteArray(R"({"orders":[],"now":1e300})"),
        QByteArray(R"({"orders":[],"now":99999999999999})"), QByteArray("nope")}) {
    EXPECT_THROW(Inbox::parse(bad), DecodingError) << bad.toStdString();
  }
}

// Orvo counts as awake while its last visit is under 90 seconds old: 1000000 - 999911 = 89 is
// awake, 999910 gives 90 and is not. A visit dated after "now" also counts as awake.
TEST(Inbox, OrvoLinesAndDurations) {
  const struct {
    QByteArray rest;
    bool awake;
    QString line;
  } cases[] = {
      {R"("now":1000000)", false, QString::fromUtf8("Orvo n’est encore jamais passé prendre ses ordres.")},
      {R"("now":1000000,"orvo_seen":999911)", true, QString::fromUtf8("Orvo relève ses ordres toutes les 20 secondes.")},
      {R"("now":1000000,"orvo_seen":999910)", false,
       QString::fromUtf8("Orvo n’est pas passé depuis 1 min : le Mac dort peut-être. Tes ordres attendent 15 minutes.")},
      {R"("now":1000000,"orvo_seen":989200)", false,
       QString::fromUtf8("Orvo n’est pas passé depuis 3 h : le Mac dort peut-être. Tes ordres attendent 15 minutes.")},
      {R"("now":1000000,"orvo_seen":1000100)", true, QString::fromUtf8("Orvo relève ses ordres toutes les 20 secondes.")},
  };
  for (const auto& c : cases) {
    const Inbox inbox = Inbox::parse(inboxWith({}, c.rest));
    EXPECT_EQ(inbox.orvoAwake(), c.awake) << c.rest.toStdString();
    EXPECT_EQ(inbox.orvoLine(), c.line);
  }
  const struct {
    double seconds;
    // Units are cut, not rounded: 3599 seconds is 59 min. Negative values are cut towards zero, so
    // -5.7 gives -5 s.
    const char* text;
  } agos[] = {{59.9, "59 s"}, {60, "1 min"}, {3599, "59 min"}, {3600, "1 h"}, {86399, "23 h"}, {86400, "1 j"}, {-5.7, "-5 s"}};
  for (const auto& a : agos) EXPECT_EQ(Inbox::ago(a.seconds), QString::fromUtf8(a.text)) << a.seconds;
}

TEST(Inbox, LatestSuccessfulOrdersAndLabels) {
  const Inbox inbox = Inbox::parse(inboxWith(
      R"({"id":"a","kind":"status","status":"done","created_at":1,"ok":false,"result":{"running":1}},
         {"id":"b","kind":"status","status":"done","created_at":1,"ok":true},
         {"id":"c","kind":"status","status":"done","created_at":1,"ok":true,"result":{"running":3}},
         {"id":"d","kind":"tasks","status":"done","created_at":1,"ok":true,"result":[{"id":"t","name":"n","trigger":"cron"},{"id":"u","name":"m"}]})"));
  // "a" is skipped because its ok is false, and "b" is the first success in list order.
  EXPECT_EQ(inbox.latest(Kind::status)->id, "b");
  // The search does not go on to "c": "b" is the chosen order and has no result, so there is no
  // status to show.
  EXPECT_EQ(inbox.status(), std::nullopt);
  ASSERT_TRUE(inbox.tasks().has_value());
  EXPECT_TRUE(inbox.tasks()->at(0).isScheduled());
  EXPECT_FALSE(inbox.tasks()->at(1).isScheduled());
  EXPECT_EQ(inbox.latest(Kind::run), std::nullopt);

  auto label = [](const char* status, std::optional<bool> ok, std::optional<QString> error) {
    MailboxOrder o;
    o.status = status;
    o.ok = ok;
    o.error = error;
    return o.stateLabel();
  };
  EXPECT_EQ(label("pending", {}, {}), QString::fromUtf8("En attente d’Orvo"));
  EXPECT_EQ(label("taken", {}, {}), QStringLiteral("Pris par Orvo"));
  EXPECT_EQ(label("expired", {}, {}), QString::fromUtf8("Expiré : Orvo n’est pas passé à temps"));
  EXPECT_EQ(label("done", true, {}), QStringLiteral("Fait"));
  // Only an explicit ok of true reads as success; a done order without the flag is labelled a
  // failure.
  EXPECT_EQ(label("done", {}, {}), QString::fromUtf8("Échec"));
  EXPECT_EQ(label("done", false, QStringLiteral("x")), QString::fromUtf8("Échec : x"));
  // An unknown status is shown as received, so a new one from the relay still displays something.
  EXPECT_EQ(label("weird", {}, {}), QStringLiteral("weird"));
}

TEST(OrvoRun, DatesWithAndWithoutFractions) {
  const QDateTime at(QDate(2025, 3, 2), QTime(14, 5, 9), QTimeZone::utc());
  EXPECT_EQ(OrvoRun::date("2025-03-02T14:05:09Z"), at);
  EXPECT_EQ(OrvoRun::date("2025-03-02T16:05:09+02:00"), at);
  EXPECT_EQ(OrvoRun::date("2025-03-02T14:05:09.250Z"), at.addMSecs(250));
  // The fraction is a decimal part of a second, so .5 means 500 ms, and the offset may omit its
  // colon: 15:05 at +0100 is 14:05 UTC.
  EXPECT_EQ(OrvoRun::date("2025-03-02T15:05:09.5+0100"), at.addMSecs(500));
  EXPECT_EQ(OrvoRun::date("2025-03-02"), std::nullopt);
  EXPECT_EQ(OrvoRun::date("hier"), std::nullopt);
  const OrvoRun run = JsonValue::decode<OrvoRun>(R"({"run_id":"r","started_at":"hier","status":"running"})");
  EXPECT_EQ(run.startedAt, std::nullopt);
  EXPECT_EQ(run.statusLabel(), statusLabel(QStringLiteral("running")));
  // Text that is not a date is tolerated as no date, but a value that is not a string makes the
  // decoding fail.
  EXPECT_THROW(JsonValue::decode<OrvoRun>(R"({"run_id":"r","started_at":5})"), DecodingError);
}
