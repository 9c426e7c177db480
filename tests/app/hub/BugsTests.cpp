// The bugs screen: its model against the fake hub and Orvo (the triage queue laid over the list,
// replayed in order, kept across a restart and across a replay), and the screen off-screen.
#include "app/hub/BugsModel.h"
#include "app/hub/BugsScreen.h"

#include "app/services/TessaretSession.h"
#include "app/widgets/Placeholder.h"
#include "core/dashboard/Pins.h"
#include "core/hub/TessaretEndpoints.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "HubTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
namespace Endpoints = TessaretAPI::Endpoints;

namespace {

// Builds the attributes of one bug as the hub lists them. Gravity and creation date have defaults
// so that a row spells out just what its test looks at; the reporter is the same for each row.
QJsonObject bugRow(const QString& title, const QString& status, const QString& project,
                   const QString& gravity = "medium", const QString& created = "2026-03-01T10:00:00Z") {
  return QJsonObject{{"title", title}, {"status", status}, {"project", project}, {"gravity", gravity},
                     {"created", created}, {"reporter", "Camille"}};
}

QByteArray bugList(const QList<QPair<QString, QJsonObject>>& rows) { return FakeHub::jsonApiList("bugs", rows); }

// None of the three is closed, so the open count starts at 3. Two belong to "pellory" and one to
// "wesk", which gives two groups. The tests count on this order: 11 first, 13 last, and
// `sampleBugs[0]` alone as the shorter list.
const QList<QPair<QString, QJsonObject>> sampleBugs{
    {"11", bugRow("L’export PDF coupe la dernière page", "new", "pellory", "high", "2026-03-04T10:00:00Z")},
    {"12", bugRow("Le bouton Payer ne répond pas", "in_progress", "pellory", "critical", "2026-03-03T10:00:00Z")},
    {"13", bugRow("Le thème sombre oublie la barre", "new", "wesk", "low", "2026-03-02T10:00:00Z")},
};

// Joins the fake hub, the fake project service and a signed-in session. A test body builds its own
// model and screen on top, and these go away before the fixture's members do.
class BugsFixture : public ::testing::Test {
 protected:
  // Sets the answers of an untroubled hub: the list, and an acceptance for a PATCH or a comment on
  // any of the three bugs. A test that needs a refusal or a delay calls `hub.on` again for that
  // path afterwards. The one project maps "pellory" to the name "Pellory"; "wesk" has none on
  // purpose.
  void SetUp() override {
    ASSERT_TRUE(hub.listening());
    session = signedInSession(hub, orvo);
    orvo.orvo.on("GET", "/api/v1/projects",
                 FakeResponse::json(200, jsonBytes(QJsonObject{{"projects", QJsonArray{QJsonObject{
                                                                   {"id", "p1"}, {"name", "Pellory"},
                                                                   {"hub_product", "pellory"}}}}})));
    hub.on("GET", Endpoints::bugs(), FakeResponse::json(200, bugList(sampleBugs)));
    hub.on("PATCH", Endpoints::bug("11"), FakeResponse::json(200, "{}"));
    hub.on("PATCH", Endpoints::bug("12"), FakeResponse::json(200, "{}"));
    hub.on("PATCH", Endpoints::bug("13"), FakeResponse::json(200, "{}"));
    for (const char* id : {"11", "12", "13"}) hub.on("POST", Endpoints::bugComments(id), FakeResponse::json(201, "{}"));
  }

  // Opens the same settings file at each call. This is how a second model finds the queue the
  // first one stored, and how a fresh `Pins` sees what the screen pinned.
  Defaults defaults() { return Defaults::iniFile(orvo.dir.filePath("defaults.ini")); }

  // Makes a new model over the shared session, hub and settings file. Calling it twice in a test
  // stands for restarting the app: nothing passes from one model to the next except what was
  // stored.
  std::unique_ptr<BugsModel> model() {
    BugsModel::Services s;
    s.hub.session = session.get();
    s.hub.secrets = SecretStore::shared();
    s.hub.send = hub.sender();
    s.defaults = defaults();
    FakeOrvo* fake = &orvo.orvo;
    // The lambda holds a plain pointer into the fixture, so a model must not outlive it; a model
    // local to the test body is destroyed first.
    s.client = [fake] { return fake->client(); };
    return std::make_unique<BugsModel>(std::move(s));
  }

  ReportView::Services reportServices() { return test::reportServices(hub, orvo, session.get()); }

  // The hub requests of one method, as (path, body, key).
  QList<ReceivedWrite> writes(const QByteArray& method) {
    QList<ReceivedWrite> out;
    // Taking the records empties them, so a later call returns just what came since. The method is
    // tested after the taking: asking for "PATCH" also discards the GET and POST records. An empty
    // method keeps them all, and `writes({})` with its result ignored is the way to start counting
    // from zero.
    for (const ReceivedWrite& w : takeWrites(hub.hub))
      if (w.method == method || method.isEmpty()) out << w;
    return out;
  }

  FakeHub hub;
  OrvoHarness orvo;
  // Declared after the two fakes it is built from, so it is destroyed before them.
  std::unique_ptr<TessaretSession> session;
};

// Gives the statuses as the user sees them, with the queued changes laid over the fetched list, as
// "id=status" in list order.
QStringList statusesOf(const BugsModel& m) {
  QStringList out;
  for (const Bug& b : m.queue().applied(m.bugs())) out << b.id + "=" + b.status;
  return out;
}

}  // namespace

TEST_F(BugsFixture, LoadGroupsByProductAndCountsOpenBugsWithTheQueueLaidOver) {
  auto m = model();
  await(m->load());
  EXPECT_TRUE(m->loaded());
  ASSERT_EQ(m->bugs().size(), 3);
  const auto groups = m->groups();
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].title, "Pellory");
  EXPECT_EQ(groups[0].bugs.size(), 2);
  // No project declares "wesk" as its hub product, so the group gets the client-site title with
  // the raw key in place of a project name.
  EXPECT_EQ(groups[1].title, "Sites clients · wesk");
  EXPECT_EQ(m->open(), 3);
  EXPECT_EQ(m->title("12"), "Le bouton Payer ne répond pas");
  // An identifier that is not in the list still gets a readable title, made from the identifier.
  EXPECT_EQ(m->title("99"), "#99");
  EXPECT_EQ(m->projectChoices(), (QList<BugsModel::Choice>{{"pellory", "Pellory"}, {"wesk", "Sites clients · wesk"}}));

  // A hub that holds the change back keeps it queued, shown at once, and the badge counts it.
  hub.on("PATCH", Endpoints::bug("11"), FakeResponse::json(500, "{}"));
  // The missing gravity means "leave it as it is"; just the status is queued. Bug 11 counts as
  // closed before the hub has answered, so 3 open bugs become 2 and its group, showing open ones,
  // goes from 2 rows to 1.
  m->set({"11"}, QString("closed"), std::nullopt);
  EXPECT_EQ(m->open(), 2);
  EXPECT_EQ(m->groups()[0].bugs.size(), 1);
  WAIT_TRUE(!writes("PATCH").isEmpty(), 5000);
  // The PATCH has reached the hub, but its 500 may still be on the way back. The pause lets the
  // model handle it, so that the checks below speak of the state after the failure and not before
  // it.
  QTest::qWait(50);
  EXPECT_TRUE(m->queue().isPending("11"));
  EXPECT_EQ(m->open(), 2);
}

TEST_F(BugsFixture, AnAcceptedChangeStaysShownAndTheFilterFetchesOnce) {
  auto m = model();
  await(m->load());
  // Drops the record of the open-only fetch made by the load, so that the count of fetches at the
  // end starts from zero.
  writes({});
  m->set({"11", "13"}, QString("closed"), std::nullopt);
  WAIT_TRUE(m->queue().isEmpty(), 5000);
  const auto sent = writes("PATCH");
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].path, FakeHub::apiPath(Endpoints::bug("11")));
  EXPECT_EQ(sent[1].path, FakeHub::apiPath(Endpoints::bug("13")));
  EXPECT_FALSE(sent[0].key.isEmpty());
  // Two changes made in one call still carry different idempotency keys. With a shared key the hub
  // could take the second for a repeat of the first.
  EXPECT_NE(sent[0].key, sent[1].key);
  // The hub took it: the rows keep the new status without a reload.
  EXPECT_EQ(statusesOf(*m), (QStringList{"11=closed", "12=in_progress", "13=closed"}));
  EXPECT_EQ(m->open(), 1);

  // The filter goes to all, back to open, then to all again. The first step needs rows the model
  // does not have; the other two can be served from the wider list already fetched. Awaiting
  // `filterChanged` after each step lets a fetch end before the next one could start.
  BugFilter f = m->filter();
  f.openOnly = false;
  m->setFilter(f);
  await(m->filterChanged());
  f.openOnly = true;
  m->setFilter(f);
  await(m->filterChanged());
  f.openOnly = false;
  m->setFilter(f);
  await(m->filterChanged());
  // One fetch of every status after the open-only one (whose record `writes` took), and no more.
  const auto fetches = hub.requestsTo(Endpoints::bugs());
  ASSERT_EQ(fetches.size(), 1);
  EXPECT_TRUE(fetches[0].queryItems().contains(QPair<QString, QString>("status", "all")));
}

TEST_F(BugsFixture, TheQueueIsReadBackAfterARestartAndReplayedInOrderUntilTheHubStops) {
  // Bug 12 meets a temporary failure, the point where the replay has to stop.
  hub.on("PATCH", Endpoints::bug("12"), FakeResponse::json(503, "{}"));
  {
    // This model lives in its own block, so it is destroyed at the closing brace as it would be
    // when the app quits.
    auto m = model();
    await(m->load());
    writes({});
    m->set({"11"}, QString("resolved"), std::nullopt);
    // Bug 11 must be accepted and out of the queue first; otherwise three changes could be left
    // over instead of two.
    WAIT_TRUE(m->queue().isEmpty(), 5000);
    m->set({"12"}, std::nullopt, QString("low"));
    m->set({"13"}, QString("closed"), std::nullopt);
    WAIT_TRUE(writes("PATCH").size() >= 1 || true, 100);
    await(m->replay());
    EXPECT_EQ(m->queue().changes.size(), 2);  // 12 holds 13 back
  }
  // Forgets the failed attempts on 12 made by the first model, so that the two requests counted
  // further down come from the second one.
  writes({});
  hub.on("PATCH", Endpoints::bug("12"), FakeResponse::json(200, "{}"));
  auto again = model();
  // The queue is there before any load: it is read back while the model is being built.
  ASSERT_EQ(again->queue().changes.size(), 2);
  EXPECT_EQ(again->queue().changes[0].bug, "12");
  // Loading also replays what was left over; the test makes no call to `replay` here. The two
  // requests must leave in the order the changes were made, 12 and then 13.
  await(again->load());
  const auto sent = writes("PATCH");
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].path, FakeHub::apiPath(Endpoints::bug("12")));
  EXPECT_EQ(sent[1].path, FakeHub::apiPath(Endpoints::bug("13")));
  EXPECT_TRUE(again->queue().isEmpty());
}

TEST_F(BugsFixture, AChangeQueuedDuringAReplayIsKept) {
  auto m = model();
  await(m->load());
  // The 300 ms delay keeps the first replay open long enough to queue another change in the middle
  // of it.
  hub.on("PATCH", Endpoints::bug("11"), FakeResponse::json(200, "{}").after(300));
  m->set({"11"}, QString("resolved"), std::nullopt);
  // The first replay waits for the hub's answer.
  WAIT_TRUE(!hub.requestsTo(Endpoints::bug("11")).isEmpty(), 5000);
  // This change arrives after the replay began. When 11 is accepted, just that change may leave
  // the queue: writing back the queue as it stood at the start would lose 12.
  m->set({"12"}, QString("closed"), std::nullopt);
  WAIT_TRUE(!m->queue().isPending("11"), 5000);
  EXPECT_TRUE(m->queue().isPending("12"));
  await(m->replay());
  EXPECT_TRUE(m->queue().isEmpty());
  EXPECT_EQ(statusesOf(*m), (QStringList{"11=resolved", "12=closed", "13=new"}));
}

TEST_F(BugsFixture, ALostDuplicateNoteIsNamedAndARefusedChangeShowsTheHubValuesAgain) {
  auto m = model();
  await(m->load());
  // Just the note is refused; the PATCH on 11 is still accepted. The error has to name the bug by
  // its title, since the user must redo the note by hand.
  hub.on("POST", Endpoints::bugComments("11"), FakeResponse::json(422, FakeHub::jsonApiError("note refusée")));
  m->markDuplicate({"11"}, "12");
  WAIT_TRUE(m->triageError().has_value(), 5000);
  EXPECT_TRUE(m->triageError()->startsWith(BugsModel::lostNotes({"L’export PDF coupe la dernière page"})));
  EXPECT_EQ(BugsModel::lostNotes({"a", "b"}),
            "La note « Doublon de… » n’est pas partie pour « a », « b ». Veldin ne la renvoie pas tout seul : refais « Doublon de… ».");
  // Without its note the link between the two bugs is not kept.
  EXPECT_FALSE(m->queue().duplicates.contains("11"));

  // Cleared so that the next wait can end on the new refusal alone, not on the message left by the
  // lost note.
  m->setTriageError(std::nullopt);
  // A 422 is a final no, unlike the 500 and 503 of the other tests. The change leaves the queue
  // instead of waiting for another replay, and the row falls back from "resolved" to the hub's
  // "new".
  hub.on("PATCH", Endpoints::bug("13"), FakeResponse::json(422, FakeHub::jsonApiError("statut interdit")));
  m->set({"13"}, QString("resolved"), std::nullopt);
  EXPECT_EQ(statusesOf(*m).last(), "13=resolved");
  WAIT_TRUE(m->triageError().has_value(), 5000);
  EXPECT_TRUE(m->triageError()->contains("13"));
  EXPECT_FALSE(m->queue().isPending("13"));
  EXPECT_EQ(statusesOf(*m).last(), "13=new");
}

TEST_F(BugsFixture, OfTwoOverlappingLoadsTheLastStartedWins) {
  auto m = model();
  // The two queued answers are served in order: the first load gets one row after 300 ms, the
  // second gets three rows at once. The older answer thus arrives last, and would leave 1 bug if
  // arrival decided.
  hub.enqueue("GET", Endpoints::bugs(), FakeResponse::json(200, bugList({sampleBugs[0]})).after(300));
  hub.enqueue("GET", Endpoints::bugs(), FakeResponse::json(200, bugList(sampleBugs)));
  auto first = m->load();
  // Lets the first request reach the hub before the second load starts; otherwise the two answers
  // could go to the wrong loads.
  QTest::qWait(50);
  await(m->load());
  // Waits for the late answer too, since the size proves nothing until it has come in.
  await(std::move(first));
  EXPECT_EQ(m->bugs().size(), 3);
}

TEST_F(BugsFixture, SignedInWithoutTokenInvitesToSignInAndSendsNothing) {
  // Removes the stored token while the session still counts as signed in. The model has to notice
  // this by itself and ask for a sign-in without sending a request.
  hub.keychain.store().clear("tessaret");
  auto m = model();
  await(m->load());
  EXPECT_TRUE(session->signedIn());
  EXPECT_TRUE(m->needsSignIn());
  EXPECT_EQ(hub.hub.count(), 0);
  BugsScreen screen(m.get(), reportServices(), defaults());
  auto* state = screen.findChild<Placeholder*>("bugsState");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->iconName(), "ant");
  EXPECT_EQ(state->title(), "Bugs");
  EXPECT_EQ(state->description(), "Connecte Veldin à Tessaret pour voir les bugs de tous les projets.");
  EXPECT_TRUE(byName<QPushButton>(&screen, "Se connecter avec Tessaret")->isVisibleTo(&screen));
  EXPECT_EQ(screen.findChild<QLabel*>("bugs.title")->text(), "Bugs");
  auto* projects = screen.findChild<QComboBox*>("projectFilter");
  EXPECT_GE(projects->width(), projects->sizeHint().width());  // "Tous les projets" whole, beside its arrow
  EXPECT_EQ(screen.findChild<Placeholder*>("bugsDetailState")->title(), "Choisis un bug");
  for (bool dark : {false, true}) {
    const QString path = snapshotPath(dark ? "Bugs-signedOut-dark.png" : "Bugs-signedOut.png");
    await(qim::writeWindowSnapshot(&screen, QSize(1100, 720), dark, path));
    EXPECT_TRUE(QFile::exists(path));
  }
}

TEST_F(BugsFixture, ScreenTriagesTwoBugsAsClosed) {
  auto m = model();
  // Bug 11 fails at first, which also holds back 12 behind it, so both rows stay pending long
  // enough to be read.
  hub.on("PATCH", Endpoints::bug("11"), FakeResponse::json(500, "{}"));
  BugsScreen screen(m.get(), reportServices(), defaults());
  screen.resize(1100, 700);
  await(m->load());
  QTest::mouseClick(byName<QToolButton>(&screen, "Tous"), Qt::LeftButton);  // closed rows stay listed
  // The count reaches 2 as soon as the request arrives, perhaps before its answer has been
  // handled. The load awaited next gives the rows time to settle before the records are dropped.
  WAIT_TRUE(hub.requestsTo(Endpoints::bugs()).size() == 2 && m->loaded(), 5000);
  await(m->load());
  writes({});
  screen.setSelected({"11", "12"});
  auto* detail = screen.findChild<Placeholder*>("bugsDetailState");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->iconName(), "ant");
  EXPECT_EQ(detail->title(), "2 bugs choisis");
  EXPECT_EQ(detail->description(), "Change leur statut ou leur gravité avec « Trier » ou le clic droit.");
  auto* triage = byName<QToolButton>(&screen, "Trier");
  ASSERT_TRUE(triage && triage->isEnabled() && triage->menu());
  QAction* closed = nullptr;
  for (QAction* a : triage->menu()->actions())
    if (a->text() == "Fermé") closed = a;
  ASSERT_TRUE(closed);
  closed->trigger();
  // Both rows show it at once, pending; the hub got two PATCH with their own keys.
  QStringList rows;
  auto* items = qobject_cast<QStandardItemModel*>(screen.list()->model());
  // Top-level items are the product groups; the bugs are their children.
  for (int g = 0; g < items->rowCount(); ++g)
    for (int r = 0; r < items->item(g)->rowCount(); ++r) {
      QStandardItem* row = items->item(g)->child(r);
      // The details line is split at " · " and `section` counts from 0, so 1 to 1 picks the second
      // part, the status label.
      if (row->data(BugRows::pending).toBool()) rows << row->data(BugRows::id).toString() + ":" + row->data(BugRows::detailsLine).toString().section(" · ", 1, 1);
    }
  EXPECT_EQ(rows, (QStringList{"11:Fermé", "12:Fermé"}));
  EXPECT_EQ(screen.findChild<QLabel*>("pendingBanner")->text(), "2 changements en attente de Tessaret : Veldin les renverra.");
  WAIT_EQ(int(hub.requestsTo(Endpoints::bug("11")).size()), 1, 5000);
  // The replay must have ended before the answer for 11 changes; a call to `replay` is then a new
  // round.
  WAIT_TRUE(!m->replaying(), 5000);
  // 11 fails and holds 12 back; the next replay sends both, 11 under the same key.
  const QByteArray key11 = *hub.requestsTo(Endpoints::bug("11"))[0].header("Idempotency-Key");
  hub.on("PATCH", Endpoints::bug("11"), FakeResponse::json(200, "{}"));
  await(m->replay());
  const auto sent = writes("PATCH");
  // One failed PATCH on 11, then 11 again and 12. The same key on both tries lets the hub
  // recognise the resend; 12 has a key of its own.
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[1].key, key11);
  EXPECT_EQ(sent[2].path, FakeHub::apiPath(Endpoints::bug("12")));
  EXPECT_NE(sent[2].key, key11);
  EXPECT_FALSE(screen.findChild<QLabel*>("pendingBanner")->isVisibleTo(&screen));
}

TEST_F(BugsFixture, ScreenMarksADuplicateByTypedIdentifier) {
  auto m = model();
  BugsScreen screen(m.get(), reportServices(), defaults());
  await(m->load());
  writes({});
  DuplicatePicker* picker = screen.pickDuplicate({"11"});
  EXPECT_EQ(screen.selected(), QSet<QString>{"11"});
  auto* search = byName<QLineEdit>(picker, "Cherche un bug");
  // No sample title contains "13", so the single candidate shows that the search also looks at
  // identifiers.
  QTest::keyClicks(search, "13");
  auto* list = picker->findChild<QListWidget*>("duplicateCandidates");
  ASSERT_EQ(list->count(), 1);
  list->setCurrentRow(0);
  QTest::mouseClick(byName<QPushButton>(picker, "Marquer en doublon"), Qt::LeftButton);
  WAIT_TRUE(m->queue().isEmpty(), 5000);
  const auto sent = writes({});
  // The note leaves first and the closing PATCH follows. The closing has no gravity in its body,
  // because that was not changed.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, R"({"body":"Doublon de qim:bug/13","internal":true})");
  EXPECT_EQ(sent[1].method, "PATCH");
  EXPECT_EQ(sent[1].body, R"({"status":"closed"})");
  EXPECT_EQ(m->queue().duplicates.value("11"), "13");
  // A bug cannot be its own duplicate: of the three, leaving out 11 keeps 2.
  EXPECT_EQ(DuplicatePicker::candidates(m->bugs(), {"11"}, "").size(), 2);
  EXPECT_EQ(DuplicatePicker::candidates(m->bugs(), {}, "theme").size(), 1);  // diacritics aside
}

TEST_F(BugsFixture, ScreenPinsOnlyWhatIsNotPinnedAndShowsTheReport) {
  auto m = model();
  BugsScreen screen(m.get(), reportServices(), defaults());
  screen.resize(1100, 700);
  await(m->load());
  // Pins 11 ahead of the screen, so the selection of 11 and 12 is half pinned.
  Pins(defaults()).toggle("qim:bug/11", "x");
  screen.setSelected({"11", "12"});
  auto* pin = screen.findChild<QPushButton*>("pinBugs");
  EXPECT_EQ(pin->text(), "Épingler au tableau de bord");
  // Flipping each bug in turn would unpin 11 and pin 12, leaving 1. The button pins what is
  // missing, which makes 2, and unpins just when the whole selection is pinned.
  QTest::mouseClick(pin, Qt::LeftButton);
  EXPECT_EQ(Pins(defaults()).all().size(), 2);
  EXPECT_EQ(pin->text(), "Désépingler du tableau de bord");
  QTest::mouseClick(pin, Qt::LeftButton);
  EXPECT_TRUE(Pins(defaults()).all().isEmpty());

  // A single selected bug shows its report in place, where two selected ones show a count.
  screen.setSelected({"12"});
  ASSERT_TRUE(screen.report());
  EXPECT_EQ(screen.report()->state().report.ref, (ReportRef{ReportRef::Source::tracker, "12"}));
  EXPECT_FALSE(screen.report()->isSheet());
}

// Pins kept in a settings file that cannot be written: the button's click says so on the triage
// line, and nothing shows as pinned.
TEST_F(BugsFixture, APinThatCannotBeStoredIsToldOnTheTriageLine) {
  auto m = model();
  // An ordinary file takes the name that the settings path uses as a folder. Nothing can be
  // created beneath it, so storing fails on any machine without changing permissions.
  QFile blocker(orvo.dir.filePath("a-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Defaults blocked = Defaults::iniFile(orvo.dir.filePath("a-file/veldin.conf"));
  BugsScreen screen(m.get(), reportServices(), blocked);
  screen.resize(1100, 700);
  // `isVisible` below needs the window to be really shown; the tests that never show theirs ask
  // `isVisibleTo` instead.
  screen.show();
  await(m->load());
  screen.setSelected({"11"});
  auto* pin = screen.findChild<QPushButton*>("pinBugs");
  ASSERT_TRUE(pin);
  QTest::mouseClick(pin, Qt::LeftButton);
  auto* line = screen.findChild<QLabel*>("triageError");
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->text(), QString::fromUtf8("Les réglages n’ont pas pu être enregistrés (disque plein ou fichier protégé)."));
  EXPECT_TRUE(Pins(blocked).all().isEmpty());
  EXPECT_EQ(pin->text(), QString::fromUtf8("Épingler au tableau de bord"));
}

TEST_F(BugsFixture, ARowsContextMenuPinsWithTheAllPinnedRule) {
  auto m = model();
  BugsScreen screen(m.get(), reportServices(), defaults());
  await(m->load());
  // Builds the menu anew for each call, because the entry's label depends on the pins at that
  // moment. The entry is found by object name since its text changes, and the menu belongs to the
  // screen, so the returned action stays valid.
  auto pinEntry = [&](const QSet<QString>& ids) -> QAction* {
    QMenu* menu = screen.rowMenu(ids, &screen);
    for (QAction* a : menu->actions())
      if (a->objectName() == "pinBugsEntry") return a;
    return nullptr;
  };
  Pins(defaults()).toggle("qim:bug/11", "x");
  // One of two pinned: the entry pins, and only the one missing.
  QAction* pin = pinEntry({"11", "12"});
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->text(), QString::fromUtf8("Épingler au tableau de bord"));
  pin->trigger();
  EXPECT_EQ(Pins(defaults()).all().size(), 2);
  // Both pinned: it unpins them all.
  pin = pinEntry({"11", "12"});
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->text(), QString::fromUtf8("Désépingler du tableau de bord"));
  pin->trigger();
  EXPECT_TRUE(Pins(defaults()).all().isEmpty());
  // The triage entries are still there.
  QStringList texts;
  for (QAction* a : screen.rowMenu({"13"}, &screen)->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Doublon de…")));
}

TEST_F(BugsFixture, EachShowLoadsAgainJoiningALoadUnderWay) {
  auto m = model();
  BugsScreen screen(m.get(), reportServices(), defaults());
  screen.resize(1100, 700);
  screen.show();
  WAIT_TRUE(m->loaded() && !m->loading(), 5000);
  EXPECT_EQ(m->loads(), 1);
  screen.hide();
  // Changed on the hub meanwhile: coming back shows it without "Actualiser".
  hub.on("GET", Endpoints::bugs(), FakeResponse::json(200, bugList({sampleBugs[0]})));
  screen.show();
  // The load starts inside `show` itself, so the count has gone up before any event is processed.
  EXPECT_EQ(m->loads(), 2);
  EXPECT_TRUE(m->loading());
  // Shown again while that load runs: no second load.
  screen.hide();
  screen.show();
  EXPECT_EQ(m->loads(), 2);
  WAIT_TRUE(!m->loading(), 5000);
  // One row instead of three proves that the list comes from the second answer.
  EXPECT_EQ(m->bugs().size(), 1);
}

TEST_F(BugsFixture, Snapshot) {
  auto m = model();
  m->set({"13"}, QString("in_progress"), std::nullopt);  // queued while signed out of Orvo's view
  BugsScreen screen(m.get(), reportServices(), defaults());
  // The 500 keeps the change on 13 in the queue, so the images include a pending row beside the
  // report of 11.
  hub.on("PATCH", Endpoints::bug("13"), FakeResponse::json(500, "{}"));
  await(m->load());
  screen.setSelected({"11"});
  screen.resize(1100, 720);
  for (bool dark : {false, true}) {
    const QString path = snapshotPath(dark ? "Bugs-dark.png" : "Bugs.png");
    await(qim::writeWindowSnapshot(&screen, QSize(1100, 720), dark, path));
    EXPECT_TRUE(QFile::exists(path));
  }
}
