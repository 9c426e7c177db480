// The automations screen: row lines, delete messages and menus as plain functions; loads,
// actions and their failures against the fake Orvo; the screen driven off-screen.
#include "app/orvo/AutomationsView.h"

#include "OrvoTestSupport.h"
#include "app/orvo/AutomationEditor.h"
#include "../Pixels.h"
#include "app/widgets/Look.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace veldin;
using namespace veldin::test;
using Tone = Automations::Tone;

namespace {

// The view shown at `size`, active, once its first load has ended.
void showLoaded(AutomationsView& view, QSize size) {
  view.resize(size);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
}

// « 5 derniers runs » of the watch-assets automation opened with the mouse, until its runs are
// there: `runs`, the ones shown.
void openRecentRuns(AutomationsView& view, QList<veldin::Run>& runs) {
  QTest::mouseClick(view.findChild<QToolButton*>("automations.recent.watch-assets"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return view.state().runs.contains("watch-assets"); }));
  runs = view.state().runs.value("watch-assets");
  ASSERT_FALSE(runs.isEmpty());
}

// In the editor sheet the view has open, a new automation named `name` running `command`,
// created with « Créer » until the sheet is gone and the list shows its row; `id` is its id.
void createInTheEditor(AutomationsView& view, const char* name, const char* command, QString& id) {
  QPointer<AutomationEditor> editor = view.editorSheet();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(spinUntil([&] { return !editor->form().projects.isEmpty(); }));
  QTest::keyClicks(byName<QLineEdit>(editor, "Nom"), name);
  QTest::keyClicks(byName<QLineEdit>(editor, "Commande"), command);
  id = editor->form().draft.id;
  QTest::mouseClick(byName<QPushButton>(editor, QString::fromUtf8("Créer")), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return !editor && view.findChild<QWidget*>("automations.row." + id); }));
}

ScheduledTask task(QString id, std::optional<QString> origin, std::optional<QString> source = std::nullopt) {
  ScheduledTask t;
  t.id = id;
  t.name = "Tests de nuit";
  t.trigger.type = "cron";
  t.trigger.schedule = "30 2 * * *";
  t.origin = origin;
  t.source = source;
  return t;
}

TEST(AutomationRows, LinesFollowTheTask) {
  ScheduledTask api = task("t1", QString("api"));
  api.active = true;
  api.nextRun = QDateTime(QDate(2026, 3, 5), QTime(14, 5), QTimeZone::utc());
  EXPECT_EQ(Automations::rowLines(api, QTimeZone::utc()),
            (QList<Automations::Line>{{QString::fromUtf8("Chaque jour à 2 h 30")},
                                      {"Prochaine fois : jeudi 5 mars 14:05"},
                                      {"origine : Veldin"},
                                      {"Orvo le garde au redémarrage."}}));
  ScheduledTask file = task("sync", QString("tasks.yaml"), QString("tasks.yaml"));
  file.active = false;
  file.nextRun = api.nextRun;
  EXPECT_EQ(Automations::rowLines(file, QTimeZone::utc()),
            (QList<Automations::Line>{{QString::fromUtf8("Chaque jour à 2 h 30")},
                                      {QString::fromUtf8("En pause : ne se lance plus tout seul."), Tone::orange},
                                      {QString::fromUtf8("origine : tasks.yaml (à modifier dans le fichier)")},
                                      {QString::fromUtf8("Revient au redémarrage d’Orvo (tasks.yaml).")}}));
  ScheduledTask mine = task("veldin-1a2b3c4d", std::nullopt);
  const auto lines = Automations::rowLines(mine, QTimeZone::utc());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1], (Automations::Line{QString::fromUtf8("Disparaît au redémarrage d’Orvo."), Tone::orange}));
}

TEST(AutomationRows, DeleteMessages) {
  const QString comesBack = QString::fromUtf8(
      "Orvo l’arrête maintenant, mais il vient de tasks.yaml : il reviendra au prochain redémarrage d’Orvo. Ses runs passés restent.");
  const QString gone = QString::fromUtf8("Orvo ne le lancera plus. Ses runs passés restent.");
  const struct {
    ScheduledTask task;
    QString message;
  } cases[] = {
      {task("a", QString("api"), QString("tasks.yaml")), gone},
      {task("b", QString("tasks.yaml"), QString("tasks.yaml")), comesBack},
      // Only the origin says "tasks.yaml": it still comes back.
      {task("c", QString("tasks.yaml")), comesBack},
      {task("d", std::nullopt, QString("runtime")), gone},
      {task("e", std::nullopt), gone},
  };
  for (const auto& c : cases) EXPECT_EQ(Automations::deleteMessage(c.task), c.message) << c.task.id.toStdString();
  EXPECT_EQ(Automations::deleteTitle(task("a", {})), QString::fromUtf8("Supprimer « Tests de nuit » ?"));
}

TEST(AutomationRows, MenusAndDurations) {
  using A = Automations::Action;
  EXPECT_EQ(Automations::actions(task("a", QString("api")), false),
            (QList<A>{{A::Kind::edit, QString::fromUtf8("Modifier…"), true}, {A::Kind::remove, QString::fromUtf8("Supprimer…"), true}}));
  EXPECT_EQ(Automations::actions(task("b", QString("tasks.yaml")), false),
            (QList<A>{{A::Kind::edit, QString::fromUtf8("Modifier… (dans tasks.yaml)"), false},
                      {A::Kind::remove, QString::fromUtf8("Supprimer…"), true}}));
  ScheduledTask watch = task("w", QString("api"));
  watch.trigger.type = "file_watch";
  EXPECT_EQ(Automations::actions(watch, false), (QList<A>{{A::Kind::remove, QString::fromUtf8("Supprimer…"), true}}));
  // While the task is busy, neither menu offers a second deletion.
  EXPECT_EQ(Automations::actions(watch, true), (QList<A>{{A::Kind::remove, QString::fromUtf8("Supprimer…"), false}}));
  veldin::Run run;
  run.status = "running";
  EXPECT_EQ(Automations::runDuration(run), "en cours");
  run.status = "success";
  EXPECT_EQ(Automations::runDuration(run), QString::fromUtf8("–"));
  run.durationMs = 65000;
  EXPECT_EQ(Automations::runDuration(run), "1 min 05 s");
}

TEST(AutomationRows, AReloadKeepsAnActiveFlagOrvoDoesNotSay) {
  ScheduledTask shown = task("a", {});
  shown.active = false;
  ScheduledTask said = task("b", {});
  said.active = true;
  const auto merged = Automations::merged({task("a", {}), said, task("c", {})}, {shown, task("b", {})});
  EXPECT_EQ(merged[0].active, false);
  EXPECT_EQ(merged[1].active, true);
  EXPECT_EQ(merged[2].active, std::nullopt);
  EXPECT_FALSE(Automations::orvoKeepsTasks({task("a", {})}));
  EXPECT_TRUE(Automations::orvoKeepsTasks({task("a", {}), task("b", QString(""))}));
}

struct AutomationsScreen : ::testing::Test {
  OrvoHarness h;
  void SetUp() override { h.orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc())); }
  QStringList ids(const AutomationsView& v) {
    QStringList out;
    for (const auto& t : v.state().tasks) out << t.id;
    return out;
  }
};

TEST_F(AutomationsScreen, TheLatestLoadStartedWins) {
  AutomationsView view(h.services());
  await(view.load());
  ASSERT_TRUE(ids(view).contains("sync-hub"));
  // A slow load started before the deletion answers after it with the task still listed.
  h.orvo.enqueue("GET", "/api/v1/tasks", FakeResponse::json(200, jsonBytes(QJsonObject{{"tasks", h.orvo.sample().taskRows}})).after(300));
  QJsonArray without;
  for (const auto& row : h.orvo.sample().taskRows)
    if (row.toObject()["id"] != "sync-hub") without.append(row);
  h.orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, jsonBytes(QJsonObject{{"tasks", without}})));
  h.orvo.on("DELETE", "/api/v1/tasks/sync-hub", FakeResponse::empty(204));
  const auto asked = h.orvo.requestsTo("/api/v1/tasks").size();
  auto stale = view.load();
  // The slow answer goes to that load: its request must reach Orvo before the later one.
  ASSERT_TRUE(spinUntil([&] { return h.orvo.requestsTo("/api/v1/tasks").size() == asked + 1; }));
  ScheduledTask gone;
  for (const auto& t : view.state().tasks)
    if (t.id == "sync-hub") gone = t;
  await(view.remove(gone));
  await(std::move(stale));
  EXPECT_FALSE(ids(view).contains("sync-hub"));
  EXPECT_FALSE(view.state().busy.contains("sync-hub"));
}

TEST_F(AutomationsScreen, ATaskMadeInTheEditorIsListedAsOrvoKeepsIt) {
  AutomationsView view(h.services());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
  QTest::mouseClick(view.findChild<QPushButton*>("automations.new"), Qt::LeftButton);
  auto* editor = view.findChild<AutomationEditor*>();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(spinUntil([&] { return !editor->form().projects.isEmpty(); }));
  EXPECT_EQ(editor->findChild<QLabel*>("editor.restartNote")->text(),
            QString::fromUtf8("Orvo le garde, même après un redémarrage."));
  QTest::keyClicks(byName<QLineEdit>(editor, "Nom"), "Sauvegarde");
  QTest::keyClicks(byName<QLineEdit>(editor, "Commande"), "make backup");
  const QString id = editor->form().draft.id;
  const int loads = h.orvo.requestsTo("/api/v1/tasks").size();
  QTest::mouseClick(byName<QPushButton>(editor, QString::fromUtf8("Créer")), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] {
    return view.state().busy.isEmpty() && h.orvo.requestsTo("/api/v1/tasks").size() > loads + 1 &&
           view.findChild<QWidget*>("automations.row." + id);
  }));
  QStringList lines;
  for (QLabel* l : view.findChild<QWidget*>("automations.row." + id)->findChildren<QLabel*>()) lines << l->text();
  EXPECT_TRUE(lines.contains("origine : Veldin")) << lines.join(" | ").toStdString();
  EXPECT_TRUE(lines.contains(QString::fromUtf8("Orvo le garde au redémarrage."))) << lines.join(" | ").toStdString();
  EXPECT_FALSE(lines.contains(QString::fromUtf8("Disparaît au redémarrage d’Orvo.")));
}

TEST_F(AutomationsScreen, APauseFailureKeepsTheSwitch) {
  h.orvo.on("POST", "/api/v1/tasks/veldin-nightly-tests/deactivate", FakeResponse::json(500, R"({"error":"occupé"})"));
  AutomationsView view(h.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
  auto* box = view.findChild<QCheckBox*>("automations.active.veldin-nightly-tests");
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(box->width(), 110);
  clickBox(box);
  ASSERT_TRUE(spinUntil([&] { return view.state().error.has_value() && view.state().busy.isEmpty(); }));
  EXPECT_EQ(view.state().error, QString::fromUtf8("Ça n’a pas marché : Orvo a répondu 500 : occupé Réessaie."));
  box = view.findChild<QCheckBox*>("automations.active.veldin-nightly-tests");
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(box->text(), "Actif");
  EXPECT_TRUE(view.findChild<QLabel*>("automations.errorBar")->isVisible());

  // A pause Orvo takes flips the switch and drops the next-run line before the reload answers.
  h.orvo.on("POST", "/api/v1/tasks/veldin-nightly-tests/deactivate", FakeResponse::json(200, "{}"));
  clickBox(box);
  ASSERT_TRUE(spinUntil([&] { return view.state().busy.isEmpty() && !view.state().error; }));
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/tasks/veldin-nightly-tests/deactivate").size(), 2);
}

TEST_F(AutomationsScreen, LancerMaintenantOpensTheNewRun) {
  h.orvo.on("POST", "/api/v1/tasks/sync-hub/run", FakeResponse::json(200, R"({"run_id":"run-200"})"));
  AutomationsView view(h.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
  const int before = h.orvo.requestsTo("/api/v1/tasks").size();
  QTest::mouseClick(view.findChild<QPushButton*>("automations.runNow.sync-hub"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return !h.opened->isEmpty(); }));
  EXPECT_EQ(*h.opened, QStringList{"run-200"});
  ASSERT_TRUE(spinUntil([&] { return view.state().busy.isEmpty(); }));
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/tasks").size(), before + 1);
}

TEST_F(AutomationsScreen, TheSwitchPressedFromTheKeyboardKeepsTheFocusThroughTheReload) {
  h.orvo.on("POST", "/api/v1/tasks/veldin-nightly-tests/deactivate", FakeResponse::json(200, "{}"));
  AutomationsView view(h.services());
  ASSERT_NO_FATAL_FAILURE(showLoaded(view, QSize(900, 600)));
  const QString name = "automations.active.veldin-nightly-tests";
  QCheckBox* box = view.findChild<QCheckBox*>(name);
  ASSERT_TRUE(box);
  // A row the last load made shows on a later turn: only then does it take the focus.
  ASSERT_TRUE(spinUntil([&] { return box->isVisible(); }));
  box->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), box);
  const int loads = h.orvo.requestsTo("/api/v1/tasks").size();
  QTest::keyClick(box, Qt::Key_Space);
  ASSERT_TRUE(spinUntil([&] {
    return view.state().busy.isEmpty() && h.orvo.requestsTo("/api/v1/tasks").size() > loads;
  }));
  // The page was built again, and the focus is on the same task's switch, so a second Space
  // acts on it.
  ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name; }));
  EXPECT_NE(QApplication::focusWidget(), box);
}

// A reload that leaves the focused control in place (the header's buttons, a row whose task did
// not change) leaves the focus on it; so does the reload after the editor made a task.
TEST_F(AutomationsScreen, AReloadLeavesTheFocusOnTheControlThatKeptItsPlace) {
  AutomationsView view(h.services());
  ASSERT_NO_FATAL_FAILURE(showLoaded(view, QSize(900, 600)));
  for (const QString name : {"automations.refresh", "automations.new", "automations.runNow.sync-hub"}) {
    SCOPED_TRACE(name.toStdString());
    auto* control = view.findChild<QWidget*>(name);
    ASSERT_TRUE(control);
    ASSERT_TRUE(spinUntil([&] { return control->isVisible(); }));
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
    await(view.load());
    EXPECT_EQ(QApplication::focusWidget(), control);
  }
  auto* add = view.findChild<QPushButton*>("automations.new");
  add->setFocus(Qt::TabFocusReason);
  QTest::keyClick(add, Qt::Key_Space);
  QString id;
  ASSERT_NO_FATAL_FAILURE(createInTheEditor(view, "Sauvegarde", "make backup", id));
  // The sheet gone, the window is the active one again.
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  EXPECT_EQ(QApplication::focusWidget(), add);
}

// With a "5 derniers runs" section open, each reload fetches its runs again, and they come after
// the row acted on was redrawn: the focus stays on the control pressed with Space, also once the
// run's sheet that « Lancer maintenant » opened has closed.
TEST_F(AutomationsScreen, ASwitchOrARunPressedFromTheKeyboardKeepsTheFocusWhileAnotherRowReloads) {
  h.orvo.on("POST", "/api/v1/tasks/sync-hub/run", FakeResponse::json(200, R"({"run_id":"run-200"})"));
  h.orvo.on("POST", "/api/v1/tasks/veldin-nightly-tests/deactivate", FakeResponse::json(200, "{}"));
  OrvoServices services = h.services();
  QWidget sheet;
  services.openRun = [&](const QString&) {
    sheet.show();
    QApplication::setActiveWindow(&sheet);
  };
  AutomationsView view(services);
  ASSERT_NO_FATAL_FAILURE(showLoaded(view, QSize(900, 600)));
  QTest::mouseClick(view.findChild<QToolButton*>("automations.recent.watch-assets"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return view.state().runs.contains("watch-assets"); }));
  for (const QString name : {"automations.runNow.sync-hub", "automations.active.veldin-nightly-tests"}) {
    SCOPED_TRACE(name.toStdString());
    auto* control = view.findChild<QWidget*>(name);
    ASSERT_TRUE(control);
    ASSERT_TRUE(spinUntil([&] { return control->isVisible(); }));
    control->setFocus(Qt::TabFocusReason);
    const int fetches = h.orvo.requestsTo("/api/v1/runs").size();
    QTest::keyClick(control, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] {
      return view.state().busy.isEmpty() && h.orvo.requestsTo("/api/v1/runs").size() > fetches &&
             view.state().runs.contains("watch-assets");
    }));
    sheet.hide();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name.toStdString());
  }
}

// The buttons that open a run (the last run, the rows of "5 derniers runs") open it on Return
// and Enter too, as the window's other rows that lead somewhere.
TEST_F(AutomationsScreen, ARunsButtonOpensItOnReturnAndEnter) {
  AutomationsView view(h.services());
  ASSERT_NO_FATAL_FAILURE(showLoaded(view, QSize(900, 700)));
  QList<veldin::Run> runs;
  ASSERT_NO_FATAL_FAILURE(openRecentRuns(view, runs));
  const QString last = *view.state().tasks[ids(view).indexOf("watch-assets")].lastRun->runID;
  const struct {
    QString button;
    QString run;
  } buttons[] = {{"automations.lastRun.watch-assets", last},
                 {"automations.run." + runs.last().runID, runs.last().runID}};
  for (const auto& b : buttons)
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(b.button.toStdString() + (key == Qt::Key_Return ? " Return" : " Enter"));
      auto* button = view.findChild<QPushButton*>(b.button);
      ASSERT_TRUE(button);
      ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
      button->setFocus(Qt::TabFocusReason);
      h.opened->clear();
      QTest::keyClick(button, key);
      EXPECT_EQ(*h.opened, QStringList{b.run});
    }
}

// A run's row leaves its texts clear of the focus frame drawn around it (2 px at its edges): the
// frame does not cover the end of the duration or the start of the status.
TEST_F(AutomationsScreen, ARunsRowKeepsItsTextsClearOfTheFocusFrame) {
  AutomationsView view(h.services());
  ASSERT_NO_FATAL_FAILURE(showLoaded(view, QSize(900, 700)));
  QList<veldin::Run> runs;
  ASSERT_NO_FATAL_FAILURE(openRecentRuns(view, runs));
  for (const veldin::Run& run : runs) {
    auto* button = view.findChild<QPushButton*>("automations.run." + run.runID);
    ASSERT_TRUE(button);
    ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
    const QRect clear = button->rect().adjusted(3, 0, -3, 0);
    for (const QLabel* text : button->findChildren<QLabel*>())
      EXPECT_TRUE(clear.contains(text->geometry())) << text->text().toStdString();
  }
}

// Tab goes through the rows from top to bottom, also after a row was drawn again (its runs
// opened) and after a new task took its place at the top.
TEST_F(AutomationsScreen, TabFollowsTheRowsAsShown) {
  AutomationsView view(h.services());
  ASSERT_NO_FATAL_FAILURE(showLoaded(view, QSize(900, 600)));
  // The rows Tab passes through, from the first control of the top row until it leaves the list.
  const auto tabbed = [&] {
    QStringList rows;
    auto* top = view.findChild<QWidget*>("automations.row." + view.state().tasks.first().id);
    for (QWidget* w : top->findChildren<QWidget*>())
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    QSet<QWidget*> seen;
    for (QWidget* at = QApplication::focusWidget(); at && !seen.contains(at); at = QApplication::focusWidget()) {
      seen.insert(at);
      QWidget* row = at;
      while (row && !row->objectName().startsWith("automations.row.")) row = row->parentWidget();
      if (!row) break;
      const QString id = row->objectName().mid(QString("automations.row.").size());
      if (rows.isEmpty() || rows.last() != id) rows << id;
      QTest::keyClick(at, Qt::Key_Tab);
    }
    return rows.join(" ").toStdString();
  };
  EXPECT_EQ(tabbed(), ids(view).join(" ").toStdString());
  QTest::mouseClick(view.findChild<QToolButton*>("automations.recent.sync-hub"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return view.state().runs.contains("sync-hub"); }));
  EXPECT_EQ(tabbed(), ids(view).join(" ").toStdString());
  view.newAutomation();
  QString id;
  ASSERT_NO_FATAL_FAILURE(createInTheEditor(view, "Archiver", "make archive", id));
  ASSERT_EQ(view.state().tasks.first().id, id);
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  EXPECT_EQ(tabbed(), ids(view).join(" ").toStdString());
}

// The editor opens with the keyboard in « Nom », each time; neither its form nor the list is a
// Tab stop of its own (they only scroll): Tab goes from the header straight to the first row, and
// round the sheet through its fields only.
TEST_F(AutomationsScreen, TheEditorOpensInItsNameAndNoScrollAreaTakesTheFocus) {
  AutomationsView view(h.services());
  ASSERT_NO_FATAL_FAILURE(showLoaded(view, QSize(900, 600)));
  auto* refresh = view.findChild<QWidget*>("automations.refresh");
  refresh->setFocus(Qt::TabFocusReason);
  QTest::keyClick(refresh, Qt::Key_Tab);
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_TRUE(view.findChild<QWidget*>("automations.row." + view.state().tasks.first().id)
                  ->isAncestorOf(QApplication::focusWidget()))
      << QApplication::focusWidget()->metaObject()->className();
  for (const int opening : {1, 2}) {
    SCOPED_TRACE(opening);
    view.newAutomation();
    QPointer<AutomationEditor> editor = view.editorSheet();
    ASSERT_TRUE(editor);
    // Made the active window, as the window system does with a sheet.
    QApplication::setActiveWindow(editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    auto* name = byName<QLineEdit>(editor, "Nom");
    EXPECT_EQ(QApplication::focusWidget(), name);
    QTest::keyClicks(QApplication::focusWidget(), "Nuit");
    EXPECT_EQ(name->text(), "Nuit");
    // Round the sheet once (a time field takes a Tab per part of the time).
    QStringList stops;
    QWidget* start = QApplication::focusWidget();
    for (int tabs = 0; tabs < 50 && QApplication::focusWidget() && (tabs == 0 || QApplication::focusWidget() != start);
         ++tabs) {
      QWidget* at = QApplication::focusWidget();
      EXPECT_FALSE(qobject_cast<QScrollArea*>(at)) << stops.join(" | ").toStdString();
      if (stops.isEmpty() || stops.last() != at->accessibleName()) stops << at->accessibleName();
      QTest::keyClick(at, Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), start);
    EXPECT_TRUE(stops.contains("Projet") && stops.contains("Durée max") && stops.contains("Annuler"))
        << stops.join(" | ").toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return !editor; }));
  }
}

TEST_F(AutomationsScreen, DeleteAfterConfirmation) {
  h.orvo.on("DELETE", "/api/v1/tasks/sync-hub", FakeResponse::empty(204));
  AutomationsView view(h.services());
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
  ScheduledTask sync;
  for (const auto& t : view.state().tasks)
    if (t.id == "sync-hub") sync = t;
  view.confirmDelete(sync);
  QMessageBox* box = view.deleteDialog();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QString::fromUtf8("Supprimer « Synchro Tessaret » ?"));
  EXPECT_TRUE(box->informativeText().contains("il reviendra"));
  ASSERT_TRUE(view.state().toDelete);
  auto* yes = byName<QPushButton>(box, "Supprimer");
  ASSERT_TRUE(yes);
  yes->click();
  auto deletes = [&] {
    int n = 0;
    for (const auto& r : h.orvo.requestsTo("/api/v1/tasks/sync-hub")) n += r.method == "DELETE";
    return n;
  };
  ASSERT_TRUE(spinUntil([&] { return deletes() == 1 && view.state().busy.isEmpty(); }));
  EXPECT_FALSE(view.state().toDelete);
}

TEST_F(AutomationsScreen, RecentRunsAreFetchedOncePerLoad) {
  AutomationsView view(h.services());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
  QTest::mouseClick(view.findChild<QToolButton*>("automations.recent.veldin-nightly-tests"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return view.state().runs.contains("veldin-nightly-tests"); }));
  QTest::mouseClick(view.findChild<QToolButton*>("automations.recent.veldin-nightly-tests"), Qt::LeftButton);
  QTest::mouseClick(view.findChild<QToolButton*>("automations.recent.veldin-nightly-tests"), Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/runs").size(), 1);
  EXPECT_FALSE(view.state().runs["veldin-nightly-tests"].isEmpty());
  qim::writeSnapshot(&view, 900, false, snapshotPath("Automations.png"));
  qim::writeSnapshot(&view, 900, true, snapshotPath("Automations-dark.png"));
}

TEST_F(AutomationsScreen, RowsChangeInPlaceAndTheListKeepsItsScrollPosition) {
  AutomationsView view(h.services());
  view.resize(900, 260);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
  auto* list = view.findChild<QScrollArea*>("automations.list");
  ASSERT_TRUE(list);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_TRUE(spinUntil([&] { return bar->maximum() > 0; }));
  bar->setValue(bar->maximum());
  const int at = bar->value();
  ASSERT_GT(at, 0);
  const QString lowest = view.state().tasks.last().id;
  QWidget* row = view.findChild<QWidget*>("automations.row." + lowest);
  ASSERT_TRUE(row);
  // Opening a lower task's runs, then a reload: the same list, the same rows, the same place.
  QTest::mouseClick(view.findChild<QToolButton*>("automations.recent." + lowest), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return view.state().runs.contains(lowest); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.findChild<QScrollArea*>("automations.list"), list);
  EXPECT_EQ(view.findChild<QWidget*>("automations.row." + lowest), row);
  EXPECT_EQ(bar->value(), at);
  await(view.load());
  ASSERT_TRUE(spinUntil([&] { return view.state().runs.contains(lowest); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.findChild<QScrollArea*>("automations.list"), list);
  EXPECT_EQ(bar->value(), at);
  EXPECT_TRUE(view.findChild<QWidget*>("automations.runs." + lowest));
  // Scrolled to the very bottom, under the open section: while a reload fetches its runs again,
  // the section shows those it has, so the list neither shrinks nor moves.
  bar->setValue(bar->maximum());
  const int bottom = bar->value();
  ASSERT_GT(bottom, at);
  const int fetches = h.orvo.requestsTo("/api/v1/runs").size();
  await(view.load());
  ASSERT_TRUE(spinUntil([&] {
    return h.orvo.requestsTo("/api/v1/runs").size() > fetches && view.state().runs.contains(lowest);
  }));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(bar->value(), bottom);
  EXPECT_EQ(bar->maximum(), bottom);
}

// The labels of the last-run button draw with the button's text role: they must still take
// the status and secondary colours, light and dark.
TEST_F(AutomationsScreen, LastRunLabelsInsideTheirButtonKeepTheirColours) {
  AutomationsView view(h.services());
  view.resize(900, 700);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return view.state().loaded; }));
  for (const bool dark : {false, true}) {
    qim::applyAppearance(&view, qim::Appearance::forDark(dark));
    auto* button = view.findChild<QPushButton*>("automations.lastRun.watch-assets");
    ASSERT_TRUE(button);
    const QList<QLabel*> labels = button->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    QLabel* status = labels[0];
    QLabel* when = labels[1];
    EXPECT_EQ(status->text(), QString::fromUtf8("Trop long"));
    const auto red = [](QColor c) { return c.red() > 170 && c.green() < 110 && c.blue() < 110; };
    EXPECT_GT(countPixels(button, status, red), 10) << dark;
    // The date: grey ink near the look's secondary colour, nothing of the primary text colour.
    const Look look = Look::forDark(dark);
    EXPECT_GT(countPixels(button, when, [&](QColor c) { return nearColour(c, look.secondary, 24); }), 5) << dark;
    EXPECT_EQ(countPixels(button, when, [&](QColor c) { return nearColour(c, look.primary, 24); }), 0) << dark;
  }
}

TEST(AutomationsScreenAlone, WithoutAKeyThePlaceholderSaysSo) {
  OrvoHarness h;
  h.noKey = true;
  AutomationsView view(h.services());
  await(view.load());
  EXPECT_EQ(view.state().error, QString::fromUtf8("Clé Orvo introuvable (/home/x/.config/pesk/api_key)."));
  EXPECT_TRUE(view.state().loaded);
  EXPECT_TRUE(view.findChild<QWidget*>("automations.placeholder"));
}

}  // namespace
