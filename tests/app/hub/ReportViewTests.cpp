// The report screen: its sentences as plain functions, the fix run followed in virtual time
// against the fake Orvo, and the screen driven off-screen against the fake hub and forum.
#include "app/hub/ReportView.h"

#include "app/TabKey.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/SymbolLabel.h"
#include "core/hub/Forvale.h"
#include "core/hub/TessaretEndpoints.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "HubTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using TessaretAPI::WriteAnswer;
namespace Endpoints = TessaretAPI::Endpoints;
using Source = ReportRef::Source;
using ReportScreen::Message;

namespace {

// Starts from the placeholder for the reference and sets just title, status and type, so gravity,
// comments and attachments stay as the placeholder leaves them. Tests rely on that: one expects
// "medium" to count as a change of gravity, another counts exactly one comment after one reply.
Report report(Source source, const QString& id, const QString& status, const QString& type = "bug") {
  Report r = Report::placeholder(ReportRef{source, id});
  r.title = "L’export PDF coupe la dernière page";
  r.status = status;
  r.type = type;
  return r;
}

// The task id is fixed and matches the one that tagTask registers, so the list of tasks, the
// task's detail and the run's summary all speak of the same task.
QJsonObject runJson(const QString& id, const QString& status) {
  return QJsonObject{{"run_id", id}, {"task_id", "fix-bug-17"}, {"status", status},
                     {"started_at", "2026-03-05T14:05:09Z"}, {"error", ""}};
}

// Branch and commit never vary here; the run's status and the assistant's text do. A poll can
// therefore bring news in two ways: a new status, or the same status with another text.
FakeResponse summary(const QString& id, const QString& status, const QString& text = "Je corrige.") {
  return FakeResponse::json(200, jsonBytes(QJsonObject{{"run", runJson(id, status)},
                                                       {"branch", "fix/bug-17"},
                                                       {"commit", "0123456789abcdef"},
                                                       {"assistant_summary", text}}));
}

// The fake Orvo knows one task tagged for the report, whose last run is `runID`.
void tagTask(FakeOrvo& orvo, const ReportRef& ref, const QString& runID) {
  // The lookup takes two steps: the list gives the task whose tags hold the report's tag, then the
  // detail under that id gives the last run. A later call with another run id replaces both
  // answers, which is how a test makes a newer run appear.
  orvo.on("GET", "/api/v1/tasks",
          FakeResponse::json(200, jsonBytes(QJsonObject{{"tasks", QJsonArray{QJsonObject{
                                                              {"id", "fix-bug-17"}, {"name", "Fix"},
                                                              {"trigger_type", "manual"},
                                                              {"tags", QJsonArray{ref.tag()}}}}}})));
  // The last run is announced as "running" whatever the test is about. The status the screen ends
  // up with comes from the run's summary, so a test that wants "failure" or "success" registers it
  // there.
  orvo.on("GET", "/api/v1/tasks/fix-bug-17",
          FakeResponse::json(200, jsonBytes(QJsonObject{
                                      {"task", QJsonObject{{"id", "fix-bug-17"}, {"name", "Fix"},
                                                           {"trigger", QJsonObject{{"type", "manual"}}}}},
                                      {"last_run", QJsonObject{{"run_id", runID}, {"status", "running"},
                                                               {"started_at", "2026-03-05T14:05:09Z"}}}})));
}

// The one status line: the message's text after the symbol of its outcome, in that outcome's
// colour, nothing typed before it.
void expectStatusLine(QWidget* view, const QString& symbol, const QString& text, QColor Look::*colour) {
  // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on.
  // Visibility is asked relative to the view because most tests never show their window, and
  // isVisible would then be false for every child.
  auto* line = view->findChild<SymbolLabel*>("statusLine");
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->isVisibleTo(view));
  EXPECT_EQ(line->symbol(), symbol);
  EXPECT_EQ(line->symbolLabel()->property("symbol").toString(), symbol);
  EXPECT_EQ(line->text(), text);
  // The colour comes in as a pointer to a member and is read from the look in force on the line
  // itself, so the same call holds in light and in dark.
  const Look look = Look::of(line);
  EXPECT_EQ(line->textLabel()->palette().color(QPalette::WindowText), look.*colour);
}

// Gives each test its own fake hub and fake Orvo, a signed-in session, and recorders in place of
// the services that would open files, show a run or write to the clipboard. Views are locals of
// the test bodies, so they are gone before the recorders and the session they point to.
class ReportScreenTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test starts against a hub that is
  // not listening. The session is built last because it needs both fakes.
  void SetUp() override {
    ASSERT_TRUE(hub.listening());
    hub.setForumKey("forum-key");
    session = signedInSession(hub, orvo);
    cache = orvo.dir.filePath("cache");
  }

  // Takes the shared test services and replaces three of them with recorders. The lambdas hold the
  // fixture's address, so a view built from them must not outlive the fixture.
  ReportView::Services services() {
    ReportView::Services s = test::reportServices(hub, orvo, session.get());
    s.openFile = [this](const QString& path) {
      openedFiles << path;
      return true;
    };
    // Keeps the callback instead of opening anything. A test later calls closeRun to play the part
    // of the user closing the run's sheet, at the moment it chooses.
    s.showRun = [this](QWidget*, const QString& id, std::function<void()> closed) {
      runs << id;
      closeRun = std::move(closed);
    };
    s.copy = [this](const QString& text) { copied << text; };
    return s;
  }

  // Returns after the load has been awaited, so the tests begin on a loaded screen. The view is
  // given a size but is not shown; tests about keyboard focus show and activate it themselves.
  // Answers the load depends on must be registered before this call.
  std::unique_ptr<ReportView> view(Report r, ReportView::Changed changed = {}) {
    auto v = std::make_unique<ReportView>(std::move(r), false, std::move(changed), services());
    v->resize(720, 900);
    await(v->load());
    return v;
  }

  FakeHub hub;
  OrvoHarness orvo;
  // Declared after the hub and Orvo, so it is destroyed before them.
  std::unique_ptr<TessaretSession> session;
  QString cache;
  QStringList openedFiles;
  QStringList runs;
  QStringList copied;
  std::function<void()> closeRun;
};

}  // namespace

// Each row gives the answer to a write, the sentence about a control put back (if any) and the
// expected line. Success ignores that sentence, a missing endpoint, a failure or a refusal appends
// it after a space, and a signed-out answer gives no line at all even when the sentence is there.
TEST(ReportSentences, SayTurnsEveryAnswerIntoTheOneStatusLine) {
  const Report bug = report(Source::tracker, "17", "new");
  const Report idea = report(Source::community, "5", "new", "idee");
  // A refusal whose text is one of these notices is shown word for word. Another text gets a
  // prefix and a full stop: "statut inconnu" becomes "Tessaret a refusé : statut inconnu."
  const QString notice = Forvale::notices().first();
  struct Case {
    // A reference, so the reports must outlive the rows; both are locals declared before the
    // table.
    const Report& report;
    WriteAnswer answer;
    std::optional<QString> reverted;
    std::optional<Message> line;
  };
  const QString restored = "Statut remis à « Nouveau ».";
  for (const Case& c : {
           Case{bug, WriteAnswer::done(), restored, Message{"Fait.", true}},
           Case{idea, WriteAnswer::missing(), std::nullopt,
                Message{"Tessaret ne sait pas encore enregistrer les réponses pour ce sujet. Rien n’a été envoyé.", false}},
           Case{bug, WriteAnswer::missing(), restored,
                Message{"Tessaret ne sait pas encore enregistrer les réponses pour ce bug. Rien n’a été envoyé. " + restored, false}},
           Case{bug, WriteAnswer::signedOut(), restored, std::nullopt},
           Case{bug, WriteAnswer::failed(), restored,
                Message{"Tessaret ne répond pas. Réessaie dans un moment. " + restored, false}},
           Case{idea, WriteAnswer::refused(notice), restored, Message{notice + " " + restored, false}},
           Case{bug, WriteAnswer::refused("statut inconnu"), std::nullopt,
                Message{"Tessaret a refusé : statut inconnu.", false}},
       }) {
    SCOPED_TRACE(int(c.answer.kind));
    EXPECT_EQ(ReportScreen::say(c.report, c.answer, "Fait.", "les réponses", c.reverted), c.line);
  }
}

TEST(ReportSentences, FixSectionNoticeAndPrefill) {
  Report bug = report(Source::tracker, "17", "new");
  Report idea = report(Source::community, "5", "new", "idee");
  EXPECT_EQ(ReportScreen::notice(bug), "Tessaret n’a pas donné le détail de ce bug : la fiche garde ce que la liste sait.");
  EXPECT_EQ(ReportScreen::notice(idea), "Tessaret n’a pas donné le détail de ce sujet : la fiche garde ce que la liste sait.");
  // A version made of blanks counts as none: two spaces leave the literal "<version>" in the
  // caption, while "2.1" further down takes its place.
  EXPECT_EQ(ReportScreen::resolveCaption(bug, "  "),
            "Ajoute le commentaire « Corrigé dans <version>. » et passe le bug à « " +
                Report::statusLabel(bug.resolvedStatus()) + " » : la personne est prévenue.");
  EXPECT_TRUE(ReportScreen::resolveCaption(idea, "2.1").startsWith("Ajoute le commentaire « Corrigé dans 2.1. » et passe le sujet"));
  EXPECT_TRUE(ReportScreen::resolveCaption(idea, "2.1").endsWith(" »."));

  RunSummary s;
  s.run.status = "running";
  EXPECT_EQ(ReportScreen::fixLabel("running"), "Orvo y travaille");
  EXPECT_EQ(ReportScreen::fixLabel("timeout"), "Le run a échoué");
  EXPECT_EQ(ReportScreen::fixLabel("success"), "Le run a réussi");
  // With neither branch nor commit there is no line at all, rather than an empty one.
  EXPECT_EQ(ReportScreen::fixRefs(s), std::nullopt);
  s.branch = "fix/17";
  s.commit = "0123456789abcdef";
  // The commit is cut to its first ten characters: the sixteen of "0123456789abcdef" become
  // "0123456789".
  EXPECT_EQ(ReportScreen::fixRefs(s), "Branche fix/17 · commit 0123456789");
  // Resolving is offered when the run has succeeded and the report is not yet resolved. The three
  // checks change one thing at a time: running gives no, success gives yes, success on a resolved
  // bug gives no.
  EXPECT_FALSE(ReportScreen::offersResolve(bug, s));
  s.run.status = "success";
  EXPECT_TRUE(ReportScreen::offersResolve(bug, s));
  bug.status = "resolved";
  EXPECT_FALSE(ReportScreen::offersResolve(bug, s));

  ReleaseInfo release;
  release.version = "2.3";
  release.next = "2.4";
  release.released = "2.3";
  // The current version 2.3 is already released and not bumped, so the fix can only ship in the
  // next one, 2.4. Once bumped, or with no released version known, the current 2.3 is proposed
  // instead.
  EXPECT_EQ(ReportScreen::prefill(release), "2.4");
  release.bumped = true;
  EXPECT_EQ(ReportScreen::prefill(release), "2.3");
  release.bumped = false;
  release.released.clear();
  EXPECT_EQ(ReportScreen::prefill(release), "2.3");

  EXPECT_EQ(ReportScreen::launchedLine("fix-bug-17", std::nullopt), "« fix-bug-17 » lancée : pris en charge.");
  EXPECT_EQ(ReportScreen::launchedLine("t", QString("2 images envoyées.")), "« t » lancée : pris en charge. 2 images envoyées.");
  // An identifier from outside never names a path: its digest does.
  const QString folder = ReportScreen::attachmentFolder("/c", "../../etc");
  EXPECT_TRUE(folder.startsWith("/c/veldin-attachments/"));
  EXPECT_FALSE(folder.contains(".."));
}

// The waits are recorded rather than slept, so more than two minutes of polling pass at once. The
// wait goes 5, 10, 20 seconds, then stops at 30 instead of reaching 40, and starts again from 5
// when a poll brings something new.
TEST_F(ReportScreenTest, TheFixRunIsPolledWithAWaitThatDoublesAndComesBackAfterAChange) {
  const Report bug = report(Source::tracker, "17", "new");
  tagTask(orvo.orvo, bug.ref, "run-1");
  orvo.orvo.on("GET", "/api/v1/runs/run-1/summary", summary("run-1", "running"));
  // After the fifth wait the run says something new; after the eighth it is over.
  *orvo.onWait = [this](int n) {
    // The hook runs during the wait, before the poll that follows it. The poll after wait 5 thus
    // finds a new text under the same "running" status, and wait 6 is back at 5000.
    if (n == 5) orvo.orvo.on("GET", "/api/v1/runs/run-1/summary", summary("run-1", "running", "Les tests passent."));
    // The poll after wait 8 finds the run finished and the loop ends, which is why the expected
    // list has eight entries and no ninth.
    if (n == 8) orvo.orvo.on("GET", "/api/v1/runs/run-1/summary", summary("run-1", "success", "Fini."));
  };
  auto v = view(bug);
  // The fix is empty until a summary has been read, so the expression falls back to an empty
  // string instead of reading through an empty optional.
  WAIT_EQ(v->state().fix ? v->state().fix->run.status : QString(), QString("success"), 5000);
  EXPECT_EQ(*orvo.waits, (std::vector<qint64>{5000, 10000, 20000, 30000, 30000, 5000, 10000, 20000}));
  EXPECT_EQ(v->state().fix->assistantSummary, QString("Fini."));
  EXPECT_TRUE(v->findChild<QPushButton*>("markResolved")->isVisibleTo(v.get()));
  EXPECT_FALSE(v->findChild<QPushButton*>("markResolved")->isEnabled());  // no version yet
}

TEST_F(ReportScreenTest, APollAnsweredAfterTheScreenMovedToAnotherRunIsDropped) {
  const Report bug = report(Source::tracker, "17", "new");
  tagTask(orvo.orvo, bug.ref, "run-1");
  // Run 1 stays "running" for the whole test and run 2 has failed, so a late answer about run 1
  // would show in both the id and the status checked at the end.
  orvo.orvo.on("GET", "/api/v1/runs/run-1/summary", summary("run-1", "running"));
  orvo.orvo.on("GET", "/api/v1/runs/run-2/summary", summary("run-2", "failure"));
  ReportView* shown = nullptr;
  // During the first wait a new run is found; the old loop's answer must not bring run-1 back.
  *orvo.onWait = [&](int n) {
    // The hook fires inside the old loop's wait and loads the newer run right there, so the old
    // loop wakes up on a screen that has already moved on. Limiting it to the first wait keeps it
    // from loading again.
    if (n == 1 && shown) {
      tagTask(orvo.orvo, bug.ref, "run-2");
      await(shown->loadFix());
    }
  };
  // Built by hand instead of through view(), which returns after the load: the pointer has to be
  // set before loading starts, or the hook could find it null on the first wait.
  auto v = std::make_unique<ReportView>(bug, false, ReportView::Changed{}, services());
  shown = v.get();
  await(v->load());
  // A dropped answer leaves nothing to wait for, so the old loop is given a moment in which it
  // could still do harm before the state is read.
  QTest::qWait(50);
  ASSERT_TRUE(v->state().fix);
  EXPECT_EQ(v->state().fix->run.runID, "run-2");
  EXPECT_EQ(v->state().fix->run.status, "failure");
}

TEST_F(ReportScreenTest, AReplyPostsAndIsAppendedWhileTextTypedMeanwhileStays) {
  hub.on("POST", Endpoints::bugComments("17"), FakeResponse::json(201, "{}"));
  auto v = view(report(Source::tracker, "17", "new"));
  auto* editor = byName<QPlainTextEdit>(v.get(), "Réponse");
  ASSERT_TRUE(editor);
  // The spaces around the text are there to be trimmed: both the posted body and the comment added
  // to the report must come without them.
  editor->setPlainText("  Merci, c’est corrigé.  ");
  byName<QCheckBox>(v.get(), "Note interne")->setChecked(true);
  // Looked up after the box is ticked, since ticking it changes the button's name from "Envoyer la
  // réponse" to "Ajouter la note".
  auto* send = byName<QPushButton>(v.get(), "Ajouter la note");
  ASSERT_TRUE(send);
  ASSERT_TRUE(send->isEnabled());
  QTest::mouseClick(send, Qt::LeftButton);
  WAIT_TRUE(v->state().message.has_value(), 5000);
  EXPECT_EQ(*v->state().message, (Message{"Note ajoutée.", true}));
  expectStatusLine(v.get(), "checkmark.circle", "Note ajoutée.", &Look::green);
  const auto posted = hub.requestsTo(Endpoints::bugComments("17"));
  ASSERT_EQ(posted.size(), 1);
  // Compared as a whole string, so an extra field, another order of keys or an untrimmed text
  // would fail here.
  EXPECT_EQ(posted[0].body, R"({"body":"Merci, c’est corrigé.","internal":true})");
  ASSERT_EQ(v->state().report.comments.size(), 1);
  EXPECT_EQ(v->state().report.comments[0].body, "Merci, c’est corrigé.");
  EXPECT_TRUE(v->state().report.comments[0].isInternal);
  EXPECT_EQ(v->state().report.comments[0].author, "Moi");
  EXPECT_TRUE(editor->toPlainText().isEmpty());

  // Text typed while the answer is on its way is not thrown away.
  hub.on("POST", Endpoints::bugComments("17"), FakeResponse::json(201, "{}").after(200));
  // The second message goes out as a reply to the person, so it must be stored as not internal and
  // be confirmed with the other sentence.
  byName<QCheckBox>(v.get(), "Note interne")->setChecked(false);
  editor->setPlainText("Premier");
  // Started but not awaited: "Premier" is taken for sending at once, and the editor changes while
  // the delayed answer is pending. The field is emptied after a success just when it still holds
  // what was sent, as in the first half of this test.
  auto sending = v->sendReply();
  editor->setPlainText("Premier, et encore");
  await(std::move(sending));
  EXPECT_EQ(editor->toPlainText(), "Premier, et encore");
  EXPECT_EQ(v->state().report.comments.last().body, "Premier");
  EXPECT_FALSE(v->state().report.comments.last().isInternal);
  EXPECT_EQ(*v->state().message, (Message{"Réponse envoyée.", true}));
}

TEST_F(ReportScreenTest, TabLeavesTheReplyForItsCheckBoxAndWritesNothing) {
  auto v = view(report(Source::tracker, "17", "new"));
  auto* editor = byName<QPlainTextEdit>(v.get(), "Réponse");
  ASSERT_TRUE(editor);
  editor->setPlainText("Merci");
  // Were Tab typed into the text, the reply would no longer be exactly "Merci". Focus must go
  // forward to the box for internal notes, and backwards to some control other than the editor.
  const TabMoves moves = tabFrom(editor);
  EXPECT_FALSE(moves.wrote);
  EXPECT_EQ(v->state().reply, "Merci");
  EXPECT_EQ(moves.forward, byName<QCheckBox>(v.get(), "Note interne"));
  EXPECT_TRUE(moves.back && moves.back != editor);
}

// A button pressed from the keyboard keeps the focus while its write runs (no other control takes
// it), and has it back when the write fails and it can be pressed again.
TEST_F(ReportScreenTest, ReplyAndResolvePressedFromTheKeyboardKeepTheFocusThroughAFailedWrite) {
  const Report bug = report(Source::tracker, "17", "new");
  tagTask(orvo.orvo, bug.ref, "run-1");
  orvo.orvo.on("GET", "/api/v1/runs/run-1/summary", summary("run-1", "success"));
  // Both buttons write to the comments of the bug, so one failing answer serves both. The delay
  // keeps the write pending long enough for the busy state to be seen.
  hub.on("POST", Endpoints::bugComments("17"), FakeResponse::json(500, "{}").after(50));
  auto v = view(bug);
  WAIT_TRUE(v->state().fix && v->state().fix->run.status == "success", 5000);
  // Resolving needs a version as well as a successful run; without it "Marquer résolu" stays
  // disabled and could not be pressed.
  v->setVersion("2.4");
  byName<QPlainTextEdit>(v.get(), "Réponse")->setPlainText("Merci");
  // Qt gives keyboard focus to a widget in the active window, so this test has to show and
  // activate the view.
  v->show();
  QApplication::setActiveWindow(v.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  for (const QString name : {"Envoyer la réponse", "Marquer résolu"}) {
    SCOPED_TRACE(name.toStdString());
    auto* button = byName<QPushButton>(v.get(), name);
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
    button->setFocus(Qt::TabFocusReason);
    // The requests add up over both passes, so the count is taken just before the key press and
    // the check is for exactly one more.
    const auto posts = hub.requestsTo(Endpoints::bugComments("17")).size();
    QTest::keyClick(button, Qt::Key_Space);
    WAIT_TRUE(v->state().busy, 5000);
    ASSERT_TRUE(QApplication::focusWidget());
    // While the write runs, the focus must sit on something that takes none by Tab or click. Had
    // Qt moved it to the next control when the button was disabled, that control's policy would
    // betray it, and the object name is printed to tell which one.
    EXPECT_EQ(QApplication::focusWidget()->focusPolicy(), Qt::NoFocus)
        << QApplication::focusWidget()->objectName().toStdString();
    WAIT_TRUE(!v->state().busy, 5000);
    EXPECT_EQ(hub.requestsTo(Endpoints::bugComments("17")).size(), posts + 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), button);
  }
}

// A status chosen from the keyboard keeps the focus on its picker while the hub answers, though
// the row of pickers is disabled meanwhile, and the picker has it again after the answer.
TEST_F(ReportScreenTest, AStatusChosenFromTheKeyboardKeepsTheFocusOnItsPicker) {
  hub.on("PATCH", Endpoints::bug("17"), FakeResponse::json(422, FakeHub::jsonApiError("transition interdite")).after(50));
  auto v = view(report(Source::tracker, "17", "new"));
  v->show();
  QApplication::setActiveWindow(v.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  auto* picker = byName<QComboBox>(v.get(), "Statut");
  ASSERT_TRUE(picker);
  picker->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), picker);
  // Down on the closed picker moves to the next status and counts as a choice by the user, so the
  // write starts without the list being opened.
  QTest::keyClick(picker, Qt::Key_Down);
  WAIT_TRUE(v->state().busy, 5000);
  EXPECT_FALSE(picker->isEnabled());
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->focusPolicy(), Qt::NoFocus)
      << QApplication::focusWidget()->objectName().toStdString();
  WAIT_TRUE(!v->state().busy, 5000);
  EXPECT_EQ(picker->currentData().toString(), "new");  // put back
  EXPECT_EQ(QApplication::focusWidget(), picker);
}

TEST_F(ReportScreenTest, ARefusedStatusPutsThePickerBackAndNamesIt) {
  hub.on("PATCH", Endpoints::bug("17"), FakeResponse::json(422, FakeHub::jsonApiError("transition interdite")));
  auto v = view(report(Source::tracker, "17", "new"));
  auto* picker = byName<QComboBox>(v.get(), "Statut");
  ASSERT_TRUE(picker);
  const int resolved = picker->findData("resolved");
  ASSERT_GE(resolved, 0);
  picker->setCurrentIndex(resolved);
  // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
  // test moves the picker and then emits the signal itself.
  emit picker->activated(resolved);
  WAIT_TRUE(v->state().message.has_value(), 5000);
  EXPECT_EQ(v->state().message->text,
            "Tessaret a refusé : transition interdite. Statut remis à « " + Report::statusLabel("new") + " ».");
  expectStatusLine(v.get(), "exclamationmark.triangle", v->state().message->text, &Look::orange);
  EXPECT_EQ(v->state().report.status, "new");
  EXPECT_EQ(picker->currentData().toString(), "new");
  // The detail of the bug is read from the same address, so the requests are filtered by method
  // before they are counted.
  QList<RecordedRequest> sent;
  for (const auto& r : hub.requestsTo(Endpoints::bug("17")))
    if (r.method == "PATCH") sent << r;
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].method, "PATCH");
  EXPECT_FALSE(v->state().busy);
  EXPECT_TRUE(picker->isEnabled());
}

TEST_F(ReportScreenTest, AnAcceptedChangeIsSavedWithAFreshKeyAndTellsThePresenter) {
  // The same answer serves every PATCH. Of the three saves below two reach the hub: the third asks
  // for the status the report already has, so it sends nothing and does not tell the presenter
  // either.
  hub.on("PATCH", Endpoints::bug("17"), FakeResponse::json(200, "{}"));
  int changes = 0;
  auto v = view(report(Source::tracker, "17", "new"), [&changes]() -> QCoro::Task<void> {
    ++changes;
    co_return;
  });
  await(v->saveState(QString("resolved"), std::nullopt));
  await(v->saveState(std::nullopt, QString("medium")));  // no gravity yet: medium is a change
  await(v->saveState(QString("resolved"), std::nullopt));  // already so: nothing
  QList<RecordedRequest> sent;
  for (const auto& r : hub.requestsTo(Endpoints::bug("17")))
    if (r.method == "PATCH") sent << r;
  ASSERT_EQ(sent.size(), 2);
  // Two different changes under one key could be taken for a repeat of the same request, so each
  // save must carry its own.
  EXPECT_NE(sent[0].header("Idempotency-Key"), sent[1].header("Idempotency-Key"));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(v->state().report.status, "resolved");
  EXPECT_EQ(v->state().report.gravity, QString("medium"));
  EXPECT_EQ(*v->state().message, (Message{"Enregistré dans Tessaret.", true}));
}

TEST_F(ReportScreenTest, FixedOnAForumIdeaWithoutVersionSendsNothing) {
  auto v = view(report(Source::community, "5", "new", "idee"));
  // Loading the screen may already have asked the forum something, so the test compares with this
  // count instead of expecting zero.
  const int forumBefore = hub.forum.count();
  auto* picker = byName<QComboBox>(v.get(), "Statut");
  const int fixed = picker->findData("fixed");
  ASSERT_GE(fixed, 0);
  // A version of blanks counts as none here too. The choice must be stopped before any request,
  // with the report's status left as it was.
  v->setVersion("   ");
  emit picker->activated(fixed);
  WAIT_TRUE(v->state().message.has_value(), 5000);
  EXPECT_EQ(v->state().message->text,
            "Indique d’abord la version qui corrige (champ « Version »), puis choisis « Corrigé ». Rien n’a été envoyé.");
  EXPECT_EQ(hub.forum.count(), forumBefore);
  EXPECT_EQ(v->state().report.status, "new");
  EXPECT_EQ(picker->currentData().toString(), "new");
  // A report from the community has a field for the version in place of the picker for gravity,
  // which belongs to the tracker's bugs.
  EXPECT_TRUE(v->findChild<QLineEdit*>("forumVersion")->isVisibleTo(v.get()));
  EXPECT_FALSE(v->findChild<QComboBox*>("gravityPicker")->isVisibleTo(v.get()));
}

TEST_F(ReportScreenTest, AttachmentsOpenFromPrivateFilesInsideTheirOwnFolder) {
  Report r = report(Source::tracker, "17", "new");
  const QString base = "https://" + TessaretAPI::base().host() + "/api/index.php/v1/interactions/bugs/17/attachments/";
  // Names and ids are hostile on purpose. "../x" must end as "x" and "a:b" as "a-b", each inside
  // the folder derived from its id. The second id is "../4" while its address ends in "4": the
  // download follows the address, the folder follows the id.
  r.attachments = {Report::Attachment{"3", "../x", QString("text/plain"), 7, QUrl(base + "3")},
                   Report::Attachment{"../4", "a:b", std::nullopt, std::nullopt, QUrl(base + "4")}};
  hub.on("GET", Endpoints::attachments(Endpoints::bug("17")) / "3", FakeResponse::text(200, "PREMIER", "text/plain"));
  hub.on("GET", Endpoints::attachments(Endpoints::bug("17")) / "4", FakeResponse::text(200, "\x01\x02zz", "application/octet-stream"));
  auto v = view(r);
  auto openButtons = [&v] {
    QList<QPushButton*> out;
    for (auto* b : v->findChildren<QPushButton*>())
      if (b->accessibleName() == "Ouvrir") out << b;
    return out;
  };
  // A rebuilt pane takes its old rows out of the view at once, before any deferred deletion.
  v->setAppearance(qim::Appearance::darkAppearance());
  v->setAppearance(qim::Appearance::light());
  QList<QPushButton*> opens = openButtons();
  // Exactly two after two rebuilds: rows left over from an earlier appearance would make it four
  // or six.
  ASSERT_EQ(opens.size(), 2);
  for (auto* b : opens) {
    ASSERT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // The clicks start two independent reads, so the test waits for both paths to be recorded before
  // it looks at the disk.
  WAIT_EQ(openedFiles.size(), 2, 5000);
  const QString first = ReportScreen::attachmentFolder(cache, "3");
  const QString second = ReportScreen::attachmentFolder(cache, "../4");
  // Plain text opens itself; an unknown type shows its folder (the two reads end in either order).
  EXPECT_EQ(QSet<QString>(openedFiles.begin(), openedFiles.end()), (QSet<QString>{first + "/x", second}));
  for (const QString& path : {first + "/x", second + "/a-b"}) {
    SCOPED_TRACE(path.toStdString());
    QFileInfo info(path);
    ASSERT_TRUE(info.exists());
    EXPECT_TRUE(info.absoluteFilePath().startsWith(cache + "/veldin-attachments/"));
    // The files come from reports and may be private, so group and others get neither read nor
    // write access, and the folder around them is closed to others as well.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup), 0);
  }
  EXPECT_FALSE(QFile::exists(cache + "/x"));
  EXPECT_EQ(v->state().message, std::nullopt);
}

TEST_F(ReportScreenTest, ALaunchOpensTheRunSaysSoReloadsTheFixAndTellsThePresenterLast) {
  const Report bug = report(Source::tracker, "17", "new");
  QStringList order;
  ReportView* shown = nullptr;
  auto v = view(bug, [&]() -> QCoro::Task<void> {
    // Records which run the screen shows at the moment the presenter is told. "changed:run-9" can
    // be the result just when the fix was loaded before the callback; told too early, it would
    // record an empty id.
    order << "changed:" + shown->state().fix.value_or(RunSummary{}).run.runID;
    co_return;
  });
  // Set after the load, in time for the callback, which first runs on the launch below.
  shown = v.get();
  EXPECT_FALSE(v->state().fix);
  // Registered after the view has loaded, so the screen starts without a fix and has to find the
  // run through the launch.
  tagTask(orvo.orvo, bug.ref, "run-9");
  orvo.orvo.on("GET", "/api/v1/runs/run-9/summary", summary("run-9", "success"));
  // Emptied so that the first entry is the launch's own: it waits 400 ms before it looks for the
  // new run.
  orvo.waits->clear();
  await(v->launched("fix-bug-17", "run-9", QString("1 image envoyée.")));
  EXPECT_EQ(orvo.waits->front(), 400);
  EXPECT_EQ(runs, QStringList{"run-9"});
  EXPECT_EQ(v->state().runID, RunLink{"run-9"});
  EXPECT_EQ(*v->state().message, (Message{"« fix-bug-17 » lancée : pris en charge. 1 image envoyée.", true}));
  EXPECT_EQ(order, QStringList{"changed:run-9"});
  // Closing the run sheet looks the fix up again.
  orvo.orvo.on("GET", "/api/v1/runs/run-9/summary", summary("run-9", "failure"));
  // Stands in for the user closing the sheet. The summary was changed just before, so the new
  // status can appear only if the fix is really read again.
  closeRun();
  WAIT_EQ(v->state().fix->run.status, QString("failure"), 5000);
  EXPECT_EQ(v->state().runID, std::nullopt);
}

TEST_F(ReportScreenTest, WithoutTokenNothingIsAskedAndTheNoticeShows) {
  hub.keychain.store().clear("tessaret");
  Report idea = report(Source::community, "5", "new", "idee");
  idea.attachments = {Report::Attachment{"1", "a.png", QString("image/png"), 10, std::nullopt}};
  auto v = view(idea);
  // Both counts run from the start of the fixture, so neither the setup nor the load may have
  // asked the hub or the forum anything.
  EXPECT_EQ(hub.hub.count() + hub.forum.count(), 0);
  auto* notice = v->findChild<QLabel*>("notice");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->text().endsWith(ReportScreen::notice(idea)));
  EXPECT_FALSE(byName<QPushButton>(v.get(), "Ouvrir")->isEnabled());
  // The button to close belongs to the sheet; a view embedded in another window has none.
  EXPECT_FALSE(v->findChild<QPushButton*>("closeSheet"));
}

TEST_F(ReportScreenTest, ASignedOutDetailSignsTheSessionOut) {
  // A 401 on the detail ends the session with the message that asks to reconnect, yet the report
  // keeps the title it came with instead of being emptied.
  hub.on("GET", Endpoints::bug("17"), FakeResponse::json(401, "{}"));
  ASSERT_TRUE(session->signedIn());
  auto v = view(report(Source::tracker, "17", "new"));
  EXPECT_FALSE(session->signedIn());
  EXPECT_EQ(session->message(), TessaretAPI::reconnect());
  EXPECT_EQ(v->state().report.title, "L’export PDF coupe la dernière page");
}

TEST_F(ReportScreenTest, AsASheetItClosesWithFermer) {
  // The sheet is built without a parent, so the test owns it and the unique_ptr deletes it.
  std::unique_ptr<QDialog> sheet(ReportView::sheet(report(Source::tracker, "17", "new"), services(), nullptr));
  EXPECT_EQ(sheet->size(), QSize(720, 760));
  // The further actions open from the borderless "ellipsis.circle" symbol, no text beside it.
  auto* more = sheet->findChild<QToolButton*>("moreActions");
  ASSERT_TRUE(more);
  EXPECT_EQ(more->property("symbol").toString(), "ellipsis.circle");
  EXPECT_FALSE(more->icon().isNull());
  EXPECT_EQ(more->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_TRUE(more->autoRaise());
  EXPECT_EQ(more->accessibleName(), "Plus d’actions");
  ASSERT_TRUE(more->menu());
  auto* close = byName<QPushButton>(sheet.get(), "Fermer");
  ASSERT_TRUE(close);
  // The area around the report only scrolls: no Tab stop, where the keyboard would sit unseen.
  for (QScrollArea* area : sheet->findChildren<QScrollArea*>()) EXPECT_FALSE(area->focusPolicy() & Qt::TabFocus);
  // Shown first, so that being hidden afterwards is the work of the click. "Fermer" ends the
  // dialog as rejected, so a caller that waits for acceptance sees none.
  sheet->show();
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

TEST_F(ReportScreenTest, Snapshot) {
  Report r = report(Source::tracker, "17", "in_progress");
  r.gravity = "high";
  r.project = "Pellory";
  r.reporter = "Camille Roux";
  // Both comments are dated from this, one hour and one day later, so they stay in the past and in
  // order whenever the test runs.
  r.created = QDateTime::currentDateTimeUtc().addDays(-2);
  r.url = QUrl("https://pellory.example/export");
  r.browser = "Firefox 128 · Linux";
  r.description = "En exportant un devis de trois pages, la dernière est coupée à mi-hauteur.";
  r.steps = "1. Ouvrir un devis long\n2. Exporter en PDF\n3. Ouvrir le fichier";
  r.console = {"TypeError: page is undefined — export.js:112"};
  r.attachments = {Report::Attachment{"3", "devis.pdf", QString("application/pdf"), 184'320, std::nullopt},
                   Report::Attachment{"4", "capture.png", QString("image/png"), 52'000, std::nullopt}};
  r.comments = {Report::Comment{"Camille Roux", "Ça arrive aussi avec deux pages.", r.created->addSecs(3600), false},
                Report::Comment{"Moi", "Reproduit sur la 2.3.", r.created->addDays(1), true}};
  tagTask(orvo.orvo, r.ref, "run-7");
  orvo.orvo.on("GET", "/api/v1/runs/run-7/summary", summary("run-7", "success", "La mise en page calcule maintenant la hauteur de la dernière page."));
  auto v = view(r);
  v->setVersion("2.4");
  // The scroll area's content is drawn rather than the view, so the whole report is in the picture
  // and not just the part that would fit the window. The images are written for people to look at;
  // nothing is compared with a stored one.
  for (bool dark : {false, true})
    qim::writeSnapshot(v->findChild<QScrollArea*>()->widget(), 720, dark, snapshotPath(dark ? "Report-dark.png" : "Report.png"));
  EXPECT_TRUE(QFile::exists(snapshotPath("Report.png")));
}

// The kind, the console and the fix's state take the look's own colours, light and dark, and the
// title and the console lines the named styles.
TEST_F(ReportScreenTest, TheHeaderConsoleAndFixTakeTheLooksColoursAndStyles) {
  struct Case {
    QString status;
    QColor Look::*fix;
  };
  const QList<Case> cases = {{"running", &Look::orange}, {"failure", &Look::red}, {"success", &Look::green}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.toStdString());
    Report r = report(Source::tracker, "17", "in_progress");
    r.console = {"TypeError: page is undefined — export.js:112"};
    tagTask(orvo.orvo, r.ref, "run-7");
    orvo.orvo.on("GET", "/api/v1/runs/run-7/summary", summary("run-7", c.status));
    int polls = 0;
    *orvo.onWait = [&polls, this](int) {
      // A running fix would be polled for ever, since the waits end at once. From the third wait
      // on the summary never answers, which parks the loop while the colours are read. The counter
      // is declared before the view, so it outlives the loop that uses it.
      if (++polls == 3) orvo.orvo.on("GET", "/api/v1/runs/run-7/summary", FakeResponse::hang());
    };
    auto v = view(r);
    WAIT_TRUE(v->state().fix.has_value(), 5000);
    for (bool dark : {false, true}) {
      SCOPED_TRACE(dark ? "dark" : "light");
      qim::applyAppearance(v.get(), qim::Appearance::forDark(dark));
      // Lets the events caused by the new appearance be handled, so that the palettes read below
      // are the new ones.
      QCoreApplication::processEvents();
      const Look look = Look::forDark(dark);
      const auto colour = [&v](const char* name) {
        auto* label = v->findChild<QLabel*>(name);
        // A label that is missing gives an invalid colour, which equals none of the look's, so the
        // comparison fails instead of the test crashing on a null pointer.
        return label ? label->palette().color(QPalette::WindowText) : QColor();
      };
      EXPECT_EQ(colour("kind"), look.red);
      EXPECT_EQ(colour("fixState"), look.*c.fix);
      QLabel* console = nullptr;
      for (auto* label : v->findChildren<QLabel*>())
        if (label->text() == r.console.first()) console = label;
      ASSERT_TRUE(console);
      EXPECT_EQ(console->palette().color(QPalette::WindowText), look.red);
      EXPECT_EQ(console->font().pointSizeF(), monoFont(TextStyle::caption).pointSizeF());
      EXPECT_EQ(v->findChild<QLabel*>("title")->font().pointSizeF(), styleFont(TextStyle::title2).pointSizeF());
    }
  }
}

TEST_F(ReportScreenTest, SnapshotsOfTheFixRunStates) {
  struct Case {
    const char* name;
    QString status;
    QString summary;
    // Whether "markResolved" is expected to show: the bug is in progress in every row, so it
    // depends on the run alone and just the successful one offers it.
    bool resolve;
  };
  const QList<Case> cases = {
      {"running", "running", "Je relis la mise en page de l’export.", false},
      {"failure", "failure", "Les tests de l’export échouent encore : la hauteur de page reste fausse.", false},
      {"success", "success", "La mise en page calcule maintenant la hauteur de la dernière page.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report r = report(Source::tracker, "17", "in_progress");
    r.gravity = "high";
    r.project = "Pellory";
    r.description = "En exportant un devis de trois pages, la dernière est coupée à mi-hauteur.";
    tagTask(orvo.orvo, r.ref, "run-7");
    orvo.orvo.on("GET", "/api/v1/runs/run-7/summary", summary("run-7", c.status, c.summary));
    // The run stays as it is: the follow loop's waits end at once, so it stops after a few.
    int polls = 0;
    *orvo.onWait = [&polls, this](int) {
      if (++polls == 3) orvo.orvo.on("GET", "/api/v1/runs/run-7/summary", FakeResponse::hang());
    };
    auto v = view(r);
    WAIT_TRUE(v->state().fix.has_value(), 5000);
    EXPECT_EQ(v->state().fix->run.status, c.status);
    auto* state = v->findChild<QLabel*>("fixState");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->text(), ReportScreen::fixLabel(c.status));
    EXPECT_EQ(v->findChild<QPushButton*>("markResolved")->isVisibleTo(v.get()), c.resolve);
    // Fills in the version so that the picture shows the button ready to be pressed; the other two
    // states do not have it.
    if (c.resolve) v->setVersion("2.4");
    const QString name = QStringLiteral("Report-fix-") + c.name;
    for (bool dark : {false, true})
      qim::writeSnapshot(v->findChild<QScrollArea*>()->widget(), 720, dark,
                         snapshotPath(name + (dark ? "-dark.png" : ".png")));
  }
}
