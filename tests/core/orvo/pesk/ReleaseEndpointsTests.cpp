/*
 * Checks a project's release state, the list of releases across products, and the jobs that check
 * or publish a release. The list is the involved part: it reads the projects, asks for the release
 * of each one linked to a product, and completes the rows with the family apps. Much rests on
 * telling apart the 404 and 405 answers by their "error" text, since the same status can mean no
 * recipe, an Orvo that is too old, or a plain failure. Small builders make the JSON, and `rowsOf`
 * flattens a state into strings so that a whole list is compared at once.
 */
#include "EndpointCases.h"

#include "support/Collect.h"

using namespace veldin;
using namespace veldin::test;

namespace {

// The name fills %1 and the project %2, the reverse of the parameter order. The product is always
// "x", which differs from the products of the projects below, so a row that took its product from
// here would show.
QByteArray infoJson(const QString& projectID, const QString& name) {
  return QStringLiteral(R"({"product":"x","name":"%1","project_id":"%2","version":"2.1.0",)"
                        R"("released":"2.0.0","next":"2.1.0","bumped":true,"gates":[]})")
      .arg(name, projectID)
      .toUtf8();
}

FakeResponse releaseAnswer(const QString& projectID, const QString& name) {
  return FakeResponse::json(200, "{\"release\":" + infoJson(projectID, name) + "}");
}

// Both POST answers and the job read carry this same record.
const QByteArray jobJson = R"({"id":"j1","kind":"check","status":"running","step":"queued","progress":0})";

// Gives project|name|product|info, for example "p5|Outil 2|outil2|info"; the last field is "-"
// when the row has no release info.
QStringList rowsOf(const ReleasesState& state) {
  QStringList out;
  for (const auto& row : state.items)
    out << row.projectID + '|' + row.name + '|' + row.product + '|' + (row.info ? "info" : "-");
  return out;
}

// The rows expected when no project is linked to a product: no project identifier and no info,
// sorted by name.
const QStringList familyApps = {"|Brommel|brommel|-", "|Dorvik|dorvik|-", "|Pellory|pellory|-",
                                "|Tobrin|tobrin|-",   "|Ulmara|ulmara|-", "|Veldin|veldin|-",
                                "|Wesk|wesk|-",       "|Zarni|zarni|-"};

}  // namespace

TEST_F(EndpointTest, AProjectsReleaseStateIsAbsentWithoutARecipe) {
  orvo.on("GET", "/api/v1/projects/p%201/release", releaseAnswer("p 1", "Agenda"));
  const auto info = await(Pesk::release(client, "p 1"));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->name, QStringLiteral("Agenda"));
  expectRequest(orvo.last(), "GET", "/api/v1/projects/p%201/release");

  // Status and text count together: this 404 gives nullopt, while the table below has the same
  // text under 405 and other 404 answers, all of them errors.
  orvo.enqueue("GET", "/api/v1/projects/p1/release", FakeResponse::json(404, R"({"error":"no release recipe"})"));
  EXPECT_EQ(await(Pesk::release(client, "p1")), std::nullopt);
  // Only that one answer means "no recipe"; an Orvo without the endpoint is an error here.
  expectAnswers(orvo, "GET", "/api/v1/projects/p1/release",
                [&] { return failureOf(Pesk::release(client, "p1")); },
                {
                    {404, "", Gives::peskError, "Orvo a répondu 404 : "},
                    {404, R"({"error":"project not found"})", Gives::peskError,
                     "Orvo a répondu 404 : project not found"},
                    {405, R"({"error":"no release recipe"})", Gives::peskError,
                     "Orvo a répondu 405 : no release recipe"},
                    {200, "{}", Gives::decodingError},
                    {200, R"({"release":null})", Gives::decodingError},
                });
}

// Three linked projects and eight family apps make ten rows, not eleven: the product "Wesk" of p2
// takes the place of the app "wesk", whatever the case of its letters.
TEST_F(EndpointTest, TheReleasesListHasOneRowPerProductSortedByName) {
  // An empty "hub_product" (p3) counts as none, like a missing one (p4): neither project gets a
  // row or a release request.
  orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, R"j({"projects":[
      {"id":"p1","name":"Outil 10","hub_product":"outil"},
      {"id":"p2","name":"Wesk (projet)","hub_product":"Wesk"},
      {"id":"p3","name":"Vide","hub_product":""},
      {"id":"p4","name":"Sans lien"},
      {"id":"p5","name":"Outil 2","hub_product":"outil2"}]})j"));
  // The release info's name wins over the project's.
  orvo.on("GET", "/api/v1/projects/p1/release", releaseAnswer("p1", "Outil 10"));
  // A product without a recipe keeps its row, with the project's name and no info.
  orvo.on("GET", "/api/v1/projects/p2/release", FakeResponse::json(404, R"({"error":"no release recipe"})"));
  orvo.on("GET", "/api/v1/projects/p5/release", releaseAnswer("p5", "Outil 2"));

  const ReleasesState state = await(Pesk::releases(client));
  ASSERT_EQ(state.kind, ReleasesState::Kind::products);
  // Numbers inside names sort by value, so "Outil 2" comes before "Outil 10" although p1 is listed
  // and read first.
  QStringList expected = {"|Brommel|brommel|-", "|Dorvik|dorvik|-", "p5|Outil 2|outil2|info",
                          "p1|Outil 10|outil|info", "|Pellory|pellory|-", "|Tobrin|tobrin|-",
                          "|Ulmara|ulmara|-", "|Veldin|veldin|-", "p2|Wesk (projet)|Wesk|-",
                          "|Zarni|zarni|-"};
  EXPECT_EQ(rowsOf(state), expected);

  // The project list without "X-App-Source", then the release states one by one, in Orvo's order.
  EXPECT_EQ(pluck(orvo.requests(), &RecordedRequest::target),
            (QStringList{"/api/v1/projects", "/api/v1/projects/p1/release", "/api/v1/projects/p2/release",
                         "/api/v1/projects/p5/release"}));
  EXPECT_FALSE(orvo.requests()[0].hasHeader("X-App-Source"));
}

TEST_F(EndpointTest, TheReleasesListWithoutProductsHoldsTheFamilyApps) {
  for (const QByteArray body : {"{}", R"({"projects":[{"id":"p4","name":"Sans lien"}]})"}) {
    SCOPED_TRACE(body.constData());
    orvo.enqueue("GET", "/api/v1/projects", FakeResponse::json(200, body));
    EXPECT_EQ(rowsOf(await(Pesk::releases(client))), familyApps);
  }
}

TEST_F(EndpointTest, AnOrvoWithoutReleasesIsTooOld) {
  orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, R"({"projects":[
      {"id":"p1","name":"A","hub_product":"a"},{"id":"p2","name":"B","hub_product":"b"}]})"));
  // p2 would answer properly, so only the first answer can make the list stop; reading on would
  // show as a third request.
  orvo.on("GET", "/api/v1/projects/p2/release", releaseAnswer("p2", "B"));
  // Both answers lack an "error" text, which is what marks a route that Orvo does not know.
  for (const FakeResponse& answer : {FakeResponse::empty(405), FakeResponse::json(404, R"({"detail":"x"})")}) {
    SCOPED_TRACE(answer.status);
    // Without this the second round would count the requests of the first as well; two means the
    // project list and p1.
    orvo.server().clearRequests();
    orvo.enqueue("GET", "/api/v1/projects/p1/release", answer);
    EXPECT_EQ(await(Pesk::releases(client)), ReleasesState::peskTooOld());
    EXPECT_EQ(orvo.count(), 2);  // no further project is read
  }

  // With an "error" text the same 404 and 405 are ordinary failures, and a 500 is one even with an
  // empty body. One failing project fails the whole list instead of leaving a row without info.
  const struct {
    FakeResponse answer;
    PeskError error;
  } failures[] = {
      {FakeResponse::json(404, R"({"error":"project not found"})"), PeskError::http(404, "project not found")},
      {FakeResponse::json(405, R"({"error":"disabled"})"), PeskError::http(405, "disabled")},
      {FakeResponse::empty(500), PeskError::http(500, "")},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.answer.status);
    orvo.enqueue("GET", "/api/v1/projects/p1/release", f.answer);
    EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::releases(client))), f.error);
  }
  // Queued, so it must be served before the standing project list set at the top of the test.
  orvo.enqueue("GET", "/api/v1/projects", FakeResponse::json(503, R"({"error":"starting"})"));
  EXPECT_EQ(errorAs<PeskError>(failureOf(Pesk::releases(client))), PeskError::http(503, "starting"));
}

TEST_F(EndpointTest, ReleaseJobsStartAndAreRead) {
  orvo.on("POST", "/api/v1/projects/p1/release/check", FakeResponse::json(200, "{\"job\":" + jobJson + "}"));
  orvo.on("POST", "/api/v1/projects/p1/release", FakeResponse::json(200, "{\"job\":" + jobJson + "}"));
  // An unescaped "#" in the identifier would start the URL's fragment and cut the path short,
  // hence %23.
  orvo.on("GET", "/api/v1/jobs/j%231", FakeResponse::json(200, "{\"job\":" + jobJson + ",\"x\":1}"));
  EXPECT_EQ(await(Pesk::checkRelease(client, "p1")).id, QStringLiteral("j1"));
  expectRequest(orvo.last(), "POST", "/api/v1/projects/p1/release/check");
  // Starting a job sends no body, yet `expectRequest` still wants the JSON content type on a POST.
  EXPECT_TRUE(orvo.last().body.isEmpty());
  EXPECT_EQ(await(Pesk::publishRelease(client, "p1")).step, QStringLiteral("queued"));
  expectRequest(orvo.last(), "POST", "/api/v1/projects/p1/release");
  EXPECT_TRUE(orvo.last().body.isEmpty());
  EXPECT_FALSE(await(Pesk::job(client, "j#1")).finished());
  expectRequest(orvo.last(), "GET", "/api/v1/jobs/j%231");

  // A success status is not enough: the 202 names a job but lacks its other members and fails to
  // decode. The empty 404 is a plain error here, with no "too old" state as in the releases list.
  expectAnswers(orvo, "POST", "/api/v1/projects/p1/release/check",
                [&] { return failureOf(Pesk::checkRelease(client, "p1")); },
                {
                    {200, "{}", Gives::decodingError},
                    {202, R"({"job":{"id":"j1"}})", Gives::decodingError},
                    {404, "", Gives::peskError, "Orvo a répondu 404 : "},
                    {409, R"({"error":"job running"})", Gives::peskError, "Orvo a répondu 409 : job running"},
                });
}
