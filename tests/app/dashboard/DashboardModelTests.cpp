// The dashboard model against the fake Orvo, hub and forum: the coalesced load, what each
// failing source leaves, the notes, the figures computed on read, and the missions created for
// the cycle's cards.
#include "app/dashboard/DashboardModel.h"

#include "support/Await.h"
#include "support/FakeHub.h"
#include "support/FakeOrvo.h"

#include "core/hub/Tessaret.h"
#include "core/hub/TessaretEndpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// Runs the dashboard model against fake servers and checks what it shows and which requests it
// sent. A test builds the fixture, replaces an answer or a field, awaits a load, then reads the
// model and the requests the fakes recorded. The services read most of the fixture's fields when
// they are called, so a changed field or answer counts from the next load without a new model.
// Rebuilding the model over the same defaults plays the part of a restart. The mission tests
// extend the fixture with helpers that pick out the created missions and count the cards left to
// create.
const QString kBugs = QStringLiteral("/api/index.php/v1/interactions/bugs");

// The product picks the project a card goes to: "zarni" leads to p-zarni in the mission tests.
// Those tests start the title with a month, as in "déc. 26 · Export PDF", and such rows come back
// as cards of the roadmap.
QJsonObject bugRow(int id, const QString& title, const QString& product) {
  return {{"id", id}, {"type", "bugs"},
          {"attributes", QJsonObject{{"title", title}, {"project", product}, {"gravity", "high"}, {"status", "new"}}}};
}

QByteArray bugs(const QJsonArray& rows) { return QJsonDocument(QJsonObject{{"data", rows}}).toJson(QJsonDocument::Compact); }

// The order of the members matters. The directory comes before the defaults stored in it, and the
// model comes last so that it is destroyed first, while the fakes and fields its services reach
// through this still exist.
struct Board {
  QTemporaryDir dir;
  FakeOrvo orvo;
  FakeHub hub;
  Defaults defaults = Defaults::iniFile(dir.filePath("defaults.ini"));
  bool signedIn = true;
  std::optional<QString> token = QStringLiteral("hub-token");
  QStringList signOuts;
  std::optional<QList<KestromAlert>> security;
  std::unique_ptr<DashboardModel> model;

  // Both outside sources answer with empty lists to begin with, so a note or a card in a test
  // comes from what that test changed.
  Board() {
    orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
    hub.setForumKey("forum-key");
    hub.hub.on("GET", kBugs, FakeResponse::json(200, bugs({})));
    hub.on("GET", TessaretAPI::Endpoints::topics(), FakeResponse::json(200, FakeHub::topics({})));
    make();
  }
  // Drops the current model and builds another over the same fakes and defaults. A test that
  // writes a stored value calls it again, so that the new model starts from that value.
  void make() {
    DashboardModel::Services s;
    s.client = [this] { return orvo.client(); };
    s.signedIn = [this] { return signedIn; };
    // A copy: g++ 12 moves from a member named in co_return.
    s.token = [this]() -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> copy = token;
      co_return copy;
    };
    // Only records the reason. The fixture's signedIn stays true, so a later load still asks the
    // hub.
    s.signOut = [this](const QString& reason) { signOuts << reason; };
    s.send = hub.sender();
    s.security = [this] { return security; };
    s.defaults = defaults;
    model = std::make_unique<DashboardModel>(s);
  }
  int forumAsks() { return hub.requestsTo(TessaretAPI::Endpoints::topics()).size(); }
  void cards(const QJsonArray& rows) { hub.hub.on("GET", kBugs, FakeResponse::json(200, bugs(rows))); }
};

TEST(DashboardModelLoad, ThreeRequestsDuringALoadGiveExactlyOneMore) {
  Board b;
  // The load runs up to its first wait before handing back the task, which is why it is already
  // loading on the next line.
  auto first = b.model->load();
  EXPECT_TRUE(b.model->loading());
  for (int i = 0; i < 3; ++i) await(b.model->load());  // each returns at once
  await(std::move(first));
  // The further load is not covered by the awaited tasks, so the test spins until the model is
  // idle and has counted two.
  ASSERT_TRUE(spinUntil([&] { return !b.model->loading() && b.model->loads() == 2; }));
  // One more turn of the event loop gives a wrongly queued third load the chance to start and be
  // counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(b.model->loads(), 2);
  EXPECT_EQ(b.orvo.requestsTo("/api/v1/families").size(), 2);
  EXPECT_EQ(b.hub.hub.requestsTo(kBugs).size(), 2);
  ASSERT_TRUE(b.model->input());
  EXPECT_TRUE(b.model->updated());
  EXPECT_FALSE(b.model->error());
  // "creation" is never offered as a family.
  for (const Family& f : b.model->families()) EXPECT_NE(f.slug, Family::creation);
  EXPECT_EQ(b.model->families().size(), 2);
}

TEST(DashboardModelLoad, AFailedInputSetsTheErrorKeepsTheRestAndStillGivesTheOneMore) {
  Board b;
  await(b.model->load());
  ASSERT_TRUE(b.model->input());
  const auto updated = b.model->updated();
  const int projects = b.model->input()->projects.size();
  b.orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, R"({"error":"base verrouillée"})"));
  // The second request arrives while the failing load runs and returns at once, yet still earns
  // its own load: 1 good + 1 failing + 1 more = 3.
  auto failing = b.model->load();
  auto extra = b.model->load();
  await(std::move(extra));
  await(std::move(failing));
  ASSERT_TRUE(spinUntil([&] { return !b.model->loading() && b.model->loads() == 3; }));
  EXPECT_EQ(b.model->error(), PeskError::http(500, QString::fromUtf8("base verrouillée")).errorDescription());
  // A failed load leaves the earlier input and its time untouched, so the board can still be
  // computed from them next to the error.
  EXPECT_EQ(b.model->input()->projects.size(), projects);
  EXPECT_EQ(b.model->updated(), updated);
  EXPECT_TRUE(b.model->board());
}

TEST(DashboardModelLoad, NoKeyFileIsTheErrorAndNothingIsAsked) {
  Board b;
  DashboardModel::Services s;
  // The factory throws instead of giving a client. The load has to catch that and turn it into the
  // error's text, leaving no input and so no board.
  s.client = []() -> PeskClient { throw PeskError::noKey(QStringLiteral("/nulle/part")); };
  s.send = b.hub.sender();
  s.defaults = b.defaults;
  s.signedIn = [] { return false; };
  s.token = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  s.signOut = [](const QString&) {};
  DashboardModel model(s);
  await(model.load());
  EXPECT_EQ(model.error(), PeskError::noKey(QStringLiteral("/nulle/part")).errorDescription());
  EXPECT_FALSE(model.input());
  EXPECT_FALSE(model.board());
  EXPECT_EQ(b.orvo.count(), 0);
}

TEST(DashboardModelLoad, AFailedFamiliesCallKeepsThePreviousFamilies) {
  Board b;
  await(b.model->load());
  const QList<Family> families = b.model->families();
  ASSERT_FALSE(families.isEmpty());
  b.orvo.on("GET", "/api/v1/families", FakeResponse::json(500, "{}"));
  // The bugs change in the same load in which the families fail. Finding the one new row
  // afterwards shows that the load went on and took fresh data, rather than keeping everything
  // old.
  b.cards({bugRow(5, QString::fromUtf8("déc. 26 · Export PDF"), "atelier")});
  await(b.model->load());
  EXPECT_EQ(b.model->families(), families);
  ASSERT_TRUE(b.model->input()->bugs) << b.model->bugsNote().value_or("-").toStdString();
  EXPECT_EQ(b.model->input()->bugs->size(), 1);
}

TEST(DashboardModelSources, SignedOutGivesTheNoteNoBugsAndTheIdeasAreStillAsked) {
  Board b;
  b.signedIn = false;
  b.token = std::nullopt;
  await(b.model->load());
  EXPECT_EQ(b.model->bugsNote(), QString::fromUtf8("Bugs : Veldin n’est pas connecté à Tessaret (Réglages › Tessaret)."));
  EXPECT_FALSE(b.model->input()->bugs);
  // Not being signed in is known beforehand, so the hub is not asked for bugs at all, whereas the
  // forum still gets its one request.
  EXPECT_EQ(b.hub.hub.requestsTo(kBugs).size(), 0);
  EXPECT_EQ(b.forumAsks(), 1);
  EXPECT_TRUE(b.model->input()->ideas);
  EXPECT_EQ(b.model->sourceNotes(), QStringList{*b.model->bugsNote()});
}

TEST(DashboardModelSources, TheHubsAnswersGiveTheirNotesInOrder) {
  Board b;
  b.hub.hub.on("GET", kBugs, FakeResponse::json(401, "{}"));
  b.hub.on("GET", TessaretAPI::Endpoints::topics(), FakeResponse::json(404, "{}"));
  await(b.model->load());
  // A 401 signs the user out once, and the same sentence serves as the reason and as the text of
  // the note.
  EXPECT_EQ(b.signOuts, QStringList{TessaretAPI::reconnect()});
  EXPECT_EQ(b.model->bugsNote(), QStringLiteral("Bugs : ") + TessaretAPI::reconnect());
  ASSERT_TRUE(b.model->ideasNote());
  EXPECT_TRUE(b.model->ideasNote()->startsWith(QString::fromUtf8("Idées : ")));
  // The bugs' note comes before the ideas' note.
  EXPECT_EQ(b.model->sourceNotes(), (QStringList{*b.model->bugsNote(), *b.model->ideasNote()}));

  // A 404 is worded differently from the 401: it names the host and does not ask the user to
  // reconnect.
  b.hub.hub.on("GET", kBugs, FakeResponse::json(404, "{}"));
  await(b.model->load());
  EXPECT_EQ(b.model->bugsNote(), QStringLiteral("Bugs : Tessaret (") + TessaretAPI::base().host() +
                                     QString::fromUtf8(") ne les donne pas : hors ligne, ou il lui faut com_interactions 1.30.0."));
  // Both sources answer: no note.
  b.hub.hub.on("GET", kBugs, FakeResponse::json(200, bugs({})));
  b.hub.on("GET", TessaretAPI::Endpoints::topics(), FakeResponse::json(200, FakeHub::topics({})));
  await(b.model->load());
  EXPECT_TRUE(b.model->sourceNotes().isEmpty());
}

TEST(DashboardModelRead, AFamilyChangeRecomputesTheBoardWithoutAnyRequest) {
  Board b;
  await(b.model->load());
  const auto all = b.model->board();
  ASSERT_TRUE(all);
  // The three counters are added up, so a request to any of the fakes after this point would show
  // in the comparison below.
  const int requests = b.orvo.count() + b.hub.hub.count() + b.hub.forum.count();
  b.model->setFamily(QStringLiteral("jeux"));
  const auto games = b.model->board();
  ASSERT_TRUE(games);
  EXPECT_NE(games->activeProjects, all->activeProjects);
  EXPECT_EQ(b.orvo.count() + b.hub.hub.count() + b.hub.forum.count(), requests);
}

TEST(DashboardModelRead, SeenStartsFromADateOnlyAndAllSeenStoresIt) {
  Board b;
  // A word that is not a date must count as nothing seen, not as an error.
  b.defaults.setValue(Morning::seenKey, QStringLiteral("hier"));
  b.make();
  EXPECT_FALSE(b.model->seen());
  b.model->allSeen();
  ASSERT_TRUE(b.model->seen());
  // The new model shares only the defaults with the previous one, so a date found here was really
  // stored.
  b.make();
  EXPECT_TRUE(b.model->seen());
}

TEST(DashboardModelRead, UnpinOnlyRemoves) {
  Board b;
  Pins pins(b.defaults);
  // Pinned through a separate object, behind the model's back, so the model has to be told to read
  // the pins again.
  pins.toggle(Pin::project("p-pellory"), QStringLiteral("Pellory"));
  b.model->rereadPins();
  ASSERT_EQ(b.model->pins().size(), 1);
  b.model->unpin(Pin::bug("77"));  // not pinned: nothing is added
  EXPECT_EQ(b.model->pins().size(), 1);
  b.model->unpin(Pin::project("p-pellory"));
  EXPECT_TRUE(b.model->pins().isEmpty());
  // The removal has to reach the stored pins, not just the model's own list.
  EXPECT_TRUE(pins.all().isEmpty());
}

// ---- missions ----------------------------------------------------------------------------

struct Missions : Board {
  // Keeps the order in which the requests were sent, which the tests rely on when they look at the
  // first one.
  QList<RecordedRequest> posts() const {
    QList<RecordedRequest> out;
    for (const auto& r : orvo.requests())
      if (r.method == "POST" && r.path.endsWith("/missions")) out << r;
    return out;
  }
  // Needs a completed load, since it reads the board without checking that there is one.
  int toCreate() const {
    int n = 0;
    // Held in a local so that the cards outlive the loop's set-up; those of a temporary board
    // would be gone before the first pass.
    const auto board = model->board();
    for (const CardState& c : board->cards) n += c.status == CardState::Status::toCreate;
    return n;
  }
};

TEST(DashboardModelMissions, OneCardIsSingularAndTwoArePlural) {
  Missions m;
  m.cards({bugRow(5, QString::fromUtf8("déc. 26 · Export PDF"), "zarni")});
  await(m.model->load());
  ASSERT_EQ(m.toCreate(), 1);
  const int loads = m.model->loads();
  await(m.model->createMissing());
  EXPECT_EQ(m.model->notice(), QString::fromUtf8("1 carte créée dans Orvo."));
  EXPECT_EQ(m.posts().size(), 1);
  EXPECT_EQ(m.posts().at(0).path, QStringLiteral("/api/v1/projects/p-zarni/missions"));
  // Creating ends with exactly one reload, however many cards were sent.
  EXPECT_EQ(m.model->loads(), loads + 1);

  Missions two;
  two.cards({bugRow(5, QString::fromUtf8("déc. 26 · Export PDF"), "zarni"),
             bugRow(6, QString::fromUtf8("déc. 26 · Mode sombre"), "atelier")});
  await(two.model->load());
  ASSERT_EQ(two.toCreate(), 2);
  await(two.model->createMissing());
  EXPECT_EQ(two.model->notice(), QString::fromUtf8("2 cartes créées dans Orvo."));
  EXPECT_EQ(two.posts().size(), 2);
}

TEST(DashboardModelMissions, TheSecondOfThreeRefusedStopsThereAndReloads) {
  Missions m;
  m.cards({bugRow(5, QString::fromUtf8("déc. 26 · Export PDF"), "zarni"),
           bugRow(6, QString::fromUtf8("déc. 26 · Mode sombre"), "atelier"),
           bugRow(7, QString::fromUtf8("déc. 26 · Partage"), "pellory")});
  await(m.model->load());
  ASSERT_EQ(m.toCreate(), 3);
  QStringList order;
  const auto board = m.model->board();
  // The order of creation is taken from the board rather than assumed from the bug numbers, so
  // that the refusal set up next really hits the second card.
  for (const CardState& c : board->cards) order << *c.projectID;
  m.orvo.on("POST", "/api/v1/projects/" + order.at(1) + "/missions", FakeResponse::json(422, R"({"error":"titre refusé"})"));
  const int loads = m.model->loads();
  await(m.model->createMissing());
  // One accepted and one refused make two requests; the third card is never sent.
  ASSERT_EQ(m.posts().size(), 2);
  EXPECT_EQ(m.posts().at(0).path, "/api/v1/projects/" + order.at(0) + "/missions");
  EXPECT_EQ(m.model->notice(), QString::fromUtf8("Ça n’a pas marché : ") +
                                   PeskError::http(422, QString::fromUtf8("titre refusé")).errorDescription() +
                                   QString::fromUtf8(" Réessaie (les cartes déjà créées ne le seront pas deux fois)."));
  // The reload also follows a stop, because one mission had already been created by then.
  EXPECT_EQ(m.model->loads(), loads + 1);
}

TEST(DashboardModelMissions, AMissionOrvoAlreadyHoldsIsSkippedEvenWhenTheLastLoadMissedIt) {
  Missions m;
  m.cards({bugRow(5, QString::fromUtf8("déc. 26 · Export PDF"), "zarni"),
           bugRow(6, QString::fromUtf8("déc. 26 · Mode sombre"), "atelier")});
  // The load's read of Zarni's missions failed: its card reads "À créer".
  m.orvo.enqueue("GET", "/api/v1/projects/p-zarni", FakeResponse::json(404, R"({"error":"indisponible"})"));
  await(m.model->load());
  ASSERT_EQ(m.toCreate(), 2);
  // Orvo does hold the mission of that card.
  CardState zarni;
  const auto board = m.model->board();
  for (const CardState& c : board->cards)
    if (c.projectID == QStringLiteral("p-zarni")) zarni = c;
  // The mission is given the title and description that the card itself would be sent with, so
  // that it can be recognised as the same one.
  const auto body = Roadmap::missionBody(zarni.card);
  QJsonObject project;
  for (const auto& p : m.orvo.sample().projects)
    if (p.toObject()["id"] == "p-zarni") project = p.toObject();
  m.orvo.on("GET", "/api/v1/projects/p-zarni",
            FakeResponse::json(200, QJsonDocument(QJsonObject{
                                        {"project", project},
                                        {"missions", QJsonArray{QJsonObject{{"id", "m-1"}, {"title", body["title"]},
                                                                            {"description", body["description"]},
                                                                            {"status", "pending"}}}}})
                                        .toJson(QJsonDocument::Compact)));
  // The projects have to be read again before anything is posted. Going by the last load alone
  // would send Zarni's card as well and create it twice.
  await(m.model->createMissing());
  ASSERT_EQ(m.posts().size(), 1);
  EXPECT_EQ(m.posts().at(0).path, QStringLiteral("/api/v1/projects/p-atelier/missions"));
  // Only the mission really created is counted, hence the singular although two cards were
  // waiting.
  EXPECT_EQ(m.model->notice(), QString::fromUtf8("1 carte créée dans Orvo."));
}

TEST(DashboardModelMissions, NothingToCreateSetsNoToastAndNoReload) {
  Missions m;
  await(m.model->createMissing());  // no board yet
  // The fixture's hub has no bugs, so this board exists but has no card to create: the second way
  // of having nothing to do.
  await(m.model->load());
  const int loads = m.model->loads();
  await(m.model->createMissing());
  EXPECT_FALSE(m.model->notice());
  EXPECT_EQ(m.model->loads(), loads);
}

}  // namespace
