// The approvals screen off-screen: the rows and their buttons, Ctrl+Return and Delete on the
// list, the refusal confirmation, the resolve sheet, and the pictures for a person to look at.
#include "app/dashboard/TodayView.h"

#include "TodayFixture.h"
#include "app/Framed.h"
#include "app/Snapshots.h"
#include "app/TabKey.h"
#include "app/widgets/Placeholder.h"
#include "kit/Snapshot.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimeZone>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// Only widgets visible within root count, so a hidden one with the same name is passed over. Gives
// null when nothing matches, which callers check or rely on not happening.
template <typename T = QWidget>
T* byName(QWidget* root, const QString& accessible) {
  for (T* w : root->findChildren<T*>())
    if (w->accessibleName() == accessible && w->isVisibleTo(root)) return w;
  return nullptr;
}

// The button of one row, found by the row's title and the button's name.
QPushButton* rowButton(QWidget* root, const QString& title, const QString& button) {
  // Titles can be shared and not every row has every button, so the search goes on to the next row
  // with that title when the first lacks the button.
  for (QWidget* row : root->findChildren<QWidget*>(QStringLiteral("today.row")))
    if (row->accessibleName() == title)
      for (QPushButton* b : row->findChildren<QPushButton*>())
        if (b->accessibleName() == button) return b;
  return nullptr;
}

// The fixture with a view on its model. The view is shown before the loop starts, so a test can
// see the screen as it is before any connection.
struct Screen : Fixture {
  std::unique_ptr<TodayView> view;
  QStringList openedRuns;

  explicit Screen(QJsonArray approvals = {}, QJsonArray escalations = {}, bool keepRuns = false)
      : Fixture(std::move(approvals), std::move(escalations), keepRuns) {
    TodayView::Services s;
    s.openRun = [this](const QString& id) { openedRuns << id; };
    s.openLink = [](const QUrl&) {};
    view = std::make_unique<TodayView>(*today, s);
    view->resize(640, 560);
    view->show();
  }
  // Destroyed here and not with the members, since openedRuns would go first and the view's
  // openRun callback writes to it. The model the view refers to lives in the base and outlasts it.
  ~Screen() { view.reset(); }
  QListView* list() { return view->findChild<QListView*>(QStringLiteral("today.list")); }
  // The selection is set in the model, as the view follows it, and the list takes the focus for
  // the keys that come next.
  void select(const QString& id) {
    today->setSelected(id);
    list()->setFocus();
  }
  // Sent straight to the list, so no active window is needed, and built by hand to carry the
  // auto-repeat flag that tells a held key from a fresh press. Only the press is sent.
  void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), repeat);
    QCoreApplication::sendEvent(list(), &press);
  }
  // The resolve sheet of an escalation, opened by Ctrl+Return on its row of the live list.
  ResolveSheet* openSheet(const QString& id) {
    // Going live comes first: the item must be listed before it can be selected and opened. The
    // result is null if no sheet opened, so callers assert it.
    goLive();
    select(id);
    key(Qt::Key_Return, Qt::ControlModifier);
    return view->sheet();
  }
  // Decisions are the only POST requests here, while the loop's own reads are GET, so this counts
  // what was decided.
  int posts() const {
    int n = 0;
    for (const auto& r : orvo.requests()) n += r.method == "POST";
    return n;
  }
};

// Before the loop starts the screen says it is connecting and the status has no tooltip, as no
// revision is known. Afterwards the empty list is good news and the tooltip gives revision 3, the
// one goLive() serves.
TEST(TodayView, WithNothingListedThePlaceholderSaysWhy) {
  Screen s;
  auto* empty = s.view->findChild<Placeholder*>(QStringLiteral("today.empty"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->accessibleName(), QString::fromUtf8("Connexion à Orvo…"));
  EXPECT_EQ(empty->property("icon").toString(), QStringLiteral("bolt.horizontal.circle"));
  EXPECT_TRUE(s.view->findChild<QWidget*>(QStringLiteral("today.status"))->toolTip().isEmpty());
  s.goLive();
  QCoreApplication::processEvents();
  // Looked up again instead of reusing the first pointer, which may not outlive the change of
  // state.
  empty = s.view->findChild<Placeholder*>(QStringLiteral("today.empty"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->accessibleName(), QString::fromUtf8("Rien ne t’attend"));
  EXPECT_EQ(empty->property("icon").toString(), QStringLiteral("checkmark.circle"));
  EXPECT_FALSE(s.view->findChild<QLabel*>(QStringLiteral("today.hint"))->isVisibleTo(s.view.get()));
  EXPECT_EQ(s.view->findChild<QWidget*>(QStringLiteral("today.status"))->toolTip(), QStringLiteral("Révision Orvo 3"));
}

// The press takes a1 and the first repeat a2; the second repeat finds nothing selected. Two POST
// requests are therefore the exact number, and a third would mean a held key had decided something
// twice.
TEST(TodayView, ReturnAloneIsInertAndAHeldCtrlReturnApprovesEachNewlySelectedItemOnce) {
  Screen s({approval("a1", "Un"), approval("a2", "Deux")});
  s.goLive();
  s.select(QStringLiteral("a:a1"));
  s.key(Qt::Key_Return);
  // An unwanted request would need a moment to arrive, so the test waits before it counts none.
  QTest::qWait(50);
  EXPECT_EQ(s.posts(), 0);
  EXPECT_EQ(s.today->items().size(), 2);
  // Held: the press approves the selected item and the selection moves on at once; each repeat
  // approves the item now selected, once, and a repeat with nothing left does nothing.
  s.key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(s.today->selected(), std::optional<QString>(QStringLiteral("a:a2")));
  s.key(Qt::Key_Return, Qt::ControlModifier, true);
  s.key(Qt::Key_Return, Qt::ControlModifier, true);
  ASSERT_TRUE(spinUntil([&] { return s.today->items().isEmpty() && s.posts() == 2; }));
  QTest::qWait(50);
  EXPECT_EQ(s.posts(), 2);
  EXPECT_EQ(s.orvo.last().path, QStringLiteral("/api/v1/approvals/a2/approve"));
  ASSERT_TRUE(spinUntil([&] { return s.today->notice().has_value(); }));
  auto* notice = s.view->findChild<QLabel*>(QStringLiteral("today.notice.text"));
  // The notice quotes a title that comes from the server, so it must not be read as markup.
  EXPECT_EQ(notice->textFormat(), Qt::PlainText);
}

// Walks the screen by keyboard alone: Tab to the list, Down through the rows, then refuse, approve
// and resolve. The frame has to show where a key will act: around the list while no row is chosen,
// around the chosen row after that, never both.
TEST(TodayView, TabReachesTheListWhoseRowUnderTheKeyboardIsFramedAndTakesEachAction) {
  Screen s({approval("a1", "Un"), approval("a2", "Deux")}, {escalation("e1", "Quelle base ?")});
  s.goLive();
  ASSERT_TRUE(spinUntil([&] { return s.today->items().size() == 3; }));
  // Without an active window there is no focus widget, and the Tab below would lead nowhere.
  QApplication::setActiveWindow(s.view.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(s.view.get()));
  QListView* list = s.list();
  // A row's frame along its lower edge, where the list's own frame (on the list's edges) is not.
  auto rowFrame = [&](int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    // A strip 4 pixels high ending on the row's last line, set in by 8 pixels at each side to stay
    // clear of the frame on the list's edges.
    return framed(list->viewport(), QRect(r.left() + 8, r.bottom() - 3, r.width() - 16, 4));
  };
  // The row buttons are no stops: the list is. Arriving there chooses no row, and Ctrl+Return
  // then decides nothing; Down chooses the first.
  for (QPushButton* b : list->findChildren<QPushButton*>()) EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  QTest::keyClick(s.view.get(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), list);
  EXPECT_FALSE(s.today->selected());
  EXPECT_EQ(rowFrame(0), 0);
  // Meanwhile the frame goes around the list, below the rows too.
  const QRect below = QRect(list->viewport()->rect()).adjusted(0, list->visualRect(list->model()->index(2, 0)).bottom() + 1, 0, 0);
  ASSERT_FALSE(below.isEmpty());
  EXPECT_GT(framed(list->viewport(), below), 0);
  // The focus is on the list but no row is chosen, so the decision key must have no effect.
  QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(s.posts(), 0);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(s.today->selected(), s.today->items().at(0).id);
  EXPECT_GT(rowFrame(0), 0);
  EXPECT_EQ(rowFrame(1), 0);
  // Once a row carries the frame, the list gives up its own.
  EXPECT_EQ(framed(list->viewport(), below), 0);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(s.today->selected(), s.today->items().at(1).id);
  EXPECT_EQ(rowFrame(0), 0);
  EXPECT_GT(rowFrame(1), 0);

  // Refuser: Delete asks first; Approuver: Ctrl+Return.
  const AttentionItem second = s.today->items().at(1);
  ASSERT_EQ(second.kind, AttentionItem::Kind::approval);
  QTest::keyClick(list, Qt::Key_Delete);
  auto* refusal = s.view->findChild<QMessageBox*>(QStringLiteral("today.refusal"));
  ASSERT_TRUE(refusal);
  // Escape counts as declining: the box closes, nothing is sent, and the same row stays selected
  // for the approval that follows.
  QTest::keyClick(refusal, Qt::Key_Escape);
  EXPECT_EQ(s.posts(), 0);
  QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return s.posts() == 1; }));
  EXPECT_EQ(s.orvo.last().path, "/api/v1/approvals/" + second.sourceID() + "/approve");

  // Résoudre… on the escalation: Ctrl+Return opens the sheet.
  QTest::keyClick(list, Qt::Key_End);
  ASSERT_TRUE(s.today->selected());
  ASSERT_EQ(s.today->item(*s.today->selected())->kind, AttentionItem::Kind::escalation);
  QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
  auto* sheet = s.view->findChild<ResolveSheet*>(QStringLiteral("resolve"));
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  // Closes the sheet without resolving, so it is not left open when the view is destroyed.
  sheet->reject();
}

// The size is checked straight after the click, before the request is awaited: the row does not
// wait for the server's answer.
TEST(TodayView, TheApproveButtonSendsTheApprovalAndTheRowLeavesAtOnce) {
  Screen s({approval("a1", "Un"), approval("a2", "Deux")});
  s.goLive();
  QPushButton* approve = rowButton(s.view.get(), QStringLiteral("Deux"), QStringLiteral("Approuver"));
  ASSERT_TRUE(approve);
  approve->click();
  EXPECT_EQ(s.today->items().size(), 1);
  ASSERT_TRUE(spinUntil([&] { return s.posts() == 1; }));
  EXPECT_EQ(s.orvo.last().path, QStringLiteral("/api/v1/approvals/a2/approve"));
  ASSERT_TRUE(spinUntil([&] { return s.today->notice().has_value(); }));
  EXPECT_EQ(s.today->notice()->text, QString::fromUtf8("Approuvé : « Deux »."));
}

// The row itself is gone from the model at once, so what fades is a picture of it laid over the
// list. The notice grows in height and opacity as it enters, and stays visible while it leaves,
// even though the model has already dropped it.
TEST(TodayView, ALeavingRowFadesOutAndTheNoticeComesAndGoesFromTheLowerEdge) {
  Screen s({approval("a1", "Un"), approval("a2", "Deux")});
  s.goLive();
  auto* box = s.view->findChild<QWidget*>(QStringLiteral("today.notice"));
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isVisibleTo(s.view.get()));
  rowButton(s.view.get(), QStringLiteral("Deux"), QStringLiteral("Approuver"))->click();
  // The row's picture stays where the row stood and fades out.
  QLabel* ghost = nullptr;
  // The assignment is meant: the spin ends when the lookup gives a label, and the pointer is kept
  // for the checks.
  ASSERT_TRUE(spinUntil([&] { return ghost = s.list()->viewport()->findChild<QLabel*>(QStringLiteral("today.leaving")); }));
  auto* fade = ghost->findChild<QPropertyAnimation*>();
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
  EXPECT_EQ(fade->endValue().toDouble(), 0.0);

  ASSERT_TRUE(spinUntil([&] { return s.today->notice().has_value(); }));
  EXPECT_TRUE(box->isVisibleTo(s.view.get()));
  auto* enter = box->findChild<QVariantAnimation*>(QStringLiteral("today.notice.enter"));
  ASSERT_TRUE(enter);
  EXPECT_EQ(enter->state(), QAbstractAnimation::Running);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(box->graphicsEffect());
  ASSERT_TRUE(effect);
  // Both checks catch the entry near its start, while the box is still partly transparent and
  // lower than its natural height.
  EXPECT_LT(effect->opacity(), 1.0);
  EXPECT_LT(box->maximumHeight(), box->sizeHint().height());
  // Jumps to the end of the motion instead of waiting for it in real time.
  enter->setCurrentTime(enter->duration());
  // The height limit must be lifted at the end, or a longer notice shown later would be cut at the
  // old height.
  EXPECT_EQ(box->maximumHeight(), QWIDGETSIZE_MAX);

  // The notice's five seconds end: it leaves the same way, then hides.
  for (const auto& w : s.sleeper.pending())
    if (!w.wake && w.ms == std::chrono::seconds(5)) w.done->wake();
  ASSERT_TRUE(spinUntil([&] { return !s.today->notice().has_value(); }));
  auto* leave = box->findChild<QVariantAnimation*>(QStringLiteral("today.notice.leave"));
  ASSERT_TRUE(leave);
  // The model has no notice any more, but the box has to stay until its exit is over.
  EXPECT_TRUE(box->isVisibleTo(s.view.get()));
  leave->setCurrentTime(leave->duration());
  EXPECT_FALSE(box->isVisibleTo(s.view.get()));
}

// Delete on an escalation opens nothing, since only an approval can be refused. Backspace acts
// like Delete. Neither key nor the button sends anything by itself: the request leaves after the
// confirmation.
TEST(TodayView, DeleteAsksFirstAndOnlyRefusesAfterConfirmation) {
  Screen s({approval("a1", "Un")}, {escalation("e1", "Choisir")});
  s.goLive();
  s.select(QStringLiteral("e:e1"));
  s.key(Qt::Key_Delete);
  EXPECT_FALSE(s.view->refusal());
  s.select(QStringLiteral("a:a1"));
  s.key(Qt::Key_Backspace);
  ASSERT_TRUE(s.view->refusal());
  EXPECT_EQ(s.view->refusal()->text(), QString::fromUtf8("Refuser « Un » ?"));
  EXPECT_EQ(s.view->refusal()->informativeText(), QString::fromUtf8("Le travail lié s’arrête."));
  s.view->refusal()->findChild<QPushButton*>(QStringLiteral("today.refusal.cancel"))->click();
  // The box may close with a delay, so its disappearance is awaited before the counts are read.
  ASSERT_TRUE(spinUntil([&] { return !s.view->refusal(); }));
  EXPECT_EQ(s.posts(), 0);
  // Cancelling leaves both items listed.
  EXPECT_EQ(s.today->items().size(), 2);

  rowButton(s.view.get(), QStringLiteral("Un"), QStringLiteral("Refuser"))->click();
  ASSERT_TRUE(s.view->refusal());
  s.view->refusal()->findChild<QPushButton*>(QStringLiteral("today.refusal.refuse"))->click();
  EXPECT_EQ(s.today->items().size(), 1);  // at once
  ASSERT_TRUE(spinUntil([&] { return s.posts() == 1; }));
  EXPECT_EQ(s.orvo.last().path, QStringLiteral("/api/v1/approvals/a1/reject"));
}

// Covers the sheet from opening to closing: it blocks only its own window, shows the document,
// takes the notes and closes once the decision is sent.
TEST(TodayView, AnEscalationIsResolvedInTheSheetWithTheNotesAsTyped) {
  Screen s({}, {escalation("e1", "Choisir")});
  ResolveSheet* sheet = s.openSheet(QStringLiteral("e:e1"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet->width(), 520);
  ASSERT_TRUE(sheet->hasDocument());
  EXPECT_TRUE(sheet->documentText().contains(QStringLiteral("Que faire ?")));
  auto* done = byName<QPushButton>(sheet, QStringLiteral("Marquer comme résolue"));
  auto* notes = byName<QPlainTextEdit>(sheet, QString::fromUtf8("Ce que tu as décidé"));
  ASSERT_TRUE(done && notes);
  // The keyboard starts in the notes, past the document: what is typed is what is decided.
  QApplication::setActiveWindow(sheet);
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  EXPECT_EQ(QApplication::focusWidget(), notes);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Vu"));
  EXPECT_EQ(sheet->notes(), QStringLiteral("Vu"));
  // Blank notes do not count as a decision, so spaces, a line break and a tab leave the button
  // disabled.
  notes->setPlainText(QStringLiteral("  \n\t "));
  EXPECT_FALSE(done->isEnabled());
  // Blanks are ignored only when judging whether there is text; the request below carries the
  // spaces and the line break untouched.
  notes->setPlainText(QStringLiteral("  On garde la v2.\n"));
  EXPECT_TRUE(done->isEnabled());
  done->click();
  ASSERT_TRUE(spinUntil([&] { return s.posts() == 1; }));
  EXPECT_EQ(s.orvo.last().path, QStringLiteral("/api/v1/escalations/e1/resolve"));
  EXPECT_EQ(QJsonDocument::fromJson(s.orvo.last().body).object()["notes"].toString(), QStringLiteral("  On garde la v2.\n"));
  // The sheet does not have to be gone at once, only soon after the request.
  EXPECT_TRUE(spinUntil([&] { return !s.view->sheet(); }));
}

// A plain text editor takes Tab as a character by default, which would trap the keyboard in the
// notes and alter them.
TEST(TodayView, TabLeavesTheSheetsNotesForItsButtonsAndWritesNothing) {
  Screen s({}, {escalation("e1", "Choisir")});
  ResolveSheet* sheet = s.openSheet(QStringLiteral("e:e1"));
  ASSERT_TRUE(sheet);
  auto* notes = byName<QPlainTextEdit>(sheet, QString::fromUtf8("Ce que tu as décidé"));
  ASSERT_TRUE(notes);
  // Text is put in first so that a tab written by mistake would show as a difference.
  notes->setPlainText(QStringLiteral("On garde la v2."));
  const TabMoves moves = tabFrom(notes);
  EXPECT_FALSE(moves.wrote);
  EXPECT_EQ(sheet->notes(), QStringLiteral("On garde la v2."));
  EXPECT_EQ(moves.forward, byName<QPushButton>(sheet, QStringLiteral("Annuler")));
  // Shift+Tab has to leave the notes as well, whichever widget it reaches.
  EXPECT_TRUE(moves.back && moves.back != notes);
}

// The notes show the focus frame when the keyboard reaches them, as the document above them
// does: their own border would otherwise leave only the caret to say where typing goes.
TEST(TodayView, TheSheetsFieldsShowTheFocusFrameWhenTheKeyboardReachesThem) {
  Screen s({}, {escalation("e1", "Choisir")});
  ResolveSheet* sheet = s.openSheet(QStringLiteral("e:e1"));
  ASSERT_TRUE(sheet);
  QApplication::setActiveWindow(sheet);
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
  auto* notes = byName<QPlainTextEdit>(sheet, QString::fromUtf8("Ce que tu as décidé"));
  auto* document = byName<QTextBrowser>(sheet, QStringLiteral("Document"));
  auto* cancel = byName<QPushButton>(sheet, QStringLiteral("Annuler"));
  ASSERT_TRUE(notes && document && cancel);
  // The focus is given as if by Tab, since the frame is tied to the keyboard, and Annuler is the
  // stop just after the notes.
  cancel->setFocus(Qt::TabFocusReason);
  // Going backwards from Annuler, the first Shift+Tab reaches the notes and the second the
  // document. At each step the other field must be without a frame.
  const struct {
    const char* what;
    QWidget* to;
    QWidget* left;
  } steps[] = {{"notes", notes, document}, {"document", document, notes}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), step.to);
    EXPECT_GT(framed(step.to), 0);
    EXPECT_EQ(framed(step.left), 0);
  }
}

// The sheet is opened on an item that a later read drops. Confirming then has nothing to resolve,
// so the sheet must stay open with the typed text and say there is a problem, or the notes would
// be lost.
TEST(TodayView, TheSheetKeepsTheNotesWhenTheEscalationIsNoLongerListed) {
  Screen s({}, {escalation("e1", "Choisir")});
  // This stream ends after one event, unlike goLive()'s, so the loop goes into a wait and the test
  // chooses when the next pass starts.
  s.orvo.enqueue("GET", kUpdates, FakeResponse::stream(200, {{0, FakeOrvo::event(3)}}));
  s.start();
  ASSERT_TRUE(spinUntil([&] { return s.today->items().size() == 1 && s.waitingInLoop(); }));
  rowButton(s.view.get(), QStringLiteral("Choisir"), QString::fromUtf8("Résoudre…"))->click();
  ResolveSheet* sheet = s.view->sheet();
  ASSERT_TRUE(sheet);
  byName<QPlainTextEdit>(sheet, QString::fromUtf8("Ce que tu as décidé"))->setPlainText(QStringLiteral("Fait."));
  // Another window resolved it meanwhile: the next re-read drops it.
  s.orvo.on("GET", "/api/v1/escalations", FakeResponse::json(200, R"({"escalations":[]})"));
  s.orvo.on("GET", kUpdates, FakeResponse::stream(200, {{0, FakeOrvo::event(8)}}, true));
  // Starts the second pass, which meets revision 8 and reads the now empty list of escalations.
  s.endLoopWait();
  ASSERT_TRUE(spinUntil([&] { return s.today->items().isEmpty(); }));
  byName<QPushButton>(sheet, QStringLiteral("Marquer comme résolue"))->click();
  // The same sheet, not a new one with empty notes.
  EXPECT_EQ(s.view->sheet(), sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->notes(), QStringLiteral("Fait."));
  EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("resolve.problem"))->isVisibleTo(sheet));
  EXPECT_EQ(s.posts(), 0);
}

// The sample's runs are kept here, since a failed run becomes an item of its own. Both its button
// and Ctrl+Return hand the run's id to openRun.
TEST(TodayView, AFailedRunOpensTheRunAndRowsShowWhatTheyHave) {
  Screen s({approval("a1", "<b>Un</b>")}, {}, true);
  s.goLive();
  std::optional<AttentionItem> run;
  for (const AttentionItem& i : s.today->items())
    if (i.kind == AttentionItem::Kind::failedRun) run = i;
  ASSERT_TRUE(run);
  rowButton(s.view.get(), run->title, QStringLiteral("Voir le run"))->click();
  // The callback gets the run's own id, not the item's id used for the selection.
  EXPECT_EQ(s.openedRuns, QStringList{run->sourceID()});
  s.select(run->id);
  s.key(Qt::Key_Return, Qt::ControlModifier);
  // The first entry came from the button and the second from the key, which does whatever the
  // row's main button does.
  EXPECT_EQ(s.openedRuns.size(), 2);
  // Text from Orvo is plain text, and so is the kind's label.
  QLabel* title = nullptr;
  for (QLabel* l : s.view->findChildren<QLabel*>(QStringLiteral("today.row.title")))
    if (l->text() == QStringLiteral("<b>Un</b>")) title = l;
  ASSERT_TRUE(title);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
}

// Puts the screen in a state that shows much at once: a selected approval, a notice, an escalation
// and the sample's runs.
TEST(TodayView, SnapshotsOfTheScreenAndTheSheet) {
  Screen s({approval("a1", "Publier Veldin 2.4 sur le canal bêta"), approval("a2", "Supprimer la branche old-sync")},
           {escalation("e1", "Quelle base pour les exports ?")}, true);
  s.goLive();
  ASSERT_TRUE(spinUntil([&] { return s.today->items().size() >= 3; }));
  s.select(QStringLiteral("a:a1"));
  // Connecting the task lets it run on without being awaited; the item at index 1 is approved
  // while the first stays selected.
  QCoro::connect(s.today->perform(Today::Action::approve(), s.today->items().at(1)), s.today.get(), [] {});
  ASSERT_TRUE(spinUntil([&] { return s.today->notice().has_value(); }));
  // The picture shows where the motions end: the notice in, the leaving row gone.
  for (QAbstractAnimation* a : s.view->findChildren<QAbstractAnimation*>()) a->setCurrentTime(a->totalDuration());
  // Widgets released with deleteLater can outlive the jump to the end of the motions, so the
  // pending deletions are carried out before the picture is taken.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  qim::writeSnapshot(s.view.get(), 640, false, snapshotPath(QStringLiteral("Approvals.png")));
  qim::writeSnapshot(s.view.get(), 640, true, snapshotPath(QStringLiteral("Approvals-dark.png")));
  AttentionItem esc;
  for (const AttentionItem& i : s.today->items())
    if (i.kind == AttentionItem::Kind::escalation) esc = i;
  // The body is replaced by one with a heading, bold, italics, a link and code, so the picture
  // shows how each is rendered.
  esc.body = QStringLiteral("# Quelle base pour les exports ?\n\nL’agent hésite entre **SQLite** et des fichiers "
                            "*JSON* par projet.\nVoir [la note](https://example.org/note) et `exports/`.");
  // The sheet is built apart from the view, with callbacks that do nothing but report success, as
  // no decision is made here.
  ResolveSheet sheet(esc, [](const QString&) { return true; }, [](const QUrl&) {});
  qim::writeSnapshot(&sheet, 520, false, snapshotPath(QStringLiteral("ResolveSheet.png")));
  // The pictures are not compared with a reference; the test checks that they were written.
  EXPECT_TRUE(QFile::exists(snapshotPath(QStringLiteral("Approvals.png"))));
  EXPECT_TRUE(QFile::exists(snapshotPath(QStringLiteral("ResolveSheet.png"))));
}

}  // namespace
