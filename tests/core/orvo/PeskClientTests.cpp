/*
 * Runs the client against an HTTP server inside the test and checks both directions of the
 * traffic. Requests are built, sent and then compared with what the server recorded; prepared
 * answers come back as decoded values or as exceptions, which failureOf hands over for inspection.
 * PeskError::unreachable then turns an exception into the French line to show, or into nothing for
 * a cancelled call. An answer has to be prepared before the call that should receive it. The tests
 * at the end need no server: they cover the error sentences and the reading of the key file.
 */
#include "core/orvo/PeskClient.h"

#include "support/Await.h"
#include "support/FakeOrvo.h"
#include "support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

// Opening of the line for failures that are not a PeskError. The bracket stays open, so an
// expectation adds the detail and the closing one.
const QString generic = QStringLiteral("Orvo ne répond pas. Vérifie qu’il tourne sur ce Mac, puis réessaie. (");

class PeskClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(orvo.listening()); }
  // Declared before client, which is made from it, so the server also outlives the client when the
  // fixture is destroyed.
  FakeOrvo orvo;
  PeskClient client = orvo.client("k-123");
};

}  // namespace

// ---- Building requests -------------------------------------------------------------------------

TEST_F(PeskClientTest, SendsExactlyTheRequestItBuilds) {
  // A path given as one string keeps its slashes as separators, while in a list each element
  // becomes a single segment: "a/b?c#d" goes out as a%2Fb%3Fc%23d and cannot add a segment, a
  // query or a fragment. Query items keep the caller's order, and one without a value is sent as a
  // bare name. The plus sign is encoded as %2B because form decoding would read a bare one as a
  // space.
  const struct {
    const char* name;
    HttpRequest request;
    const char* method;
    const char* target;
    // Depends on the method alone: true for anything but the exact text "GET", even though none of
    // these requests has a body.
    bool contentType;
  } cases[] = {
      {"query in the caller's order",
       client.request("api/v1/runs", {{"limit", "5"}, {"sort", "cost"}}), "GET",
       "/api/v1/runs?limit=5&sort=cost", false},
      {"the other way round", client.request("api/v1/runs", {{"sort", "cost"}, {"limit", "5"}}),
       "GET", "/api/v1/runs?sort=cost&limit=5", false},
      {"no query, no question mark", client.request("api/v1/runs"), "GET", "/api/v1/runs", false},
      {"an item without value, and + encoded",
       client.request("api/v1/runs", {{"flag", std::nullopt}, {"q", "a+b c"}}), "GET",
       "/api/v1/runs?flag&q=a%2Bb%20c", false},
      {"DELETE without body has a content type",
       client.request(QStringList{"api", "v1", "tasks", "t1"}, {}, "DELETE"), "DELETE",
       "/api/v1/tasks/t1", true},
      {"POST", client.request(QStringList{"api", "v1", "approvals", "a1", "reject"}, {}, "POST"),
       "POST", "/api/v1/approvals/a1/reject", true},
      {"lower-case get is not GET", client.request("health", {}, "get"), "get", "/health", true},
      {"an identifier is one segment",
       client.request({"api", "v1", "runs", "a/b?c#d", "summary"}), "GET",
       "/api/v1/runs/a%2Fb%3Fc%23d/summary", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the request of the row before, so that a count of one below speaks for this row alone.
    orvo.server().clearRequests();
    EXPECT_EQ(c.request.timeout, 60s);
    EXPECT_TRUE(c.request.body.isEmpty());
    failureOf(client.fetch(c.request));  // the fake answers 404: only the request matters here
    ASSERT_EQ(orvo.count(), 1);
    const RecordedRequest seen = orvo.last();
    EXPECT_EQ(seen.method, QByteArray(c.method));
    EXPECT_EQ(seen.target, QString(c.target));
    EXPECT_EQ(seen.header("Authorization"), QByteArray("Bearer k-123"));
    EXPECT_EQ(seen.header("X-App-Source"), QByteArray("veldin"));
    // An empty optional means that the header is absent, which differs from a header with an empty
    // value.
    EXPECT_EQ(seen.header("Content-Type"),
              c.contentType ? std::optional<QByteArray>("application/json") : std::nullopt);
    EXPECT_TRUE(seen.body.isEmpty());
  }
}

// CR and LF end a header line, so the rest of such a key could be read as a header of its own. The
// three keys cover both characters together and each one alone.
TEST_F(PeskClientTest, AKeyHoldingALineBreakNeverReachesAHeader) {
  for (const char* key : {"abc\r\nX-Injected: yes", "abc\nX-Injected: yes", "abc\rX-Injected: yes"}) {
    SCOPED_TRACE(key);
    orvo.server().clearRequests();
    // The key is handed to the client directly, past the checks of readKey, so this covers the
    // client's own refusal to send it.
    const PeskClient broken = orvo.client(QString::fromUtf8(key));
    failureOf(broken.fetch(broken.request("api/v1/runs")));
    ASSERT_EQ(orvo.count(), 1);
    const RecordedRequest seen = orvo.last();
    // Sent without a key, so Orvo refuses it; nothing of the key went out.
    EXPECT_FALSE(seen.hasHeader("Authorization"));
    // Both halves of the key are searched for in names and values, since a piece could turn up
    // under any header.
    for (const auto& [name, value] : seen.headers) {
      EXPECT_FALSE(name.contains("Injected") || value.contains("Injected") || value.contains("abc"))
          << name.toStdString() << ": " << value.toStdString();
    }
    EXPECT_EQ(seen.header("X-App-Source"), QByteArray("veldin"));
  }
}

TEST_F(PeskClientTest, BodySetByTheCallerGoesOutAsItIs) {
  orvo.on("POST", "/api/v1/escalations/e%201/resolve", FakeResponse::json(200, "{}"));
  HttpRequest r = client.request({"api", "v1", "escalations", "e 1", "resolve"}, {}, "POST");
  // Set after the request was built; the JSON content type is already there because the method is
  // POST.
  r.body = R"({"notes":"vu"})";
  await(client.sendTextMap(r, EmptyAnswer::decodingError));
  EXPECT_EQ(orvo.last().body, QByteArray(R"({"notes":"vu"})"));
  EXPECT_EQ(orvo.last().header("Content-Type"), QByteArray("application/json"));
}

TEST_F(PeskClientTest, PathsThatFormNoAddressAreRefusedBeforeSending) {
  for (const QString& id : {QString(".."), QString("."), QString()}) {
    // As path segments, ".." and "." would be resolved away, turning runs/../logs into logs, and
    // an empty identifier would leave a doubled slash, so the call could reach another endpoint.
    // request() must not throw for them: it runs before failureOf is entered, and the refusal has
    // to come out of the call made by fetch.
    const auto error = errorAs<TransportError>(
        failureOf(client.fetch(client.request({"api", "v1", "runs", id, "logs"}, {{"limit", "5"}}))));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), TransportError::Kind::invalidUrl);
  }
  // The count covers all three identifiers, as the record is not cleared between them.
  EXPECT_EQ(orvo.count(), 0);
}

TEST(PeskClientStatics, BaseAddressAndKeyPath) {
  EXPECT_EQ(PeskClient::baseURL(), QUrl("http://127.0.0.1:18080"));
  EXPECT_EQ(PeskClient::keyPath(), QDir::homePath() + "/.config/pesk/api_key");
  // No session is needed to build a request, only to send one.
  const HttpRequest r = PeskClient("k", nullptr).request("health");
  EXPECT_EQ(r.url, QUrl("http://127.0.0.1:18080/health"));
}

// ---- Answers and errors ------------------------------------------------------------------------

TEST_F(PeskClientTest, StatusAndBodyGiveTheResultOrTheError) {
  // Success means 200 to 299, so 300 is already an error even with a body that would decode. The
  // text is filled only when the body is a JSON object whose members are all strings:
  // {"error":"boom","code":5} yields none because of the number. A 401 has a fixed sentence that
  // leaves the text out, though the error still carries it. For Health, a missing uptime equals a
  // null one and unknown members are ignored.
  const struct {
    int status;
    QByteArray body;
    std::optional<Health> health;        // success
    std::optional<int> httpStatus;       // PeskError::http
    QString text;
    QString sentence;
  } cases[] = {
      {200, R"({"status":"ok","uptime":"2h"})", Health{"ok", "2h"}, {}, {}, {}},
      {200, R"({"status":"starting","uptime":null,"x":1})", Health{"starting", {}}, {}, {}, {}},
      {299, R"({"status":"ok"})", Health{"ok", {}}, {}, {}, {}},
      {300, R"({"status":"ok"})", {}, 300, "", "Orvo a répondu 300 : "},
      {401, R"({"error":"bad key"})", {}, 401, "bad key", "Orvo refuse la clé (401)."},
      {401, "nope", {}, 401, "", "Orvo refuse la clé (401)."},
      {404, R"({"error":"no release recipe"})", {}, 404, "no release recipe",
       "Orvo a répondu 404 : no release recipe"},
      {500, R"({"error":"boom","code":5})", {}, 500, "", "Orvo a répondu 500 : "},
      {500, R"(["error"])", {}, 500, "", "Orvo a répondu 500 : "},
      {500, "<html>oops</html>", {}, 500, "", "Orvo a répondu 500 : "},
      {502, "", {}, 502, "", "Orvo a répondu 502 : "},
      {409, R"({"error":"conflit « tasks »"})", {}, 409, "conflit « tasks »",
       "Orvo a répondu 409 : conflit « tasks »"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    SCOPED_TRACE(c.body.toStdString());
    orvo.enqueue("GET", "/health", FakeResponse::json(c.status, c.body));
    if (c.health) {
      EXPECT_EQ(await(client.health()), *c.health);
      // Rows with a health value end here, so httpStatus is read only in rows that fill it.
      continue;
    }
    const auto error = errorAs<PeskError>(failureOf(client.health()));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, PeskError::http(*c.httpStatus, c.text));
    EXPECT_EQ(error->errorDescription(), c.sentence);
    // An error answered by Orvo keeps its own sentence, without the generic opening.
    EXPECT_EQ(PeskError::unreachable(*error), c.sentence);
  }
}

TEST_F(PeskClientTest, ARedirectIsAnErrorAndTheKeyGoesNowhereElse) {
  FakeHttpServer elsewhere;
  ASSERT_TRUE(elsewhere.listen());
  // The target is a server that really listens, so a followed redirect would show up in its count.
  // Following it could carry the Authorization header to another address.
  orvo.on("GET", "/health",
          FakeResponse::empty(307).withHeader("Location",
                                              (elsewhere.baseUrl().toString() + "/health").toLatin1()));
  const auto error = errorAs<PeskError>(failureOf(client.health()));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status(), 307);
  EXPECT_EQ(elsewhere.count(), 0);
}

TEST_F(PeskClientTest, AnswerShapesAcceptWhatTheyShould) {
  // The two Write shapes pass EmptyAnswer::success, the only difference from their plain
  // counterparts: an empty body then counts as success instead of corrupted data.
  enum Shape { record, member, optionalMember, ignored, ignoredWrite, textMap, textMapWrite };
  // Gives a null pointer when the call succeeds, which is what the rows marked passes expect.
  const auto run = [&](Shape shape, int status, const QByteArray& body) -> std::exception_ptr {
    // A 204 answer carries no body, so the body of such a row is not used.
    orvo.enqueue("POST", "/api/v1/x", status == 204 ? FakeResponse::empty(204)
                                                    : FakeResponse::json(status, body));
    const HttpRequest r = client.request("api/v1/x", {}, "POST");
    switch (shape) {
      case record: return failureOf(client.send<QMap<QString, QString>>(r));
      case member: return failureOf(client.sendMember<QList<QString>>(r, "items"));
      case optionalMember: return failureOf(client.sendOptionalMember<QList<QString>>(r, "items"));
      case ignored: return failureOf(client.sendIgnored(r, EmptyAnswer::decodingError));
      case ignoredWrite: return failureOf(client.sendIgnored(r, EmptyAnswer::success));
      case textMap: return failureOf(client.sendTextMap(r, EmptyAnswer::decodingError));
      case textMapWrite: return failureOf(client.sendTextMap(r, EmptyAnswer::success));
    }
    return nullptr;
  };
  using K = DecodingError::Kind;
  const std::optional<K> passes;
  // Ignoring an answer still means parsing it: any JSON value passes, but "not json" fails even
  // for a write. A body of white space alone, such as "\n", counts as empty. A missing member is
  // keyNotFound and a null one valueNotFound; the optional member accepts both, yet still fails on
  // a wrong type, as [1] does for a list of strings.
  const struct {
    Shape shape;
    int status;
    QByteArray body;
    std::optional<K> fails;
  } cases[] = {
      {ignored, 200, R"({"a":1})", passes},
      {ignored, 200, "[1,2]", passes},
      {ignored, 200, R"("done")", passes},
      {ignored, 200, "3", passes},
      {ignored, 200, "not json", K::dataCorrupted},
      {ignored, 200, "", K::dataCorrupted},
      {ignored, 204, "", K::dataCorrupted},
      {ignoredWrite, 200, "", passes},
      {ignoredWrite, 204, "", passes},
      {ignoredWrite, 200, "\n", passes},
      {ignoredWrite, 200, "not json", K::dataCorrupted},
      {textMap, 200, "{}", passes},
      {textMap, 200, R"({"status":"ok"})", passes},
      {textMap, 200, R"({"n":1})", K::typeMismatch},
      {textMap, 200, R"({"b":true})", K::typeMismatch},
      {textMap, 200, R"({"z":null})", K::valueNotFound},
      {textMap, 200, R"({"l":[]})", K::typeMismatch},
      {textMap, 200, R"({"o":{}})", K::typeMismatch},
      {textMap, 200, "[]", K::typeMismatch},
      {textMap, 204, "", K::dataCorrupted},
      {textMapWrite, 204, "", passes},
      {textMapWrite, 201, "", passes},
      {textMapWrite, 200, R"({"n":1})", K::typeMismatch},
      {record, 200, R"({"a":"b"})", passes},
      {record, 200, "", K::dataCorrupted},
      {record, 204, "", K::dataCorrupted},
      {member, 200, R"({"items":["a"],"other":1})", passes},
      {member, 200, "{}", K::keyNotFound},
      {member, 200, R"({"items":null})", K::valueNotFound},
      {member, 200, "[]", K::typeMismatch},
      {optionalMember, 200, "{}", passes},
      {optionalMember, 200, R"({"items":null})", passes},
      {optionalMember, 200, R"({"items":[1]})", K::typeMismatch},
      {optionalMember, 200, "[]", K::typeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shape " << c.shape << ", " << c.status << " "
                                      << c.body.toStdString());
    const std::exception_ptr error = run(c.shape, c.status, c.body);
    if (!c.fails) {
      EXPECT_FALSE(error);
      continue;
    }
    const auto decoding = errorAs<DecodingError>(error);
    ASSERT_TRUE(decoding);
    EXPECT_EQ(decoding->kind(), *c.fails);
    // A decoding error is the generic line, never Orvo's own sentence.
    EXPECT_TRUE(PeskError::unreachable(error)->startsWith(generic));
  }
}

TEST_F(PeskClientTest, EnvelopeMembersDecode) {
  // This one route answers all three calls below. The members differ in type on purpose: only the
  // one asked for has to match, so the number and the object do not disturb the list.
  orvo.on("GET", "/api/v1/things",
          FakeResponse::json(200, R"({"items":["a","b"],"total":2,"other":{"x":1}})"));
  EXPECT_EQ(await(client.sendMember<QList<QString>>(client.request("api/v1/things"), "items")),
            QList<QString>({"a", "b"}));
  EXPECT_EQ(await(client.sendOptionalMember<qint64>(client.request("api/v1/things"), "total")), 2);
  // A missing optional member gives an empty list, so the caller cannot tell it from an empty one
  // sent by Orvo.
  EXPECT_EQ(await(client.sendOptionalMember<QList<QString>>(client.request("api/v1/things"), "none")),
            QList<QString>());
}

// ---- Transport failures and the status line ----------------------------------------------------

TEST_F(PeskClientTest, TransportFailuresGiveTheGenericLine) {
  orvo.on("GET", "/health", FakeResponse::hang());
  HttpRequest slow = client.request("health");
  // The server never answers, so only the time-out ends the call; the default of 60 seconds would
  // hold up the test.
  slow.timeout = 150ms;
  const std::exception_ptr timedOut = failureOf(client.send<Health>(slow));
  // A time-out is a failure to show, not a cancelled call.
  EXPECT_EQ(PeskError::unreachable(timedOut), generic + "la requête a expiré)");

  orvo.on("GET", "/drop", FakeResponse::drop());
  // Only the opening is compared, which leaves the wording of the detail open for a dropped
  // connection.
  EXPECT_TRUE(PeskError::unreachable(failureOf(client.fetch(client.request("drop"))))
                  ->startsWith(generic));

  const RefusingPort closed;
  const quint16 port = closed.port();
  ASSERT_NE(port, 0);
  // The base address of the client is fixed, so it is the session that leads the call to the
  // chosen port.
  const PeskClient nobody("k", FakeOrvo::routedSession(port));
  const std::exception_ptr refused = failureOf(nobody.health());
  // The type is checked apart from the sentence, because callers can tell a transport failure from
  // an answer of Orvo only by the type.
  EXPECT_THROW(std::rethrow_exception(refused), TransportError);
  EXPECT_EQ(PeskError::unreachable(refused), generic + "connexion refusée)");
}

TEST_F(PeskClientTest, ACancelledCallLeavesNoLine) {
  orvo.on("GET", "/health", FakeResponse::hang());
  auto scope = CancelScope::make();
  const PeskClient scoped = client.within(scope);
  auto task = scoped.health();
  // Waits until the request has arrived, so that the cancellation hits a call under way and not
  // one still to be sent. The call gets this far without being awaited.
  ASSERT_TRUE(spinUntil([&] { return orvo.count() == 1; }));
  scope->cancel();
  const std::exception_ptr error = failureOf(std::move(task));
  EXPECT_THROW(std::rethrow_exception(error), Cancelled);
  EXPECT_EQ(PeskError::unreachable(error), std::nullopt);
  // The server notices the closed connection a little later, hence the wait instead of a direct
  // comparison.
  EXPECT_TRUE(spinUntil([&] { return orvo.openConnections() == 0; }));
  // Nothing more goes out within a cancelled scope.
  EXPECT_THROW(await(scoped.health()), Cancelled);
  // Still the request from before the cancellation; the second call added none.
  EXPECT_EQ(orvo.count(), 1);
}

TEST(PeskErrorTest, SentencesEqualityAndStatusLines) {
  EXPECT_EQ(PeskError::noKey("/h/.config/pesk/api_key").errorDescription(),
            QString("Clé Orvo introuvable (/h/.config/pesk/api_key)."));
  EXPECT_EQ(PeskError::tasksFile().errorDescription(),
            QString("Cet automatisme vient de tasks.yaml : modifie-le dans le fichier."));
  EXPECT_EQ(QString::fromUtf8(PeskError::http(401, "x").what()), QString("Orvo refuse la clé (401)."));

  // Equality takes in the kind, the status and the text or path. noKey("") and tasksFile()
  // therefore differ even with no path to tell them apart.
  EXPECT_EQ(PeskError::http(404, "a"), PeskError::http(404, "a"));
  EXPECT_FALSE(PeskError::http(404, "a") == PeskError::http(404, "b"));
  EXPECT_FALSE(PeskError::http(404, "a") == PeskError::http(405, "a"));
  EXPECT_FALSE(PeskError::noKey("p") == PeskError::noKey("q"));
  EXPECT_FALSE(PeskError::noKey("") == PeskError::tasksFile());
  // A 404 that comes with a text does not count as an unknown endpoint, since the text shows that
  // Orvo handled the call, and neither does a 500 without one.
  EXPECT_TRUE(PeskError::http(405, "").isUnknownEndpoint());
  EXPECT_FALSE(PeskError::http(404, "gone").isUnknownEndpoint());
  EXPECT_FALSE(PeskError::http(500, "").isUnknownEndpoint());

  EXPECT_EQ(PeskError::unreachable(std::make_exception_ptr(PeskError::noKey("/k"))),
            QString("Clé Orvo introuvable (/k)."));
  EXPECT_EQ(PeskError::unreachable(std::make_exception_ptr(Cancelled())), std::nullopt);
  EXPECT_EQ(PeskError::unreachable(std::make_exception_ptr(std::runtime_error("disque plein"))),
            generic + "disque plein)");
  // The path is joined with dots, so {"runs", "Index 0", "started_at"} reads runs.Index
  // 0.started_at, followed by the message.
  EXPECT_EQ(PeskError::unreachable(std::make_exception_ptr(DecodingError(
                DecodingError::Kind::dataCorrupted, {"runs", "Index 0", "started_at"}, "bad date hier"))),
            generic + "réponse illisible à runs.Index 0.started_at : bad date hier)");
}

// ---- The key file ------------------------------------------------------------------------------

TEST(PeskClientKey, ReadsTheTrimmedKeyOrFailsWithThePath) {
  const QString path = QDir::homePath() + "/key-under-test";
  // White space goes at both ends only, so "ab c\t1" keeps its space and tab. A key that is empty
  // after trimming is treated like a missing file.
  const struct {
    // The row with a zero byte gives its length of 4, as a plain literal would end at that byte
    // and leave the valid key "ab". The literals with \x1B and \x7F are split because a hex escape
    // would take in the following c as another digit.
    QByteArray content;
    std::optional<QString> key;
  } cases[] = {
      {"abc123\n", "abc123"},
      {" \t abc123 \r\n\n", "abc123"},
      {"ab c\t1", "ab c\t1"},
      {"\xC2\xA0k\xC2\xA0", "k"},  // no-break spaces are white space too
      {"  \n\r\n", std::nullopt},
      {"", std::nullopt},
      {"ab\xFF\xFE", std::nullopt},  // not UTF-8
      // A line break or another control character inside cannot go in a header: no key.
      {"abc\r\nX-Injected: yes\n", std::nullopt},
      {"abc\nX-Injected: yes", std::nullopt},
      {QByteArray("ab\0c", 4), std::nullopt},
      {"ab\x1B" "c", std::nullopt},
      {"ab\x7F" "c", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.toStdString());
    ASSERT_TRUE(writeFile(path, c.content));
    if (c.key) {
      EXPECT_EQ(PeskClient::readKey(path), *c.key);
      continue;
    }
    // Caught by hand instead of with EXPECT_THROW, because the error must also name the path that
    // was read.
    try {
      PeskClient::readKey(path);
      FAIL() << "read a key";
    } catch (const PeskError& e) {
      EXPECT_EQ(e, PeskError::noKey(path));
    }
  }
  EXPECT_THROW(PeskClient::readKey(path + "-missing"), PeskError);
  EXPECT_THROW(PeskClient::readKey(QDir::homePath()), PeskError);  // a folder
}

TEST(PeskClientKey, LocalReadsTheKeyFileOnEveryCall) {
  // Relies on no key file being there yet, so this part has to come before the first write below.
  try {
    PeskClient::local();
    FAIL() << "made a client without a key";
  } catch (const PeskError& e) {
    EXPECT_EQ(e, PeskError::noKey(PeskClient::keyPath()));
    EXPECT_EQ(PeskError::unreachable(e), "Clé Orvo introuvable (" + PeskClient::keyPath() + ").");
  }
  ASSERT_TRUE(writeFile(PeskClient::keyPath(), "first\n"));
  const PeskClient a = PeskClient::local();
  EXPECT_EQ(a.apiKey, QString("first"));
  EXPECT_EQ(a.session, HttpSession::shared());
  // Replaces the content between two calls; a key kept from the first call would still read
  // "first" here.
  ASSERT_TRUE(writeFile(PeskClient::keyPath(), "second"));
  EXPECT_EQ(PeskClient::local().apiKey, QString("second"));
}
