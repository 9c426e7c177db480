/*
 * Exercises the follow-up on a released version: its French sentences, the search for bugs fixed
 * in it, the confirmation box and the comments posted to the hub. The fixture signs a session in
 * to a fake hub and builds Published widgets on it. A test registers the hub's answers first, then
 * presses the button or awaits find() or announce(), and afterwards reads message(), bugs() and
 * busy(). Steps started by a click are waited for with spinUntil, since their answers come later
 * through the event loop. The last two tests cover neighbouring widgets: the list of recent
 * versions and the folded notes of what is not released yet.
 */
#include "app/products/ReleaseFollowUp.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Layouts.h"
#include "core/hub/TessaretEndpoints.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "../hub/HubTestSupport.h"
#include "../orvo/OrvoTestSupport.h"

#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace veldin::test {
namespace {

namespace Endpoints = TessaretAPI::Endpoints;

// A row of the bug list. It says that the bug is resolved but not in which version, so it cannot
// by itself place a bug in 2.4.0.
QJsonObject bugRow(const QString& title) {
  return {{"title", title}, {"status", "resolved"}, {"gravity", "medium"}, {"project", "agenda"}};
}

// The version appears only in this comment's body, « Corrigé dans 2.4.0. ». With these answers a
// search has to read each bug's detail before it can tell which release fixed it.
QByteArray fixedDetail(const QString& id, const QString& title) {
  return FakeHub::jsonApiItem(
      "bugs", id,
      {{"title", title}, {"status", "resolved"}, {"project", "agenda"},
       {"comments", QJsonArray{QJsonObject{{"author", "Veldin"}, {"body", "Corrigé dans 2.4.0."}}}}});
}

// The product key equals the "project" of the bug rows and the released version equals the one in
// their comments. Change one without the other and the searches find nothing.
ReleaseInfo agenda() {
  ReleaseInfo info;
  info.product = "agenda";
  info.name = "Agenda";
  info.projectID = "p-agenda";
  info.released = "2.4.0";
  return info;
}

// The session is built from the hub and the harness, so it is declared after both: members are
// initialised in this order and destroyed in the reverse one.
struct FollowUpFixture : ::testing::Test {
  FakeHub hub;
  OrvoHarness orvo;
  std::unique_ptr<TessaretSession> session = signedInSession(hub, orvo);

  // Builds a parentless widget that the test owns. It holds a raw pointer to the fixture's
  // session, which outlives it because a test's locals go before the fixture does. Without notes,
  // the widget says that the CHANGELOG has no entry.
  std::unique_ptr<Published> published(std::optional<QString> notes = std::nullopt) {
    Published::Services s;
    s.hub.secrets = SecretStore::shared();
    s.hub.send = hub.sender();
    s.hub.session = session.get();
    return std::make_unique<Published>(agenda(), notes, s);
  }
  // Two fixed reports of 2.4.0 for "agenda".
  void serveFixed() {
    // The list names bugs 11 and 12, and each id then needs its own detail route below. A third
    // row would need a third route.
    hub.on("GET", Endpoints::bugs(),
           FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {{"11", bugRow("Rappels en double")},
                                                               {"12", bugRow("Fuseau horaire")}})));
    hub.on("GET", Endpoints::bug("11"), FakeHub::jsonApi(200, fixedDetail("11", "Rappels en double")));
    hub.on("GET", Endpoints::bug("12"), FakeHub::jsonApi(200, fixedDetail("12", "Fuseau horaire")));
  }
  // Counts every POST recorded since the last clearRequests(), whatever its path. The tests
  // therefore clear the record just before the step they measure.
  int commentsSent() const {
    int n = 0;
    for (const auto& r : hub.hub.requests())
      if (r.method == "POST") ++n;
    return n;
  }
};

}  // namespace

TEST(FollowUp, Sentences) {
  EXPECT_EQ(FollowUp::confirmTitle(1, "2.4.0"), QString::fromUtf8("Prévenir 1 bug corrigé dans 2.4.0 ?"));
  EXPECT_EQ(FollowUp::confirmTitle(2, "2.4.0"), QString::fromUtf8("Prévenir 2 bugs corrigés dans 2.4.0 ?"));
  EXPECT_EQ(FollowUp::told(1, 0), QString::fromUtf8("1 bug prévenu."));
  EXPECT_EQ(FollowUp::told(3, 0), QString::fromUtf8("3 bugs prévenus."));
  // The second argument is the number refused, not the number told: 3 - 1 = 2 out of 3. When all
  // are refused the sentence stays the same, with 3 - 3 = 0.
  EXPECT_EQ(FollowUp::told(3, 1), QString::fromUtf8("2 sur 3 prévenus ; Tessaret a refusé les autres."));
  EXPECT_EQ(FollowUp::told(3, 3), QString::fromUtf8("0 sur 3 prévenus ; Tessaret a refusé les autres."));
  EXPECT_EQ(FollowUp::noneFound("2.4.0"), QString::fromUtf8("Aucun bug marqué « Corrigé dans 2.4.0 »."));
  // Titles alone are enough for the message: one bullet for each report, in the order given, then
  // a blank line and the comment that will be posted.
  Report a;
  a.title = "Un";
  Report b;
  b.title = "Deux";
  EXPECT_EQ(FollowUp::confirmMessage({a, b}, "Agenda", "2.4.0"),
            QString::fromUtf8("• Un\n• Deux\n\nUn commentaire « Agenda 2.4.0 est publiée » sur chacun."));
  EXPECT_EQ(FollowUp::help(false, "2.4.0"), QString::fromUtf8("Connecte Veldin à Tessaret d’abord."));
  EXPECT_EQ(FollowUp::help(true, "2.4.0"),
            QString::fromUtf8("Cherche les bugs marqués « Corrigé dans 2.4.0 » et propose de les prévenir."));
}

TEST_F(FollowUpFixture, FindThenConfirmPostsOneCommentPerReport) {
  serveFixed();
  hub.on("POST", Endpoints::bugComments("11"), FakeResponse::json(201, "{}"));
  hub.on("POST", Endpoints::bugComments("12"), FakeResponse::json(201, "{}"));
  auto view = published(QString("- Rappels corrigés"));
  view->show();
  QMessageBox* box = nullptr;
  // The search ends some time after the click, so the box is caught when confirming() is emitted.
  // Finding it here requires that it already exists by then and is a child of the view.
  QObject::connect(view.get(), &Published::confirming, [&] { box = view->findChild<QMessageBox*>(); });
  view->button()->click();
  ASSERT_TRUE(spinUntil([&] { return box != nullptr; }));
  EXPECT_EQ(box->text(), QString::fromUtf8("Prévenir 2 bugs corrigés dans 2.4.0 ?"));
  EXPECT_EQ(box->informativeText(),
            QString::fromUtf8("• Rappels en double\n• Fuseau horaire\n\nUn commentaire « Agenda 2.4.0 est publiée » sur chacun."));
  ASSERT_TRUE(view->bugs());
  EXPECT_EQ(view->bugs()->size(), 2);
  // From here on only what the confirmation sends is recorded, so the two POSTs counted below are
  // the comments.
  hub.hub.clearRequests();
  for (QAbstractButton* b : box->buttons())
    if (b->text() == QString::fromUtf8("Prévenir")) b->click();
  ASSERT_TRUE(spinUntil([&] { return view->message().has_value(); }));
  EXPECT_EQ(*view->message(), QString::fromUtf8("2 bugs prévenus."));
  EXPECT_EQ(commentsSent(), 2);
  // Once the comments are sent the found reports are dropped, so bugs() is empty again and the
  // outcome is left to message().
  EXPECT_FALSE(view->bugs());
  EXPECT_FALSE(view->busy());
}

// Covers two endings on one widget: rejecting the box forgets the reports and leaves no message,
// then announce() called directly meets one acceptance and one refusal.
TEST_F(FollowUpFixture, CancelSendsNothingAndARefusalIsCounted) {
  serveFixed();
  auto view = published();
  view->show();
  QMessageBox* box = nullptr;
  QObject::connect(view.get(), &Published::confirming, [&] { box = view->findChild<QMessageBox*>(); });
  view->button()->click();
  ASSERT_TRUE(spinUntil([&] { return box != nullptr; }));
  hub.hub.clearRequests();
  box->reject();
  // Gives anything the rejection may have queued a chance to run; otherwise the checks for nothing
  // sent could pass too early.
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->bugs());
  EXPECT_FALSE(view->message());
  EXPECT_EQ(commentsSent(), 0);

  hub.on("POST", Endpoints::bugComments("11"), FakeResponse::json(201, "{}"));
  hub.on("POST", Endpoints::bugComments("12"),
         FakeHub::jsonApi(422, FakeHub::jsonApiError(QStringLiteral("Signalement fermé"))));
  Report a;
  // Only the reference is filled in: ids 11 and 12 select the two comment routes above. The 201
  // and the 422 give 2 - 1 = 1, hence "1 sur 2".
  a.ref = {ReportRef::Source::tracker, "11"};
  Report b;
  b.ref = {ReportRef::Source::tracker, "12"};
  await(view->announce({a, b}));
  EXPECT_EQ(*view->message(), QString::fromUtf8("1 sur 2 prévenus ; Tessaret a refusé les autres."));
}

// The three outcomes differ in where they show. An empty list and a failing hub each leave a
// message and a usable button; a 401 leaves no message but signs the session out, which disables
// the button.
TEST_F(FollowUpFixture, SearchOutcomesTable) {
  struct Case {
    const char* name;
    FakeResponse list;
    std::optional<QString> message;
    bool signedIn;
  };
  const QList<Case> cases = {
      {"nothing fixed", FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {})),
       FollowUp::noneFound("2.4.0"), true},
      {"hub down", FakeResponse::json(500, "{}"), FollowUp::unavailable(), true},
      {"signed out", FakeResponse::json(401, "{}"), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These locals hide the fixture's members on purpose of isolation: a 401 signs its session
    // out, and a shared session would carry that into any row after it.
    FakeHub hub;
    OrvoHarness orvo;
    auto session = signedInSession(hub, orvo);
    ASSERT_TRUE(session->signedIn());
    hub.on("GET", Endpoints::bugs(), c.list);
    Published view(agenda(), std::nullopt, {{session.get(), SecretStore::shared(), hub.sender()}});
    await(view.find());
    EXPECT_EQ(view.message(), c.message);
    EXPECT_FALSE(view.bugs());
    EXPECT_FALSE(view.busy());
    EXPECT_EQ(session->signedIn(), c.signedIn);
    EXPECT_EQ(view.button()->isEnabled(), c.signedIn);
  }
}

// Signed in, setJustPublished(true) opens the section and searches without a click. Signed out,
// the same call neither opens it nor reaches the hub.
TEST_F(FollowUpFixture, JustPublishedSearchesOnlyWhenSignedIn) {
  hub.on("GET", Endpoints::bugs(), FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {})));
  auto view = published();
  EXPECT_EQ(view->findChild<QLabel*>("release.published.notes")->text(),
            QString::fromUtf8("Le CHANGELOG n’a pas d’entrée pour 2.4.0."));
  view->setJustPublished(true);
  EXPECT_TRUE(view->isOpen());
  ASSERT_TRUE(spinUntil([&] { return view->message().has_value(); }));
  EXPECT_EQ(*view->message(), FollowUp::noneFound("2.4.0"));

  session->signOut();
  // Cleared after signing out, so that the count of 0 below covers only what the second widget
  // does.
  hub.hub.clearRequests();
  auto folded = published();
  EXPECT_FALSE(folded->button()->isEnabled());
  EXPECT_EQ(folded->button()->toolTip(), FollowUp::help(false, "2.4.0"));
  folded->setJustPublished(true);
  QCoreApplication::processEvents();
  EXPECT_FALSE(folded->isOpen());
  EXPECT_EQ(hub.hub.count(), 0);
}

// The button sits at the start of its row, under the notes, whatever shows beside it: nothing
// before a search, the busy bar during one, its outcome after it; what shows stands next to it.
TEST_F(FollowUpFixture, TheButtonSitsUnderTheNotesWhateverShowsBesideIt) {
  struct Case {
    const char* name;
    std::optional<FakeResponse> list;  // the search the button starts, if pressed
    std::function<bool(const Published&)> shows;
  };
  // The hanging answer holds the view in its busy state while positions are read. The first row
  // has no list, so its button is not pressed and its condition holds at once.
  const QList<Case> cases = {
      {"before a search", std::nullopt, [](const Published&) { return true; }},
      {"searching", FakeResponse::hang(), [](const Published& v) { return v.busy(); }},
      {"nothing fixed", FakeHub::jsonApi(200, FakeHub::jsonApiList("bugs", {})),
       [](const Published& v) { return v.message().has_value(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.list) hub.on("GET", Endpoints::bugs(), *c.list);
    auto view = published(QString("- Rappels corrigés"));
    view->setOpen(true);
    view->resize(640, 200);
    view->show();
    if (c.list) view->button()->click();
    ASSERT_TRUE(spinUntil([&] { return c.shows(*view); }));
    QCoreApplication::processEvents();  // the row laid out again
    // The widgets may have different parents, so their left edges are compared in the view's
    // coordinates.
    const auto left = [&](const QWidget* w) { return w->mapTo(view.get(), QPoint()).x(); };
    QPushButton* button = view->button();
    EXPECT_EQ(left(button), left(view->findChild<QLabel*>("release.published.notes")));
    for (QWidget* beside : {static_cast<QWidget*>(view->findChild<QProgressBar*>()),
                            static_cast<QWidget*>(view->findChild<QLabel*>("release.published.message"))}) {
      // Before a search neither the bar nor the message shows, and only the alignment with the
      // notes is checked.
      if (!beside->isVisible()) continue;
      // What shows must start at or after the button's right edge, and no further from it than two
      // control gaps.
      EXPECT_GE(left(beside), left(button) + button->width());
      EXPECT_LE(left(beside), left(button) + button->width() + 2 * Layouts::controlGap);
    }
  }
}

// Covers two ways of having no feed: first no API key, then a key but no feed answer registered by
// the test. In both, load() completes and leaves no label at all.
TEST(RecentVersions, NothingDrawnWithoutAFeed) {
  OrvoHarness h;
  h.noKey = true;
  OrvoServices s = h.services();
  RecentVersions none("agenda", s.client);
  await(none.load());
  EXPECT_TRUE(none.versions().isEmpty());
  EXPECT_TRUE(none.findChildren<QLabel*>().isEmpty());
  h.noKey = false;
  RecentVersions unreachable("agenda", s.client);
  await(unreachable.load());
  EXPECT_TRUE(unreachable.versions().isEmpty());
  EXPECT_TRUE(unreachable.findChildren<QLabel*>().isEmpty());
}

TEST(UnreleasedNotes, FoldedAtFirst) {
  UnreleasedNotes notes("- Nouveau calendrier");
  // isVisible() is false for any widget whose window is not shown, so without show() the folded
  // check would pass whatever the widget did.
  notes.show();
  EXPECT_FALSE(notes.isOpen());
  EXPECT_EQ(notes.findChild<QLabel*>("release.unreleased.text")->text(), "- Nouveau calendrier");
  EXPECT_FALSE(notes.findChild<QLabel*>("release.unreleased.text")->isVisible());
  // Its title opens it and, open, looks as it did folded.
  auto* head = notes.findChild<QToolButton*>();
  ASSERT_TRUE(head);
  QTest::mouseClick(head, Qt::LeftButton);
  EXPECT_TRUE(notes.isOpen());
  EXPECT_TRUE(notes.findChild<QLabel*>("release.unreleased.text")->isVisible());
  EXPECT_EQ(head->arrowType(), Qt::DownArrow);
  // The open state is told by the arrow alone: a button left checked or pressed in would be drawn
  // differently from the folded one.
  EXPECT_FALSE(head->isChecked() || head->isDown());
  QTest::mouseClick(head, Qt::LeftButton);
  EXPECT_FALSE(notes.isOpen());
  notes.setOpen(true);
  EXPECT_TRUE(notes.findChild<QLabel*>("release.unreleased.text")->isVisible());
}

}  // namespace veldin::test
