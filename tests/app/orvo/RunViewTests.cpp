// The run sheet: its rows and formats as plain functions, the following loop against the fake
// Orvo with a virtual sleeper, relaunching, and the sheet driven off-screen.
#include "app/orvo/RunView.h"

#include "app/Framed.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Look.h"
#include "kit/Snapshot.h"
#include "support/FakeOrvo.h"
#include "OrvoTestSupport.h"
#include "support/QtWarnings.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// Checks the run sheet from its formatting functions up to the shown window. runJson() goes inside
// summaryJson(), and script() sets a summary and a page of log lines as the two replies RunView
// fetches for a run. The loop tests await follow() and change the replies from the harness's
// onWait hook, which runs between two passes; the window tests call show() and spin until the
// state is filled. Waits return at once, so a run left "running" is asked for again and again
// until the sheet closes or the status changes.
const QString nbsp = QString(QChar(0x00A0));

// The task is "nightly" for each run, which is why the relaunch tests script the path of that
// task. The empty error stands for a run that gives none.
QJsonObject runJson(const QString& id, const QString& status) {
  return QJsonObject{{"run_id", id}, {"task_id", "nightly"}, {"status", status},
                     {"started_at", "2026-03-05T14:05:09Z"}, {"error", ""}};
}

// The branch is a parameter so that a test can make two summaries differ while the status stays
// the same. The provider is one for which the sheet offers a relaunch with Claude.
QJsonObject summaryJson(const QString& id, const QString& status, const QString& branch = "b") {
  return QJsonObject{{"run", runJson(id, status)}, {"provider", "opencode"}, {"branch", branch}};
}

QJsonObject logsJson(int n) {
  QJsonArray lines;
  for (int i = 0; i < n; ++i)
    lines.append(QJsonObject{{"id", i}, {"ts", "2026-03-05T14:05:09Z"},
                             {"level", i == 0 ? "error" : "info"}, {"message", QString("ligne %1").arg(i)}});
  return QJsonObject{{"logs", lines}, {"has_more", false}};
}

// Calling it again for the same run replaces both replies, which is how a test changes a run while
// it is being followed.
void script(FakeOrvo& orvo, const QString& id, const QJsonObject& summary, int lines = 2) {
  orvo.on("GET", "/api/v1/runs/" + id + "/summary", FakeResponse::json(200, jsonBytes(summary)));
  orvo.on("GET", "/api/v1/runs/" + id + "/logs/page", FakeResponse::json(200, jsonBytes(logsJson(lines))));
}

// Decoded from bytes like a real answer, so a key that is left out is absent from the summary in
// the same way.
RunSummary summaryOf(QJsonObject o) { return RunSummary::decode(JsonValue::parse(jsonBytes(o))); }

TEST(RunSheet, FormatsAndLabels) {
  // Small amounts keep four decimals, since with two 0.0042 would read as 0,00; 0.00456 is rounded
  // to 0,0046, and 1.5 gets the usual two.
  EXPECT_EQ(RunSheet::cost(0.0042), "0,0042" + nbsp + "$US");
  EXPECT_EQ(RunSheet::cost(0.00456), "0,0046" + nbsp + "$US");
  EXPECT_EQ(RunSheet::cost(1.5), "1,50" + nbsp + "$US");
  // Below a thousand the number stands as it is. Above, a small figure keeps one decimal and a
  // larger one drops it: 1500 gives 1,5 k and 12345 gives 12 k.
  const struct { qint64 n; const char* text; } tokens[] = {
      {999, "999"}, {1500, "1,5\u00A0k"}, {12345, "12\u00A0k"}, {1234567, "1,2\u00A0M"}};
  for (const auto& t : tokens) EXPECT_EQ(RunSheet::tokens(t.n), QString::fromUtf8(t.text)) << t.n;
  EXPECT_EQ(RunSheet::trigger(QString("cron")), "Planification");
  EXPECT_EQ(RunSheet::trigger(QString("api")), QString::fromUtf8("À la main"));
  // Matched by its prefix, as what follows the colon varies. An unknown trigger is shown as it
  // came, while an empty or absent one gives no text at all.
  EXPECT_EQ(RunSheet::trigger(QString("supervisor:x")), "Relecture automatique");
  EXPECT_EQ(RunSheet::trigger(QString("webhook")), "webhook");
  EXPECT_EQ(RunSheet::trigger(QString("")), std::nullopt);
  EXPECT_EQ(RunSheet::trigger(std::nullopt), std::nullopt);
  EXPECT_EQ(RunSheet::header("abc"), "Run abc");
  // The id is cut to its first eight characters, "run-1234" here; a shorter one stays whole.
  EXPECT_EQ(RunSheet::header("run-12345678-x"), "Run run-1234");
  EXPECT_EQ(RunSheet::logTitle(0), "Journal");
  EXPECT_EQ(RunSheet::logTitle(37), QString::fromUtf8("Journal (37 dernières lignes)"));
  EXPECT_EQ(RunSheet::tone("failure"), RunSheet::Tone::failure);
  // A timeout has the same tone as a failure, and a run that has not started yet counts as going.
  EXPECT_EQ(RunSheet::tone("timeout"), RunSheet::Tone::failure);
  EXPECT_EQ(RunSheet::tone("pending"), RunSheet::Tone::going);
  EXPECT_EQ(RunSheet::tone("success"), RunSheet::Tone::done);
}

TEST(RunSheet, RowsLeaveOutWhatIsAbsent) {
  QJsonObject run = runJson("r1", "pending");
  // Gives no row while the run is pending; the same 3 gets its row below, once the status is a
  // failure.
  run.insert("exit_code", 3);
  // Zero is treated as absent, for the duration as for the cost and the tokens.
  run.insert("duration_ms", 0);
  run.insert("triggered_by", "");
  QJsonObject s{{"run", run}, {"usage", QJsonObject{{"cost_usd", 0.0}, {"total_tokens", 0}}}};
  QStringList labels;
  for (const auto& row : RunSheet::rows(summaryOf(s), QTimeZone::utc())) labels << row.label;
  // Compares the whole list, so the order of the rows is fixed along with their presence.
  EXPECT_EQ(labels, (QStringList{QString::fromUtf8("État"), QString::fromUtf8("Tâche"), QString::fromUtf8("Début")}));

  run.insert("status", "failure");
  run.insert("duration_ms", 65000);
  run.insert("triggered_by", "supervisor:review");
  // Built again because s holds its own copy of run, taken before the latest inserts.
  s = QJsonObject{{"run", run}, {"usage", QJsonObject{{"cost_usd", 1.5}, {"total_tokens", 12345}}}};
  const auto rows = RunSheet::rows(summaryOf(s), QTimeZone::utc());
  // Asserted before the rows are indexed. Eight is the three rows from before plus trigger,
  // duration, exit code, cost and tokens; the trigger comes before the start.
  ASSERT_EQ(rows.size(), 8);
  EXPECT_EQ(rows[0], (RunSheet::Row{QString::fromUtf8("État"), QString::fromUtf8("Échec"), RunSheet::Tone::failure}));
  EXPECT_EQ(rows[2].value, "Relecture automatique");
  // The time zone is passed in as UTC, so 14:05:09 is expected whatever the zone of the machine.
  EXPECT_EQ(rows[3].value, QString::fromUtf8("5 mars 14:05:09"));
  EXPECT_EQ(rows[4].value, "1 min 05 s");
  EXPECT_EQ(rows[5], (RunSheet::Row{"Code de sortie", "3"}));
  EXPECT_EQ(rows[6].value, "1,50" + nbsp + "$US");
  EXPECT_EQ(rows[7].value, "12" + nbsp + "k");
}

// The summary's failure_reason goes first, then the run's own error. An empty string counts as
// missing in both places, so a run with neither has no failure text.
TEST(RunSheet, FailureLogAndProvider) {
  QJsonObject run = runJson("r1", "failure");
  run.insert("error", "exit 1");
  EXPECT_EQ(RunSheet::failure(summaryOf({{"run", run}, {"failure_reason", "tests"}})), "tests");
  EXPECT_EQ(RunSheet::failure(summaryOf({{"run", run}, {"failure_reason", ""}})), "exit 1");
  EXPECT_EQ(RunSheet::failure(summaryOf({{"run", runJson("r1", "failure")}})), std::nullopt);
  // An error line is marked with "! " and the others have no mark. The text is plain, so the tags
  // of the second line stay as written.
  QList<LogPage::Line> lines{{1, {}, "error", "boum"}, {2, {}, "info", "<b>ok</b>"}};
  EXPECT_EQ(RunSheet::logText(lines), "! boum\n<b>ok</b>");
  EXPECT_TRUE(RunSheet::offersClaude(summaryOf(summaryJson("r", "success"))));
  EXPECT_FALSE(RunSheet::offersClaude(summaryOf({{"run", run}, {"provider", "codex"}})));
  // No provider at all is treated like codex: no relaunch with Claude is offered.
  EXPECT_FALSE(RunSheet::offersClaude(summaryOf({{"run", run}})));
}

TEST(RunSheet, AgentTextBecomesFormatsWithoutHtml) {
  QTextDocument doc;
  RunSheet::fillAgentText(&doc, "**Fait** : <img src=x> voir [la PR](https://h/p) `make`", QFont(), Look::light().link);
  // The Markdown marks and the link's address go into formats, leaving only the words in the plain
  // text.
  EXPECT_EQ(doc.toPlainText(), "Fait : <img src=x> voir la PR make");
  // Nothing was read as HTML: the tag stays text and no image is asked for.
  EXPECT_FALSE(doc.toHtml().contains("<img"));
}

TEST(RunFollow, WaitsDoubleUpToTwentyAndFallBackOnAChange) {
  OrvoHarness h;
  script(h.orvo, "r1", summaryJson("r1", "running"));
  *h.onWait = [&](int n) {
    // The hook runs during wait n, so what it scripts is first seen by pass n + 1. The new branch
    // is therefore found by the seventh pass and the success by the eighth.
    if (n == 6) script(h.orvo, "r1", summaryJson("r1", "running", "other"));
    if (n == 7) script(h.orvo, "r1", summaryJson("r1", "success"));
  };
  RunView view("r1", h.services());
  await(view.follow());
  // The wait starts at 2000 ms and doubles to 16000, then stops at 20000 where doubling would give
  // 32000. The changed branch in the seventh pass brings it back to 2000.
  EXPECT_EQ(*h.waits, (std::vector<qint64>{2000, 4000, 8000, 16000, 20000, 20000, 2000}));
  // One more than the seven waits, as the loop asks first and waits afterwards, and does not wait
  // after the pass that finds the run ended.
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/runs/r1/summary").size(), 8);
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/runs/r1/logs/page").first().query, "limit=500");
  EXPECT_EQ(view.state().summary->run.status, "success");
  EXPECT_EQ(view.state().error, std::nullopt);
}

// Even a run that has already ended needs one full pass, since its log lines come from a request
// of their own.
TEST(RunFollow, AnEndedRunIsFetchedOnce) {
  OrvoHarness h;
  script(h.orvo, "r1", summaryJson("r1", "success"), 3);
  RunView view("r1", h.services());
  await(view.follow());
  EXPECT_TRUE(h.waits->empty());
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/runs/r1/summary").size(), 1);
  EXPECT_EQ(view.state().logs.size(), 3);
}

TEST(RunFollow, FailuresGiveTheirSentences) {
  OrvoHarness h;
  h.orvo.on("GET", "/api/v1/runs/gone/summary", FakeResponse::json(404, R"({"error":"not found"})"));
  RunView gone("gone", h.services());
  await(gone.follow());
  EXPECT_EQ(gone.state().error, QString::fromUtf8("Orvo ne connaît pas ce run (peut-être effacé)."));
  // The sentence comes without a summary, so the sheet has no rows to show for an unknown run.
  EXPECT_FALSE(gone.state().summary);

  // The client factory throws from now on, so this view fails before it can ask Orvo anything.
  h.noKey = true;
  RunView keyless("r1", h.services());
  await(keyless.follow());
  EXPECT_EQ(keyless.state().error, QString::fromUtf8("Clé Orvo introuvable (/home/x/.config/pesk/api_key)."));
}

TEST(RunFollow, AFailingLogKeepsTheLinesAndTheLoopGoesOn) {
  OrvoHarness h;
  const QString path = "/api/v1/runs/r1/summary";
  // Enqueued replies serve once each, in order, before the standing one takes over. The summaries
  // therefore read running, running, success, and the log gives four lines once and then only
  // errors.
  h.orvo.enqueue("GET", path, FakeResponse::json(200, jsonBytes(summaryJson("r1", "running"))));
  h.orvo.enqueue("GET", path, FakeResponse::json(200, jsonBytes(summaryJson("r1", "running"))));
  h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(summaryJson("r1", "success"))));
  h.orvo.enqueue("GET", "/api/v1/runs/r1/logs/page", FakeResponse::json(200, jsonBytes(logsJson(4))));
  h.orvo.on("GET", "/api/v1/runs/r1/logs/page", FakeResponse::json(500, R"({"error":"x"})"));
  RunView view("r1", h.services());
  await(view.follow());
  // The last log requests failed, and a failure must not empty what an earlier pass had read.
  EXPECT_EQ(view.state().logs.size(), 4);
  EXPECT_EQ(h.orvo.requestsTo(path).size(), 3);
  EXPECT_EQ(view.state().summary->run.status, "success");
}

// Goes through three answers to a relaunch: a new run id, a 404 for a task that is gone, and
// another error. Only the first changes the run shown.
TEST(RunRelaunch, SwitchesToTheNewRunOrSaysWhy) {
  OrvoHarness h;
  script(h.orvo, "r1", summaryJson("r1", "failure"));
  script(h.orvo, "r2", summaryJson("r2", "success"));
  h.orvo.on("POST", "/api/v1/tasks/nightly/run", FakeResponse::json(200, R"({"run_id":"r2"})"));
  RunView view("r1", h.services());
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().summary.has_value(); }));
  await(view.relaunch("nightly", true));
  // The flag passed to relaunch() asks for Claude through the query; without it the query is
  // empty.
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/tasks/nightly/run").first().query, "agent=claude-code");
  EXPECT_EQ(view.state().runID, "r2");
  // The id changes as soon as the relaunch is answered, but the summary needs a request of its
  // own. Its run id is compared so that the old run's summary cannot end the wait.
  ASSERT_TRUE(spinUntil([&] { return view.state().summary && view.state().summary->run.runID == "r2"; }));
  EXPECT_FALSE(view.state().relaunching);

  h.orvo.on("POST", "/api/v1/tasks/nightly/run", FakeResponse::json(404, R"({"error":"no"})"));
  await(view.relaunch("nightly", false));
  EXPECT_TRUE(h.orvo.requestsTo("/api/v1/tasks/nightly/run").last().query.isEmpty());
  // A refused relaunch leaves the sheet on the run it was showing.
  EXPECT_EQ(view.state().runID, "r2");
  EXPECT_EQ(view.state().error,
            QString::fromUtf8("Cette tâche n’existe plus dans Orvo : on ne peut pas la relancer."));
  auto* bar = view.findChild<QLabel*>("run.barError");
  EXPECT_TRUE(bar->isVisibleTo(&view));
  // The same sentence is in the state and in the bar, so the user sees why nothing was started.
  EXPECT_EQ(bar->text(), *view.state().error);

  // Other errors than 404 are told with Orvo's status and message, behind the words that say what
  // failed.
  h.orvo.on("POST", "/api/v1/tasks/nightly/run", FakeResponse::json(500, R"({"error":"plein"})"));
  await(view.relaunch("nightly", false));
  EXPECT_EQ(view.state().error, QString::fromUtf8("Relance impossible : Orvo a répondu 500 : plein"));
}

TEST(RunSheetView, ShowsTheRunAndClosesOnEscape) {
  OrvoHarness h;
  h.orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
  QJsonObject s = h.orvo.sample().summaries.value("run-103");
  s.insert("provider", "opencode");
  s.insert("assistant_summary", "Les **tests** échouent : voir [le rapport](https://ci.example/r/103).");
  // Scripted after serveSample(), so that this changed copy replaces the sample's summary of the
  // same run.
  h.orvo.on("GET", "/api/v1/runs/run-103/summary", FakeResponse::json(200, jsonBytes(s)));
  RunView view("run-103", h.services());
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().summary.has_value(); }));
  EXPECT_EQ(view.size(), QSize(620, 640));
  EXPECT_TRUE(byName<QPushButton>(&view, "Relancer")->isVisibleTo(&view));
  EXPECT_TRUE(byName<QPushButton>(&view, "Relancer avec Claude")->isVisibleTo(&view));
  // Each value label carries the name of its row as its accessible name, which is how the value is
  // found here.
  EXPECT_EQ(byName<QLabel>(&view, QString::fromUtf8("État"))->text(), QString::fromUtf8("Échec"));
  auto* log = view.findChild<QPlainTextEdit*>("run.log");
  ASSERT_TRUE(log);
  EXPECT_EQ(log->toPlainText(), QString::fromUtf8("démarrage\nswift test"));
  EXPECT_GE(log->height(), 120);
  // The log is kept between a lowest and a highest height, so two lines still get a readable box
  // and many would not push the rest away.
  EXPECT_LE(log->height(), 260);
  EXPECT_EQ(view.findChild<QLabel*>("run.header")->text(), "Run run-103");
  // A link in the agent's text opens on click only, through the opener.
  auto* agent = view.findChild<QTextBrowser*>("run.agent");
  ASSERT_TRUE(agent);
  EXPECT_LT(agent->height(), 60);  // one line of text, not a tall box
  // The signal is emitted directly, as a click would do. The file address is dropped and only the
  // web one reaches the opener, so the list holds a single link.
  emit agent->anchorClicked(QUrl("file:///etc/passwd"));
  emit agent->anchorClicked(QUrl("https://ci.example/r/103"));
  EXPECT_EQ(*h.links, (QList<QUrl>{QUrl("https://ci.example/r/103")}));

  qim::writeSnapshot(&view, 620, false, snapshotPath("RunView.png"));
  qim::writeSnapshot(&view, 620, true, snapshotPath("RunView-dark.png"));

  // Sent to the sheet itself, which closes on Escape like any QDialog.
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_FALSE(view.isVisible());
  const int asked = h.orvo.count();
  QTest::qWait(0);
  EXPECT_EQ(h.orvo.count(), asked);
}

TEST(RunSheetView, TabStopsOnEachTextAndButtonWithAFrameAndATextCopiesFromTheKeyboard) {
  OrvoHarness h;
  h.orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
  QJsonObject s = h.orvo.sample().summaries.value("run-103");
  s.insert("provider", "opencode");
  s.insert("assistant_summary", QString::fromUtf8("Les **tests** échouent."));
  h.orvo.on("GET", "/api/v1/runs/run-103/summary", FakeResponse::json(200, jsonBytes(s)));
  Focus::keepInView();  // as the application does
  RunView view("run-103", h.services());
  Focus::Style style;
  for (QPushButton* b : view.findChildren<QPushButton*>()) b->setStyle(&style);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ASSERT_TRUE(spinUntil([&] { return view.state().summary.has_value(); }));
  auto* form = view.findChild<QScrollArea*>("run.form");
  auto* log = view.findChild<QPlainTextEdit*>("run.log");
  ASSERT_TRUE(form && log);
  // What shows the frame: the widget itself, or a text view's viewport.
  auto surface = [](QWidget* w) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    return area ? area->viewport() : w;
  };
  const QStringList texts{"run.header", "run.failure", "run.agent", "run.log"};
  // The starting point: no text has a frame before Tab reaches it, so a frame found later comes
  // from the focus.
  for (const QString& name : texts) EXPECT_EQ(framed(surface(view.findChild<QWidget*>(name))), 0) << name.toStdString();

  // From the buttons round to them again; the form that only scrolls is no stop. Scrolled down,
  // the form brings the header back into view when Tab comes to it from the buttons.
  form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
  // Without a form that scrolls, bringing the header back into view would prove nothing.
  ASSERT_GT(form->verticalScrollBar()->value(), 0);
  // Starts from the last stop, so that the first Tab goes round to the first button.
  view.findChild<QPushButton*>("run.close")->setFocus(Qt::TabFocusReason);
  QStringList stops;
  // Seven steps make one full round: two relaunch buttons, four texts and the close button the
  // walk started from.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now);
    stops << now->objectName();
    // The buttons are recorded as stops, but the frame and the place in the form are checked for
    // the texts only.
    if (!texts.contains(now->objectName())) continue;
    EXPECT_GT(framed(surface(now)), 0) << now->objectName().toStdString();
    // Brought into view whole, frame included, also when the focus comes in from the buttons.
    const QRect r(now->mapTo(form->viewport(), QPoint(0, 0)), now->size());
    EXPECT_TRUE(form->viewport()->rect().contains(r)) << now->objectName().toStdString();
    for (const QString& other : texts)
      if (other != now->objectName()) {
        // The frame has to leave a text when the focus does, so the three others must have none.
        EXPECT_EQ(framed(surface(view.findChild<QWidget*>(other))), 0);
      }
  }
  // Joined into one string so that a failure prints the whole order of stops side by side.
  EXPECT_EQ(stops.join(' ').toStdString(),
            "run.relaunchClaude run.relaunch run.header run.failure run.agent run.log run.close");

  // The error, reached by Tab, is selected and copied without the mouse.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  auto* failure = view.findChild<QLabel*>("run.failure");
  // Three steps back from run.close pass run.log and run.agent and end here.
  ASSERT_EQ(QApplication::focusWidget(), failure);
  // Emptied first, so that text left by something else cannot be taken for the copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(failure, Qt::Key_End);
  // From the end back to the start with Shift held selects the whole line.
  QTest::keyClick(failure, Qt::Key_Home, Qt::ShiftModifier);
  QTest::keySequence(failure, QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(), failure->text());
  // An empty label would equal an empty clipboard, and the check above would pass without any
  // copy.
  EXPECT_FALSE(failure->text().isEmpty());
  view.reject();
}

// A relaunch pressed from the keyboard keeps the focus by its button while Orvo answers (no
// other control takes it), and gives it back once the new run is shown.
TEST(RunSheetView, ARelaunchPressedFromTheKeyboardKeepsTheFocusOnItsButton) {
  // A fresh harness and view for each button, so the second relaunch starts from r1 again.
  for (const QString name : {"run.relaunch", "run.relaunchClaude"}) {
    SCOPED_TRACE(name.toStdString());
    OrvoHarness h;
    script(h.orvo, "r1", summaryJson("r1", "failure"));
    // The new run has ended too and has the same provider, so both relaunch buttons are offered
    // again when it is shown.
    script(h.orvo, "r2", summaryJson("r2", "failure"));
    h.orvo.on("POST", "/api/v1/tasks/nightly/run", FakeResponse::json(200, R"({"run_id":"r2"})"));
    RunView view("r1", h.services());
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(spinUntil([&] { return view.state().summary.has_value(); }));
    auto* button = view.findChild<QPushButton*>(name);
    ASSERT_TRUE(button && button->isVisible());
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    // True right after the key, before Orvo can have answered, so the checks that follow look at
    // the time in between.
    ASSERT_TRUE(view.state().relaunching);
    ASSERT_TRUE(QApplication::focusWidget());
    // The focus is held by a widget that Tab itself would not stop on, so no other control looks
    // chosen while the button is disabled.
    EXPECT_EQ(QApplication::focusWidget()->focusPolicy(), Qt::NoFocus)
        << QApplication::focusWidget()->objectName().toStdString();
    ASSERT_TRUE(spinUntil([&] { return view.state().summary && view.state().summary->run.runID == "r2"; }));
    EXPECT_TRUE(button->isEnabled());
    // The very same button: the sheet keeps its buttons from one run to the next.
    EXPECT_EQ(QApplication::focusWidget(), button);
    view.reject();
  }
}

// The sheet updates its widgets in place on each pass. Building them again would lose the
// selection and the scroll, so the test compares the pointers too.
TEST(RunSheetView, APollChangesTheValuesAndKeepsTheSelectionAndTheScroll) {
  OrvoHarness h;
  QJsonObject going = summaryJson("r1", "running");
  QJsonObject started = going["run"].toObject();
  started.insert("duration_ms", 5000);
  // The nested object was a copy, so it has to be put back for the duration to count.
  going.insert("run", started);
  QJsonArray files;
  // Thirty file names make the form taller than the sheet, which lets it scroll.
  for (int i = 0; i < 30; ++i) files.append(QString("src/fichier%1.cpp").arg(i));
  going.insert("changed_files", files);
  going.insert("assistant_summary", QString::fromUtf8("Je lance la suite de tests, puis je relis le rapport de couverture."));
  script(h.orvo, "r1", going, 40);
  RunView view("r1", h.services());
  QTextBrowser* agent = nullptr;
  QPlainTextEdit* log = nullptr;
  QScrollArea* form = view.findChild<QScrollArea*>("run.form");
  int formAt = 0;
  *h.onWait = [&](int n) {
    // Only the first wait changes anything; the loop goes on afterwards with the same replies.
    if (n != 1) return;
    // Between two passes the user selects in the agent's text and in the log, and scrolls.
    agent = view.findChild<QTextBrowser*>("run.agent");
    log = view.findChild<QPlainTextEdit*>("run.log");
    ASSERT_TRUE(agent && log);
    QTextCursor a(agent->document());
    a.setPosition(3);
    // In "Je lance la suite", characters 3 to 9 are "lance " with its space.
    a.setPosition(9, QTextCursor::KeepAnchor);
    agent->setTextCursor(a);
    QTextCursor l(log->document());
    l.setPosition(0);
    // The first eight characters of "! ligne 0" are "! ligne ", the error mark included.
    l.setPosition(8, QTextCursor::KeepAnchor);
    log->setTextCursor(l);
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    formAt = form->verticalScrollBar()->value();
    EXPECT_GT(formAt, 0);
    QJsonObject later = going;
    QJsonObject run = later["run"].toObject();
    // Only the duration and the number of log lines differ from the first pass, so any other
    // movement in the sheet comes from the update itself.
    run.insert("duration_ms", 65000);
    later.insert("run", run);
    script(h.orvo, "r1", later, 45);
  };
  view.show();
  // The second wait comes after the second pass, so by then the longer log has been read and
  // shown.
  ASSERT_TRUE(spinUntil([&] { return h.waits->size() >= 2 && view.state().logs.size() == 45; }));
  // Runs the pending deleteLater() calls, so that the lookups below cannot find a widget the sheet
  // has already replaced.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The ASSERT in the hook only leaves the lambda, so the pointers are checked again before they
  // are used here.
  ASSERT_TRUE(agent && log);
  EXPECT_EQ(view.findChild<QTextBrowser*>("run.agent"), agent);
  EXPECT_EQ(view.findChild<QPlainTextEdit*>("run.log"), log);
  EXPECT_EQ(agent->textCursor().selectedText(), "lance ");
  EXPECT_EQ(log->textCursor().selectedText(), "! ligne ");
  // Ids start at 0, so the last of 45 lines is 44.
  EXPECT_TRUE(log->toPlainText().endsWith("ligne 44"));
  EXPECT_EQ(byName<QLabel>(&view, QString::fromUtf8("Durée"))->text(), durationLabel(65000));
  EXPECT_EQ(form->verticalScrollBar()->value(), formAt);
  // This run never ends, so it is the closing of the sheet that stops the loop.
  view.reject();
}

TEST(RunSheetView, WithoutAnyAnswerOnlyFermerShows) {
  OrvoHarness h;
  // The reply never comes, which keeps the sheet in its first state for as long as the test looks
  // at it.
  h.orvo.on("GET", "/api/v1/runs/r1/summary", FakeResponse::hang());
  RunView view("r1", h.services());
  view.show();
  ASSERT_TRUE(spinUntil([&] { return h.orvo.count() >= 1; }));
  EXPECT_TRUE(view.findChild<QWidget*>("run.busy"));
  EXPECT_FALSE(byName<QPushButton>(&view, "Relancer")->isVisibleTo(&view));
  QTest::mouseClick(byName<QPushButton>(&view, "Fermer"), Qt::LeftButton);
  EXPECT_FALSE(view.isVisible());
  // Closing cancels the request under way, and that must not be shown as a failure of the run.
  EXPECT_FALSE(view.state().error);
}

// Closed in the same pass of the event loop in which it appeared, its two requests in flight:
// the cancelled requests end on later turns and reach nothing of the sheet.
TEST(RunSheetView, ClosedAsItAppearsWithItsRequestsInFlight) {
  OrvoHarness h;
  script(h.orvo, "r1", summaryJson("r1", "running"));
  // Each round closes one sheet that deletes itself and one that is destroyed at the end of its
  // scope, which are the two ways a request can outlive its sheet.
  for (int i = 0; i < 20; ++i) {
    auto* view = new RunView("r1", h.services());
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    view->reject();
    // Taken after reject() because WA_DeleteOnClose deletes through deleteLater(): the view still
    // exists here and goes in a later turn of the event loop.
    QPointer<RunView> gone(view);
    ASSERT_TRUE(spinUntil([&] { return !gone; }));
    RunView scoped("r1", h.services());
    scoped.show();
    // Destroyed right after this, with no turn of the event loop in between for its requests to
    // end.
    scoped.reject();
  }
  // Gives the last cancelled requests time to end while the harness still exists; a late use of a
  // destroyed sheet would happen here.
  QTest::qWait(50);
}

// A run Orvo does not know, closed once its sentence shows: each request ends once, and Qt has
// nothing to say about how it was ended.
TEST(RunSheetView, AnUnknownRunClosedOnceLoadedEndsItsRequestsOnce) {
  OrvoHarness h;
  h.orvo.on("GET", "/api/v1/runs/gone/summary", FakeResponse::json(404, R"({"error":"not found"})"));
  h.orvo.on("GET", "/api/v1/runs/gone/logs/page", FakeResponse::json(404, R"({"error":"not found"})"));
  // Created before the first sheet, so that messages from its opening are recorded as well.
  const QtWarnings warnings;
  for (int i = 0; i < 10; ++i) {
    RunView view("gone", h.services());
    view.show();
    ASSERT_TRUE(spinUntil([&] { return view.state().error.has_value(); }));
    QTest::mouseClick(byName<QPushButton>(&view, "Fermer"), Qt::LeftButton);
    // Lets the event loop turn before the view is destroyed, so a request ended a second time
    // would have the chance to warn.
    QTest::qWait(20);
  }
  // Waits until the fake Orvo has no connection left, so the warnings are read after everything
  // has ended.
  EXPECT_TRUE(spinUntil([&] { return h.orvo.openConnections() == 0; }));
  // Compared as text, so that a failure prints the messages themselves and not just their number.
  EXPECT_EQ(warnings.seen().join('\n').toStdString(), "");
}

}  // namespace
