/*
 * Checks the reads of projects, families and a single project, then the writes that set a family,
 * a link or a mission. Each test prepares an answer on the fake, awaits the call through the
 * fixture's client, and compares both the result and the request the fake recorded. Tables of
 * answers go through `expectAnswers`, where `failureOf` turns the awaited call into the exception
 * pointer to examine. Reads need the shape they decode, apart from a missing or null list, whereas
 * the family and link writes are content with any JSON. Creating a mission is the stricter write,
 * because its answer carries the new identifier.
 */
#include "EndpointCases.h"

using namespace veldin;
using namespace veldin::test;

namespace {
// Spliced into both the list and the detail envelope, so the two reads decode the same record.
const QByteArray projectJson = R"({"id":"p1","name":"Agenda"})";
}

TEST_F(EndpointTest, ProjectReadsSendTheirRequestsAndReadTheirEnvelopes) {
  orvo.on("GET", "/api/v1/projects",
          FakeResponse::json(200, "{\"projects\":[" + projectJson + R"(,{"id":"p2","name":"B"}]})"));
  const QList<Project> projects = await(Pesk::projects(client));
  ASSERT_EQ(projects.size(), 2);
  EXPECT_EQ(projects[0], (Project{.id = "p1", .name = "Agenda"}));
  EXPECT_EQ(projects[1].id, QStringLiteral("p2"));
  // The project list, and it alone, goes out without "X-App-Source".
  expectRequest(orvo.last(), "GET", "/api/v1/projects", false);
  EXPECT_TRUE(orvo.last().body.isEmpty());

  // The extra member "x" must not disturb the decoding.
  orvo.on("GET", "/api/v1/families",
          FakeResponse::json(200, R"({"families":[{"slug":"agenda","name":"Agenda"}],"x":1})"));
  EXPECT_EQ(await(Pesk::families(client)), (QList<Family>{{"agenda", "Agenda"}}));
  expectRequest(orvo.last(), "GET", "/api/v1/families");

  // The missions are served with sort_order 2 before 1, and the detail must give them back sorted,
  // m1 first.
  orvo.on("GET", "/api/v1/projects/a%2Fb",
          FakeResponse::json(200, "{\"project\":" + projectJson +
                                      R"(,"missions":[{"id":"m2","title":"t","sort_order":2},)"
                                      R"({"id":"m1","title":"t","sort_order":1}]})"));
  const ProjectDetail detail = await(Pesk::project(client, "a/b"));
  EXPECT_EQ(detail.project.id, QStringLiteral("p1"));
  ASSERT_EQ(detail.missions.size(), 2);
  EXPECT_EQ(detail.missions[0].id, QStringLiteral("m1"));
  // The identifier stays one segment.
  expectRequest(orvo.last(), "GET", "/api/v1/projects/a%2Fb");
}

TEST_F(EndpointTest, ProjectListsReadAnEmptyOrNullEnvelopeAsEmpty) {
  // The key is missing, null, or an empty array. One body serves both routes, since each read
  // looks only at its own key.
  for (const QByteArray body : {"{}", R"({"projects":null,"families":null})", R"({"projects":[],"families":[]})"}) {
    SCOPED_TRACE(body.constData());
    orvo.enqueue("GET", "/api/v1/projects", FakeResponse::json(200, body));
    orvo.enqueue("GET", "/api/v1/families", FakeResponse::json(200, body));
    EXPECT_TRUE(await(Pesk::projects(client)).isEmpty());
    EXPECT_TRUE(await(Pesk::families(client)).isEmpty());
  }
  // A list that is present but malformed is not taken for an empty one: a project without a name
  // or an object in place of the array is a decoding error. For a PeskError the line quotes the
  // "error" text after the status, and an empty body leaves nothing after the colon, as with 502;
  // 401 has a line of its own.
  expectAnswers(orvo, "GET", "/api/v1/projects", [&] { return failureOf(Pesk::projects(client)); },
                {
                    {200, R"({"projects":[{"id":"p1"}]})", Gives::decodingError},
                    {200, R"({"projects":{}})", Gives::decodingError},
                    {200, "", Gives::decodingError},
                    {401, R"({"error":"unauthorized"})", Gives::peskError, "Orvo refuse la clé (401)."},
                    {500, R"({"error":"db locked"})", Gives::peskError, "Orvo a répondu 500 : db locked"},
                    {502, "", Gives::peskError, "Orvo a répondu 502 : "},
                });
}

TEST_F(EndpointTest, FamilyWritesSendTheSlugOrAnExplicitNull) {
  // The answer's project is empty and would not do for a read; the write succeeds all the same.
  orvo.on("PATCH", "/api/v1/projects/p1", FakeResponse::json(200, R"({"project":{}})"));
  await(Pesk::setFamily(client, "p1", QStringLiteral("agenda")));
  expectRequest(orvo.last(), "PATCH", "/api/v1/projects/p1");
  EXPECT_EQ(bodyObject(orvo.last()), object(R"({"family":"agenda"})"));

  await(Pesk::setFamily(client, "p1", std::nullopt));
  // Compared as raw bytes: the key must be there with a null, so a body that merely dropped
  // "family" would fail.
  EXPECT_EQ(orvo.last().body, QByteArray(R"({"family":null})"));
}

TEST_F(EndpointTest, LinkWritesOneMemberWithItsJsonType) {
  orvo.on("PATCH", "/api/v1/projects/p1", FakeResponse::json(200, "[]"));
  // Mission and company identifiers go out as JSON numbers, brand and product as strings. The raw
  // comparison below would catch a quoted 42 or a second member.
  const struct {
    ProjectLink link;
    const char* body;
  } cases[] = {
      {ProjectLink::mission(42), R"({"hub_mission_id":42})"},
      {ProjectLink::company(7), R"({"client_company_id":7})"},
      {ProjectLink::brand("qim"), R"({"brand_slug":"qim"})"},
      {ProjectLink::product("agenda"), R"({"hub_product":"agenda"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    await(Pesk::link(client, "p1", c.link));
    expectRequest(orvo.last(), "PATCH", "/api/v1/projects/p1");
    EXPECT_EQ(orvo.last().body, QByteArray(c.body));
  }
}

TEST_F(EndpointTest, ProjectWritesAcceptAnyJsonAndAnEmptySuccess) {
  // Orvo has applied the change when it says so: an empty success answer is no failure.
  expectAnswers(orvo, "PATCH", "/api/v1/projects/p1",
                [&] { return failureOf(Pesk::setFamily(client, "p1", std::nullopt)); },
                {
                    {200, R"({"project":{"id":"p1"}})", Gives::result},
                    {200, R"("ok")", Gives::result},
                    {200, "", Gives::result},
                    {204, "", Gives::result},
                    {404, R"({"error":"project not found"})", Gives::peskError,
                     "Orvo a répondu 404 : project not found"},
                });
  // Empty is accepted but text that is not JSON is not, even with status 200.
  orvo.enqueue("PATCH", "/api/v1/projects/p1", FakeResponse::text(200, "done"));
  EXPECT_TRUE(errorAs<DecodingError>(failureOf(Pesk::link(client, "p1", ProjectLink::mission(1)))));
}

TEST_F(EndpointTest, MissionIsCreatedFromTheCardsBody) {
  orvo.on("POST", "/api/v1/projects/p1/missions", FakeResponse::json(200, R"({"id":"m-9"})"));
  // The description is built as "roadmap:", the card's id, " · cycle " and its cycle, then a blank
  // line and the reason. The title goes unchanged, and the tool appears nowhere in the body.
  const RoadmapCard card{.id = "qim:bug/812", .title = "mars 26 · Export PDF", .tool = "agenda",
                         .cycle = "mars 26", .why = QStringLiteral("Bug · signalé par Didozov")};
  EXPECT_EQ(await(Pesk::createMission(client, "p1", card)), QStringLiteral("m-9"));
  expectRequest(orvo.last(), "POST", "/api/v1/projects/p1/missions");
  EXPECT_EQ(bodyObject(orvo.last()),
            (QJsonObject{{"title", "mars 26 · Export PDF"},
                         {"description", "roadmap:qim:bug/812 · cycle mars 26\n\nBug · signalé par Didozov"}}));

  // An empty success is an error here, unlike for the family write, because the result is the
  // identifier read from the answer. It must be a string: the number 10 is refused. These queued
  // answers have to be served ahead of the standing one set above.
  expectAnswers(orvo, "POST", "/api/v1/projects/p1/missions",
                [&] { return failureOf(Pesk::createMission(client, "p1", card)); },
                {
                    {201, R"({"id":"m-10","extra":true})", Gives::result},
                    {200, R"({"id":10})", Gives::decodingError},
                    {200, R"({})", Gives::decodingError},
                    {200, "", Gives::decodingError},
                    {409, R"({"error":"duplicate"})", Gives::peskError, "Orvo a répondu 409 : duplicate"},
                });
}
