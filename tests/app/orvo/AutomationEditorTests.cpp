// The automation editor: its form as plain functions (built draft, restart note, steppers,
// weekdays, projects), and the sheet driven off-screen against the fake Orvo.
#include "app/orvo/AutomationEditor.h"

#include "OrvoTestSupport.h"
#include "kit/Snapshot.h"
#include "app/TabKey.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using Editor = AutomationEditor;

namespace {

// Builds a daily 6:15 shell task whose origin and source the caller picks. Both are optional, so
// the tests can tell a field Orvo never sent from one that holds text.
ScheduledTask task(std::optional<QString> origin, std::optional<QString> source = std::nullopt) {
  ScheduledTask t;
  t.id = "t1";
  t.name = "Tests de nuit";
  t.executor = "shell";
  t.trigger.type = "cron";
  t.trigger.schedule = "15 6 * * *";
  t.origin = origin;
  t.source = source;
  t.executorConfig = QMap<QString, QString>{{"command", "make test"}};
  return t;
}

// What the task says about itself comes before the keepsTasks flag: tasks.yaml as origin, or as
// source when there is no origin, gives the file note, and an "api" origin gives the kept note
// even with the flag false. The flag decides only for a new sheet or a task with neither field. A
// new sheet gets the shorter kept note, which says nothing of staying active or paused.
TEST(AutomationForm, RestartNote) {
  const QString tasksFile = QString::fromUtf8("Vient de tasks.yaml : au redémarrage d’Orvo, la version écrite dans tasks.yaml revient.");
  const QString untilRestart = QString::fromUtf8("Orvo garde cet automatisme jusqu’à son prochain redémarrage, pas après (il ne sait pas encore l’écrire dans tasks.yaml).");
  const QString keeps = QString::fromUtf8("Orvo le garde, même après un redémarrage.");
  const QString keepsState = QString::fromUtf8("Orvo le garde, même après un redémarrage, et il reste actif ou en pause comme avant.");
  const struct {
    std::optional<ScheduledTask> editing;
    bool keepsTasks;
    QString note;
  } cases[] = {
      {std::nullopt, false, untilRestart},
      {std::nullopt, true, keeps},
      {task(QString("tasks.yaml")), true, tasksFile},
      {task(std::nullopt, QString("tasks.yaml")), false, tasksFile},
      {task(QString("api")), false, keepsState},
      {task(QString("api")), true, keepsState},
      {task(std::nullopt), false, untilRestart},
      {task(std::nullopt), true, keepsState},
  };
  for (const auto& c : cases) EXPECT_EQ(Editor::restartNote(Editor::initial(c.editing, c.keepsTasks)), c.note);
}

// Steps are 5 minutes from 10 up and 1 minute below, held within 1 to 1440. The value 10 belongs
// to both scales: down from it gives 5, but up from 5 gives 6, so one step down and one up do not
// cancel out. Near the top the step is cut short: 1438 goes to 1440.
TEST(AutomationForm, Steppers) {
  EXPECT_EQ(Editor::timeoutStep(9, true), 10);
  EXPECT_EQ(Editor::timeoutStep(10, true), 15);
  EXPECT_EQ(Editor::timeoutStep(15, false), 10);
  EXPECT_EQ(Editor::timeoutStep(10, false), 5);
  EXPECT_EQ(Editor::timeoutStep(5, false), 4);
  EXPECT_EQ(Editor::timeoutStep(1, false), 1);
  EXPECT_EQ(Editor::timeoutStep(1440, true), 1440);
  EXPECT_EQ(Editor::timeoutStep(1438, true), 1440);
}

TEST(AutomationForm, NewSheetsAndWeekdays) {
  const Editor::Form a = Editor::initial(std::nullopt, false);
  const Editor::Form b = Editor::initial(std::nullopt, false);
  EXPECT_TRUE(QRegularExpression("^veldin-[0-9a-f]{8}$").match(a.draft.id).hasMatch()) << a.draft.id.toStdString();
  // The id is made when the form is, so two sheets opened one after the other must not share one.
  EXPECT_NE(a.draft.id, b.draft.id);
  EXPECT_EQ(a.draft.timeoutMinutes, 10);
  EXPECT_EQ(Editor::built(a).schedule, AutomationSchedule::daily(7, 0));
  EXPECT_EQ(Editor::built(a).problem(), QString::fromUtf8("Donne-lui un nom."));
  // Days carry cron numbers, where Sunday is 0, but are listed from Monday. A position in this
  // list is therefore not the day's number: position 0 holds 1.
  EXPECT_EQ(Editor::weekdays(), (QList<int>{1, 2, 3, 4, 5, 6, 0}));
  EXPECT_EQ(Editor::weekdayName(1), "Lundi");
  EXPECT_EQ(Editor::weekdayName(0), "Dimanche");
  EXPECT_EQ(Editor::weekdayName(6), "Samedi");
}

// The form holds the fields of every kind and schedule side by side, and built() reads only those
// of the selected one. Switching from agent back to command finds "make test" again, with no
// prompt or role left in the action.
TEST(AutomationForm, OnlyTheSelectedKindAndScheduleReachTheDraft) {
  Editor::Form f = Editor::initial(std::nullopt, false);
  f.command = "make test";
  f.kind = Editor::Kind::agent;
  f.prompt = "Relis.";
  f.role = "qa";
  EXPECT_EQ(Editor::built(f).action, AutomationDraft::Action::agent("Relis.", "qa"));
  f.kind = Editor::Kind::command;
  EXPECT_EQ(Editor::built(f).action, AutomationDraft::Action::command("make test"));
  // No weekday was set yet, so the default of 1 (Monday) shows here. With 0, the same 8:30 becomes
  // "30 8 * * 0": minute, hour, then Sunday in the last place.
  f.when = Editor::When::weekly;
  f.time = QTime(8, 30);
  EXPECT_EQ(Editor::built(f).schedule, AutomationSchedule::weekly(1, 8, 30));
  f.weekday = 0;
  EXPECT_EQ(Editor::built(f).schedule.cron(), "30 8 * * 0");
  // The time and weekday set above must not leak into these two: hours still gives its default of
  // 4, and cron its own default text, not "30 8 * * 0".
  f.when = Editor::When::hours;
  EXPECT_EQ(Editor::built(f).schedule, AutomationSchedule::everyHours(4));
  f.when = Editor::When::cron;
  EXPECT_EQ(Editor::built(f).schedule.cron(), "30 7 * * 1-5");
}

// The cron text "15 6 * * *" is recognised as a daily schedule and becomes 6:15 in the time field.
// Fields that a daily command does not use keep the defaults of a new form, so changing the
// schedule in the sheet starts from usable values.
TEST(AutomationForm, FilledFromATaskKeepsTheOtherDefaults) {
  const Editor::Form f = Editor::filled(Editor::initial(task(QString("api")), true), task(QString("api")));
  EXPECT_EQ(f.kind, Editor::Kind::command);
  EXPECT_EQ(f.command, "make test");
  EXPECT_EQ(f.when, Editor::When::daily);
  EXPECT_EQ(f.time, QTime(6, 15));
  EXPECT_EQ(f.weekday, 1);
  EXPECT_EQ(f.hours, 4);
  EXPECT_EQ(f.cron, "30 7 * * 1-5");
  EXPECT_EQ(f.draft.id, "t1");
  EXPECT_FALSE(Editor::asksRetype(f));
  // An Orvo that says no origin and sends no command: retype it.
  ScheduledTask bare = task(std::nullopt);
  // Removes the whole configuration rather than leaving an empty map. The task still has its name,
  // so the missing command is the problem reported.
  bare.executorConfig.reset();
  const Editor::Form g = Editor::filled(Editor::initial(bare, false), bare);
  EXPECT_TRUE(Editor::asksRetype(g));
  EXPECT_EQ(Editor::built(g).problem(), QString::fromUtf8("Écris la commande."));
}

// Sub-projects are left out, and names sort without regard to case and with numbers read as
// numbers. A plain character comparison would put "Projet 10" before "Projet 2" and "atelier"
// last.
TEST(AutomationForm, OffersTopLevelProjectsInNameOrder) {
  auto project = [](QString id, QString name, std::optional<QString> parent = std::nullopt) {
    Project p;
    p.id = id;
    p.name = name;
    p.parentID = parent;
    return p;
  };
  const auto offered = Editor::offered({project("a", "Projet 10"), project("b", "Projet 2"),
                                        project("c", "Sous", QString("a")), project("d", "atelier")});
  QStringList names;
  for (const auto& p : offered) names << p.name;
  EXPECT_EQ(names, (QStringList{"atelier", "Projet 2", "Projet 10"}));
}

TEST(AutomationEditorSheet, CreatesWithTheExactBody) {
  OrvoHarness h;
  h.orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
  h.orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, R"({"id":"x"})"));
  int saved = 0;
  Editor editor(std::nullopt, false, [&] { ++saved; }, h.services());
  editor.show();
  EXPECT_TRUE(Editor::isOpen());
  // The projects arrive after the sheet is shown, so the checks wait for them.
  ASSERT_TRUE(spinUntil([&] { return !editor.form().projects.isEmpty(); }));
  EXPECT_EQ(editor.windowTitle(), "Nouvel automatisme");
  auto* create = byName<QPushButton>(&editor, QString::fromUtf8("Créer"));
  ASSERT_TRUE(create);
  EXPECT_FALSE(create->isEnabled());
  EXPECT_EQ(editor.findChild<QLabel*>("editor.line")->text(), QString::fromUtf8("Donne-lui un nom."));
  EXPECT_EQ(byName<QSpinBox>(&editor, "Durée max")->text(), "Durée max : 10 min");
  // Typed key by key, so the fields report edits as they do for a user; setText would not emit
  // textEdited.
  QTest::keyClicks(byName<QLineEdit>(&editor, "Nom"), "Nuit");
  QTest::keyClicks(byName<QLineEdit>(&editor, "Commande"), "rm -rf build");
  // The warning is advice: the button stays enabled.
  EXPECT_TRUE(editor.findChild<QLabel*>("editor.commandNote")->text().startsWith(QString::fromUtf8("Orvo refuse « rm »")));
  EXPECT_TRUE(create->isEnabled());
  auto* timeout = byName<QSpinBox>(&editor, "Durée max");
  // stepBy follows the rule of timeoutStep one step at a time: 10 to 15, then 15 to 10 to 5, then
  // 5 to 6, then four single minutes back to 10. Ending on 10 matters, as the body below expects
  // "10m".
  timeout->stepBy(1);
  EXPECT_EQ(timeout->value(), 15);
  timeout->stepBy(-2);
  EXPECT_EQ(timeout->value(), 5);
  timeout->stepBy(1);
  EXPECT_EQ(timeout->value(), 6);
  timeout->stepBy(4);
  EXPECT_EQ(timeout->value(), 10);
  auto* when = byName<QComboBox>(&editor, "Quand");
  when->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
  // itself.
  emit when->activated(1);
  EXPECT_EQ(byName<QComboBox>(&editor, "Jour")->currentText(), "Lundi");
  EXPECT_EQ(editor.findChild<QLabel*>("editor.sentence")->text(), QString::fromUtf8("Chaque lundi à 7 h 00"));
  qim::writeSnapshot(&editor, 520, false, snapshotPath("AutomationEditor.png"));
  qim::writeSnapshot(&editor, 520, true, snapshotPath("AutomationEditor-dark.png"));
  // The picture is laid out as the window is: the sentence sits under the time, not over it.
  auto* sentence = editor.findChild<QLabel*>("editor.sentence");
  auto* time = editor.findChild<QWidget*>("editor.weeklyTime");
  ASSERT_TRUE(sentence && time);
  // Both positions are mapped to the editor, because coordinates relative to different parents
  // could not be compared.
  EXPECT_GE(sentence->mapTo(&editor, QPoint(0, 0)).y(), time->mapTo(&editor, QPoint(0, time->height())).y());

  QTest::mouseClick(create, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return saved == 1; }));
  const QString id = editor.form().draft.id;
  // The comparison is on text, which works because QJsonObject writes its keys in sorted order.
  // The id is random, so it is read from the form. Monday at 7:00 gives "0 7 * * 1", and persist
  // is true even though this sheet was told that Orvo does not keep tasks.
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/tasks").last().body.toStdString(),
            QString(R"({"executor":{"config":{"command":"rm -rf build"},"plugin":"shell"},"id":")" + id +
                    R"(","name":"Nuit","options":{"retries":0,"timeout":"10m"},"persist":true,"tags":["veldin"],)"
                    R"("trigger":{"schedule":"0 7 * * 1","type":"cron"}})").toStdString());
  EXPECT_FALSE(editor.isVisible());
  EXPECT_FALSE(Editor::isOpen());
}

TEST(AutomationEditorSheet, ARefusedUpdateKeepsTheSheetOpen) {
  OrvoHarness h;
  // The project list fails as well, and the sheet must still show the task's command and send its
  // update.
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(500, "{}"));
  h.orvo.on("PUT", "/api/v1/tasks/t1", FakeResponse::json(409, R"({"error":"tasks.yaml"})"));
  int saved = 0;
  Editor editor(task(QString("tasks.yaml"), QString("tasks.yaml")), true, [&] { ++saved; }, h.services());
  editor.show();
  ASSERT_TRUE(spinUntil([&] { return h.orvo.requestsTo("/api/v1/projects").size() == 1; }));
  EXPECT_EQ(editor.windowTitle(), QString::fromUtf8("Modifier l’automatisme"));
  EXPECT_EQ(byName<QLineEdit>(&editor, "Commande")->text(), "make test");
  auto* save = byName<QPushButton>(&editor, "Enregistrer");
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return editor.form().error.has_value(); }));
  // The 409 whose error names tasks.yaml is turned into a sentence that tells the user where to
  // make the change, instead of showing the status code.
  EXPECT_EQ(*editor.form().error, QString::fromUtf8("Orvo n’a pas pris l’automatisme : Cet automatisme vient de tasks.yaml : modifie-le dans le fichier."));
  EXPECT_EQ(editor.findChild<QLabel*>("editor.line")->text(), *editor.form().error);
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(saved, 0);
  // The button works again after the refusal, so the user can retry without reopening the sheet.
  EXPECT_TRUE(save->isEnabled());
}

// A QPlainTextEdit by default inserts a tab character on Tab, which would trap the keyboard in the
// field and alter the instruction sent to the agent.
TEST(AutomationEditorSheet, TabLeavesTheAgentsInstructionAndWritesNothing) {
  OrvoHarness h;
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, "[]"));
  Editor editor(std::nullopt, true, [] {}, h.services());
  editor.show();
  byName<QToolButton>(&editor, Editor::label(Editor::Kind::agent))->click();
  auto* prompt = byName<QPlainTextEdit>(&editor, "Consigne");
  ASSERT_TRUE(prompt);
  QTest::keyClicks(prompt, "Relis");
  const TabMoves moves = tabFrom(prompt);
  EXPECT_FALSE(moves.wrote);
  EXPECT_EQ(prompt->toPlainText(), "Relis");
  EXPECT_TRUE(moves.forward && moves.forward != prompt);
  EXPECT_EQ(moves.back, byName<QComboBox>(&editor, QString::fromUtf8("Rôle")));
}

// Opened again after the keyboard went on to other fields, the sheet starts again in « Nom ».
TEST(AutomationEditorSheet, OpenedAgainItStartsInTheName) {
  OrvoHarness h;
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, "[]"));
  Editor editor(std::nullopt, true, [] {}, h.services());
  auto* name = byName<QLineEdit>(&editor, "Nom");
  // The second opening is the real check: the same object is shown again after the focus was moved
  // off the name, and a Qt window remembers its last focused child.
  for (const int opening : {1, 2}) {
    SCOPED_TRACE(opening);
    editor.show();
    // QApplication::focusWidget() reports a widget only while its window is active.
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    EXPECT_EQ(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), name);
    editor.reject();
  }
}

TEST(AutomationEditorSheet, EscapeSendsNothing) {
  OrvoHarness h;
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, "[]"));
  Editor editor(std::nullopt, true, [] {}, h.services());
  editor.show();
  // Waits for the project request first, so that the count is settled at 1 and a request sent by
  // Escape would stand out.
  ASSERT_TRUE(spinUntil([&] { return h.orvo.count() == 1; }));
  QTest::keyClicks(byName<QLineEdit>(&editor, "Nom"), "Nuit");
  QTest::keyClick(&editor, Qt::Key_Escape);
  EXPECT_FALSE(editor.isVisible());
  // Gives a request queued by the closing sheet time to go out before the count is read.
  QTest::qWait(20);
  EXPECT_EQ(h.orvo.count(), 1);
}

}  // namespace

namespace {

TEST(AutomationEditorSheet, ASaveOutlivesItsSheet) {
  OrvoHarness h;
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, "[]"));
  // The 200 ms delay keeps the answer pending while the sheet is rejected and deleted below.
  h.orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, "{}").after(200));
  int saved = 0;
  auto* editor = new Editor(std::nullopt, false, [&] { ++saved; }, h.services());
  editor->show();
  Editor::Form f = editor->form();
  f.draft.name = "Nuit";
  f.command = "make test";
  // The draft is passed in directly, from an edited copy of the form, so the sheet's own fields
  // stay empty. The test holds the returned operation, which must finish without the editor: past
  // its wait for Orvo it cannot use the sheet's members, yet it still has to call the saved
  // callback.
  auto saving = editor->save(Editor::built(f));
  editor->reject();
  delete editor;
  EXPECT_FALSE(Editor::isOpen());
  await(std::move(saving));
  EXPECT_EQ(saved, 1);
}

}  // namespace
