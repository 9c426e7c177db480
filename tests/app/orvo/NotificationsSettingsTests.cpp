// The notifications tab: its dirty rule, loads and their failures, the saved body, tests, and
// the tab driven off-screen, with the focus through a save or a test.
#include "app/orvo/NotificationsSettingsView.h"

#include "OrvoTestSupport.h"
#include "app/widgets/Focus.h"
#include "kit/Snapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// Drives the notifications settings tab against a fake Orvo that answers GET and PUT on this one
// path. A test scripts the replies, builds the view from the harness's services and gets a draft,
// either by awaiting load() or by showing the view and spinning the event loop. It then acts and
// compares view.state(), the widgets and the last recorded request. A reply must be scripted
// before the call that uses it, and scripting the same method and path again replaces it. The
// focus and scroll tests that save share a fixture, whose open() also activates the window.
const QString path = "/api/v1/notify/settings";

// Goes through bytes and the real decoder, so the values compared are the ones a response would
// give.
NotifySettings settingsOf(const QJsonObject& o) { return NotifySettings::decode(JsonValue::parse(jsonBytes(o))); }

QJsonObject sample() { return SampleStudio::make(QDateTime::currentDateTimeUtc()).notifySettings; }

// The rule is a comparison, plus a look at the token: draft and saved must be equal, or both
// absent, and the token field empty. Two spaces in the token field already count as a change,
// although a save would send no token for them.
TEST(NotificationSettings, DirtyFollowsDraftSavedAndToken) {
  const NotifySettings a = settingsOf(sample());
  NotifySettings b = a;
  // Relies on the sample's first event not being silent already; otherwise b would equal a and its
  // row in the table would fail.
  b.events[0].level = NotifyLevel::silent;
  NotifySettings readOnly = a;
  // Flipped, not set to a fixed value, so that it differs from the sample whatever the sample
  // holds.
  readOnly.ntfy.tokenSet = !a.ntfy.tokenSet;
  const struct {
    std::optional<NotifySettings> draft, saved;
    QString token;
    bool dirty;
  } cases[] = {
      {std::nullopt, std::nullopt, "", false}, {a, std::nullopt, "", true}, {std::nullopt, a, "", true},
      {a, a, "", false},  {b, a, "", true},   {readOnly, a, "", true},     {a, a, "  ", true},
      {a, a, "t", true},
  };
  for (const auto& c : cases) EXPECT_EQ(NotificationSettings::dirty(c.draft, c.saved, c.token), c.dirty);
  // No level means the three levels at once, hence the plural sentence; a given level is quoted by
  // its label.
  EXPECT_EQ(NotificationSettings::tested(std::nullopt), QString::fromUtf8("Trois tests envoyés, regarde Tobrin."));
  EXPECT_EQ(NotificationSettings::tested(NotifyLevel::normal),
            QString::fromUtf8("Test « Coup d’œil » envoyé, regarde Tobrin."));
}

// A 404 on the settings gets a sentence of its own, without the status code that other failures
// show.
TEST(NotificationSettings, LoadFailuresAreSentences) {
  OrvoHarness h;
  h.orvo.on("GET", path, FakeResponse::json(404, "{}"));
  NotificationsSettingsView view(h.services());
  await(view.load());
  EXPECT_EQ(view.state().message,
            QString::fromUtf8("Cet Orvo ne connaît pas encore les réglages de notifications : il faut déployer la nouvelle version."));
  // Without a draft there is no form, so byName() finds no save button and returns null.
  EXPECT_FALSE(view.state().draft);
  EXPECT_FALSE(byName<QPushButton>(&view, "Enregistrer"));

  // services() gave the client factory a pointer to this flag, so flipping it now changes the next
  // load of a view that already exists.
  h.noKey = true;
  await(view.load());
  EXPECT_EQ(view.state().message, QString::fromUtf8("Clé Orvo introuvable (/home/x/.config/pesk/api_key)."));
}

// Follows the token through two saves. Blank text is left out of the body, typed text goes
// trimmed, and the field is emptied only when Orvo accepts the save.
TEST(NotificationSettings, SaveSendsNoTokenForABlankFieldAndEmptiesIt) {
  OrvoHarness h;
  h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(sample())));
  QJsonObject answer = sample();
  // Says that no token is stored, unlike the sample. The placeholder can then turn from
  // "enregistré" to "aucun jeton" only if the form takes its values from this answer.
  answer["ntfy"] = QJsonObject{{"server", "https://ntfy.sh"}, {"topic", "qimco-orvo"}, {"token_set", false}};
  h.orvo.on("PUT", path, FakeResponse::json(200, jsonBytes(answer)));
  NotificationsSettingsView view(h.services());
  view.show();
  // show() starts the load by itself; the fields exist only once the draft has arrived.
  ASSERT_TRUE(spinUntil([&] { return view.state().draft.has_value(); }));
  auto* token = byName<QLineEdit>(&view, "Jeton");
  EXPECT_EQ(token->echoMode(), QLineEdit::Password);
  EXPECT_EQ(token->placeholderText(), QString::fromUtf8("enregistré"));
  QTest::keyClicks(token, "   ");
  EXPECT_TRUE(view.dirty());
  await(view.save());
  // The path also records the GET of the load, so the body to read is the one of the last request.
  const QJsonObject sent = QJsonDocument::fromJson(h.orvo.requestsTo(path).last().body).object();
  EXPECT_FALSE(sent["ntfy"].toObject().contains("token"));
  EXPECT_EQ(sent["ntfy"].toObject()["server"], "https://ntfy.sh");
  // The body carries the whole list of events, although none was changed here.
  EXPECT_EQ(sent["events"].toArray().size(), 3);
  EXPECT_EQ(sent["events"].toArray()[2].toObject()["level"], "silent");
  EXPECT_FALSE(sent.contains("google_chat"));
  EXPECT_TRUE(view.state().token.isEmpty());
  // Looked up again because the save has built the form anew; the pointer taken before it must not
  // be used any more.
  EXPECT_EQ(byName<QLineEdit>(&view, "Jeton")->text(), "");
  EXPECT_EQ(byName<QLineEdit>(&view, "Jeton")->placeholderText(), "aucun jeton");
  EXPECT_EQ(view.state().message, QString::fromUtf8("C’est enregistré, Orvo l’applique tout de suite."));

  // A typed token goes trimmed; a failed save keeps it and says why.
  QTest::keyClicks(byName<QLineEdit>(&view, "Jeton"), " tk_1 ");
  h.orvo.on("PUT", path, FakeResponse::json(500, R"({"error":"disque plein"})"));
  await(view.save());
  const QJsonObject again = QJsonDocument::fromJson(h.orvo.requestsTo(path).last().body).object();
  EXPECT_EQ(again["ntfy"].toObject()["token"], "tk_1");
  // The state keeps the text as typed, spaces included, since trimming happens only on the way
  // into the body. The user can save again without typing the token a second time.
  EXPECT_EQ(view.state().token, " tk_1 ");
  EXPECT_EQ(view.state().message, QString::fromUtf8("Pas enregistré : Orvo a répondu 500 : disque plein"));
  // The field hides what is typed, so the sentence shown beside it must not give the token away.
  EXPECT_FALSE(view.state().message->contains("tk_1"));
}

// The server name tells which answer won: only the PUT's answer holds tobrin.example, while the
// late GET still brings the sample's own server.
TEST(NotificationSettings, ALoadAnsweredAfterASaveBeganIsDropped) {
  OrvoHarness h;
  h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(sample())));
  NotificationsSettingsView view(h.services());
  await(view.load());
  QJsonObject saved = sample();
  saved["ntfy"] = QJsonObject{{"server", "https://tobrin.example"}, {"topic", "t"}, {"token_set", true}};
  // Slowed down only after the first load is done, so that the next GET is answered 300 ms later,
  // behind the PUT.
  h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(sample())).after(300));
  h.orvo.on("PUT", path, FakeResponse::json(200, jsonBytes(saved)));
  auto stale = view.load();
  await(view.save());
  // Waits for the late answer to arrive before the check; without this the test could pass before
  // the stale load had a chance to overwrite anything.
  await(std::move(stale));
  EXPECT_EQ(view.state().saved->ntfy.server, "https://tobrin.example");
}

TEST(NotificationSettings, TestsSayWhatHappened) {
  OrvoHarness h;
  h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(sample())));
  h.orvo.on("POST", "/api/v1/notify/test", FakeResponse::json(200, R"({"sent":["silent"]})"));
  NotificationsSettingsView view(h.services());
  await(view.load());
  await(view.test(NotifyLevel::silent));
  EXPECT_EQ(view.state().message, QString::fromUtf8("Test « Point » envoyé, regarde Tobrin."));
  EXPECT_EQ(h.orvo.last().body, R"({"level":"silent"})");
  // A 409 is told as a switch or token to set right in the settings; the "off" of the answer is
  // not shown.
  h.orvo.on("POST", "/api/v1/notify/test", FakeResponse::json(409, R"({"error":"off"})"));
  await(view.test(std::nullopt));
  // Testing the three levels sends no body at all, not an empty JSON object.
  EXPECT_TRUE(h.orvo.last().body.isEmpty());
  EXPECT_EQ(view.state().message,
            QString::fromUtf8("Tobrin est coupé ou sans jeton : active-le et enregistre un jeton."));
  // Has to fall after a refused test too, because the row of test buttons stays disabled while a
  // request is under way.
  EXPECT_FALSE(view.state().busy);
}

TEST(NotificationSettings, AFlippedSwitchEnablesSaveAndDisablesTheTests) {
  OrvoHarness h;
  h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(sample())));
  NotificationsSettingsView view(h.services());
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().draft.has_value(); }));
  // These pointers are kept across the clicks: nothing is saved in this test, so the form is not
  // built again.
  auto* save = byName<QPushButton>(&view, "Enregistrer");
  auto* tests = view.findChild<QWidget*>("notifications.tests");
  auto* footer = view.findChild<QLabel*>("notifications.testFooter");
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(tests->isEnabled());
  EXPECT_EQ(footer->text(), QString::fromUtf8("Un exemple par niveau arrive dans Tobrin."));
  // The event whose switch is off has its level picker disabled.
  EXPECT_FALSE(view.findChild<QComboBox*>("notifications.level.run_done")->isEnabled());
  EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));

  auto* chat = byName<QCheckBox>(&view, "Google Chat");
  ASSERT_TRUE(chat);
  EXPECT_TRUE(chat->isVisible()) << chat->geometry().x() << "," << chat->geometry().y() << " " << chat->width();
  clickBox(chat);
  EXPECT_TRUE(save->isEnabled());
  // Orvo tests with the settings it has stored, so a test sent now would not try what the form
  // shows.
  EXPECT_FALSE(tests->isEnabled());
  EXPECT_EQ(footer->text(), QString::fromUtf8("Enregistre d’abord, le test part avec les réglages enregistrés."));
  qim::writeSnapshot(&view, 560, false, snapshotPath("NotificationSettings.png"));
  // The second click brings the draft back to the saved values. Save goes off again because
  // dirtiness is compared each time, not remembered from the first click.
  clickBox(chat);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(tests->isEnabled());
}

// The tab in an active window, Orvo's settings read.
class NotificationsTab : public ::testing::Test {
 protected:
  // A failed ASSERT in here only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well. A height of 0 keeps the view's own size; another one is fixed before show(),
  // so the first layout already has it.
  void open(int height = 0) {
    h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(sample())));
    view = std::make_unique<NotificationsSettingsView>(h.services());
    if (height > 0) view->setFixedSize(view->width(), height);
    view->show();
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // tests compare against it.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(spinUntil([&] { return view->state().draft.has_value(); }));
  }
  // Looked up each time: a save builds the form again.
  template <typename W>
  W* control(const QString& name) {
    return byName<W>(view.get(), name);
  }
  void typeInTopic(const QString& text) {
    auto* topic = control<QLineEdit>("Sujet");
    topic->setFocus(Qt::TabFocusReason);
    // Focus given by Tab selects the whole text of a line edit. End drops that selection, so that
    // "-x" is added to "qimco-orvo" and does not replace it.
    QTest::keyClick(topic, Qt::Key_End);
    QTest::keyClicks(topic, text);
  }

  // Declared before the view so that it is destroyed after it: the view's services hold raw
  // pointers into the harness.
  OrvoHarness h;
  // Made by open(), not by the fixture's constructor, which leaves each test time to script its
  // replies first.
  std::unique_ptr<NotificationsSettingsView> view;
};

TEST_F(NotificationsTab, TheFocusStaysThroughASave) {
  QJsonObject saved = sample();
  // The answer holds the topic as typed, so the form built from it shows the user's text and has
  // nothing left to save.
  saved["ntfy"] = QJsonObject{{"server", "https://ntfy.sh"}, {"topic", "qimco-orvo-x"}, {"token_set", true}};
  h.orvo.on("PUT", path, FakeResponse::json(200, jsonBytes(saved)));
  ASSERT_NO_FATAL_FAILURE(open());
  const auto puts = [&] {
    qsizetype n = 0;
    for (const RecordedRequest& r : h.orvo.requestsTo(path)) n += r.method == "PUT";
    return n;
  };

  // Ctrl+S from the field being edited: the form built again gives it back.
  typeInTopic("-x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  // The request is counted while Orvo is still answering, so busy has to be false as well before
  // the form is the new one.
  ASSERT_TRUE(spinUntil([&] { return puts() == 1 && !view->state().busy; }));
  EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("Sujet"));

  // "Enregistrer" pressed from the keyboard, disabled once the form is saved: the focus waits
  // beside it, and Tab goes on from there.
  QTest::keyClick(control<QLineEdit>("Sujet"), Qt::Key_Backspace);
  // Backspace has changed the saved topic, so there is something to save; a disabled button could
  // not take the focus.
  auto* save = control<QPushButton>("Enregistrer");
  ASSERT_TRUE(save->isEnabled());
  save->setFocus(Qt::TabFocusReason);
  QTest::keyClick(save, Qt::Key_Space);
  ASSERT_TRUE(spinUntil([&] { return puts() == 2 && !view->state().busy; }));
  QWidget* waiting = QApplication::focusWidget();
  ASSERT_TRUE(waiting && view->isAncestorOf(waiting));
  EXPECT_FALSE(control<QPushButton>("Enregistrer")->isEnabled());
  // Sent to whichever widget holds the focus, as the test only asks that it lies inside the view.
  QTest::keyClick(waiting, Qt::Key_Tab);
  // As from the button: to the first field of the settings.
  EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("Serveur"));
}

// Saved from the bottom of a form that scrolls, by Ctrl+S from the field being changed or by
// « Enregistrer » from the keyboard: the form built from the answer stays where the user
// scrolled it, and the field keeps the focus.
TEST_F(NotificationsTab, ASaveKeepsTheScrollAndTheFocus) {
  // The answer is the unchanged sample, so the switch flipped in the first case comes back as it
  // was and flipping it in the second case is a change again.
  h.orvo.on("PUT", path, FakeResponse::json(200, jsonBytes(sample())));
  Focus::keepInView();  // as the application does
  ASSERT_NO_FATAL_FAILURE(open(320));  // lower than the form: it scrolls
  // Keeps the last match in child order, a switch near the bottom of the form. Called once per
  // case because a save replaces the boxes.
  const auto lastSwitch = [&] {
    QCheckBox* last = nullptr;
    for (auto* box : view->findChildren<QCheckBox*>())
      if (box->objectName().startsWith("notifications.send.")) last = box;
    return last;
  };
  const auto scrollBar = [&] { return view->findChild<QScrollArea*>()->verticalScrollBar(); };
  const auto puts = [&] {
    qsizetype n = 0;
    for (const RecordedRequest& r : h.orvo.requestsTo(path)) n += r.method == "PUT";
    return n;
  };
  const struct {
    const char* how;
    bool fromButton;
  } cases[] = {{"Ctrl+S", false}, {"Enregistrer", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    QCheckBox* box = lastSwitch();
    ASSERT_TRUE(box);
    // Kept by name, since the box itself does not outlive the save.
    const QString name = box->objectName();
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Space);  // a change to save
    ASSERT_TRUE(view->dirty());
    // Done after the focus and the key, because focusing a field may scroll the form to bring it
    // into view.
    scrollBar()->setValue(scrollBar()->maximum());
    const int scrolled = scrollBar()->value();
    // A form that fits its window would make the scroll checks below pass without proving
    // anything.
    ASSERT_GT(scrolled, 0);
    // Requests add up over both cases, so the wait is for one PUT more than before, not for a
    // fixed total.
    const qsizetype before = puts();
    if (c.fromButton) {
      auto* save = control<QPushButton>("Enregistrer");
      save->setFocus(Qt::TabFocusReason);
      QTest::keyClick(save, Qt::Key_Space);
    } else {
      QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    }
    ASSERT_TRUE(spinUntil([&] { return puts() == before + 1 && !view->state().busy; }));
    // Laid out again, as a person would see it.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->state().message, QString::fromUtf8("C’est enregistré, Orvo l’applique tout de suite."));
    // Where it was, or at the bottom still if the saved form is a little shorter.
    EXPECT_EQ(scrollBar()->value(), std::min(scrolled, scrollBar()->maximum()));
    // Needed beside the line above, which would accept 0 if the new form no longer scrolled.
    EXPECT_GT(scrollBar()->value(), 0);
    // After « Enregistrer » the button is disabled and the focus waits elsewhere, which
    // TheFocusStaysThroughASave checks.
    if (!c.fromButton) {
      QWidget* now = QApplication::focusWidget();
      ASSERT_TRUE(now);
      EXPECT_EQ(now->objectName(), name);
    }
  }
}

TEST_F(NotificationsTab, ATestButtonHasTheFocusAgainOnceItsRowIsBack) {
  h.orvo.on("POST", "/api/v1/notify/test", FakeResponse::json(200, R"({"sent":["normal"]})"));
  ASSERT_NO_FATAL_FAILURE(open());
  // Held until the end, as a test, unlike a save, leaves the form's widgets in place.
  auto* glance = control<QPushButton>(QString::fromUtf8("Coup d’œil"));
  ASSERT_TRUE(glance->isEnabled());
  glance->setFocus(Qt::TabFocusReason);
  QTest::keyClick(glance, Qt::Key_Space);
  // The row is disabled before Orvo answers. A disabled button loses the focus, so the view has to
  // give it back afterwards.
  EXPECT_FALSE(view->findChild<QWidget*>("notifications.tests")->isEnabled());
  ASSERT_TRUE(spinUntil([&] { return !view->state().busy; }));
  EXPECT_EQ(view->state().message, NotificationSettings::tested(NotifyLevel::normal));
  EXPECT_EQ(QApplication::focusWidget(), glance);
}

// The form's scroll area only scrolls: Tab goes round the fields, each brought into view, down to
// the last and back to the first, and never stops on the area around them.
TEST(NotificationSettings, TabGoesRoundTheFieldsAndNeverStopsOnTheScrollArea) {
  OrvoHarness h;
  h.orvo.on("GET", path, FakeResponse::json(200, jsonBytes(sample())));
  Focus::keepInView();  // as the application does
  NotificationsSettingsView view(h.services());
  view.setFixedSize(560, 320);  // lower than its own: the form scrolls
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ASSERT_TRUE(spinUntil([&] { return view.state().draft.has_value(); }));
  auto* scroll = view.findChild<QScrollArea*>();
  ASSERT_TRUE(scroll && scroll->widget());
  QWidget* first = scroll->widget()->findChild<QLineEdit*>();
  ASSERT_TRUE(first);
  first->setFocus(Qt::TabFocusReason);
  int inside = 0;
  int scrolled = 0;
  // The bound ends the loop if Tab never comes back to the first field; the check after the loop
  // then fails.
  for (int i = 0; i < 100; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now);
    if (now == first) break;
    EXPECT_FALSE(now->inherits("QScrollArea"));
    // Controls outside the scrolled form are stops too, but they are neither counted nor expected
    // in its viewport.
    if (!scroll->widget()->isAncestorOf(now)) continue;
    ++inside;
    scrolled = std::max(scrolled, scroll->verticalScrollBar()->value());
    // Mapped to the viewport, so that a field scrolled half out of view gives a rectangle that
    // sticks out of it.
    const QRect r(now->mapTo(scroll->viewport(), QPoint(0, 0)), now->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << now->objectName().toStdString();
  }
  EXPECT_EQ(QApplication::focusWidget(), first);  // round again
  // Makes sure the loop really walked through fields; the first one is not counted, since the loop
  // ends on it.
  EXPECT_GT(inside, 5);
  EXPECT_GT(scrolled, 0);  // the last fields were below the view
}

}  // namespace
