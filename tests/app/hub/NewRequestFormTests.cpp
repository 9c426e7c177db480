// The new-request sheet against the fake Orvo and the fake hub and forum: the request made from
// a report or a link, the pickers and templates, files dropped or pasted on the instructions, and
// the launch with its hand-over to whoever opened the sheet.
#include "app/hub/NewRequestForm.h"

#include "app/hub/ReportView.h"
#include "app/Framed.h"
#include "app/TabKey.h"
#include "app/services/OpenRef.h"
#include "app/shell/RootWindow.h"
#include "app/services/TessaretSession.h"
#include "core/hub/TessaretEndpoints.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "support/FakeHub.h"
#include "HubTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace veldin;
using namespace veldin::test;
namespace Endpoints = TessaretAPI::Endpoints;
using Source = ReportRef::Source;

namespace {

// Drives the new-request sheet through its widgets and its own functions, then checks its state,
// the files it keeps and the requests that reach the fake servers. The fixture holds the fake hub
// and Orvo, a signed-in session and a captures folder; form() makes a sheet, waits until its
// request is prepared and records what it hands over after a launch. The answers a launch needs
// must be registered before it starts, with acceptLaunch() or by hand. Hand-overs pile up in the
// fixture, so a test that launches several times clears them between launches.
constexpr auto kProjects = R"({"projects":[
    {"id":"p10","name":"Projet 10"},
    {"id":"pel","name":"Pellory","hub_product":"pellory","status":"active"},
    {"id":"old","name":"Ancien","status":"archived"},
    {"id":"p2","name":"Projet 2"}]})";

// By default a tracker bug of "pellory", which is the hub_product of project "pel" in kProjects,
// so the sheet finds its project. A product such as "zarni" matches none and leaves the project
// empty.
Report report(Source source, const QString& id, const QString& type = "bug", const QString& product = "pellory") {
  Report r = Report::placeholder(ReportRef{source, id});
  r.title = "L’export PDF coupe la dernière page";
  r.status = "new";
  r.type = type;
  r.project = product;
  return r;
}

// The last argument ends up in the request's slug: "a1b2c3" gives "demande-a1b2c3", which names
// the folder its files are kept in and becomes part of the task's id.
RequestLink link() {
  return RequestLink(RequestTemplate::improvement, "Un export plus rapide", "Le devis met dix secondes.",
                     QString("pellory"), std::nullopt, "a1b2c3");
}

// Masked with 0777 to drop the file type and keep the permissions. A path that stat cannot read
// gives 0, which fails a comparison with 0600 or 0700.
mode_t mode(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// Makes the parent folders first, since QFile does not create them, and returns the path so that a
// call can stand directly inside a list of URLs.
QString write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(data);
  return path;
}

// A real PNG encoded in memory. The colour lets a test make several images whose contents differ.
QByteArray pngBytes(QColor colour = Qt::red) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return out;
}

// GoogleTest makes a new instance for each test, so answers, kept files and hand-overs do not pass
// from one test to another, only between the cases looped over inside one.
class RequestForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test's body from running, so a fake that could not listen
    // shows here rather than as a string of unrelated failures.
    ASSERT_TRUE(hub.listening());
    ASSERT_TRUE(orvo.orvo.listening());
    hub.setForumKey("forum-key");
    session = signedInSession(hub, orvo);
    captures = orvo.dir.filePath("captures");
    orvo.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, kProjects));
  }

  NewRequestForm::Services services() {
    NewRequestForm::Services s;
    s.orvo = orvo.services();
    // A fixed time makes the name of a pasted image predictable: 5 March 2026 at 14:05:09 gives
    // "collage-2026-03-05-14-05-09.png".
    s.orvo.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(14, 5, 9)); };
    s.hub.session = session.get();
    s.hub.secrets = SecretStore::shared();
    s.hub.send = hub.sender();
    s.captures = captures;
    return s;
  }

  // A prepared sheet; `launched` records each hand-over, and whether the sheet was closed then.
  std::unique_ptr<NewRequestForm> form(NewRequestForm::Origin origin) {
    auto f = std::make_unique<NewRequestForm>(
        std::move(origin),
        [this](QString task, QString run, std::optional<QString> note) -> QCoro::Task<void> {
          // Visibility is read at the moment of the hand-over, so false means the sheet had closed
          // first. A sheet never shown also gives false, so the value tells something only in a
          // test that called show().
          handed << Handed{task, run, note, shown && shown->isVisible()};
          co_return;
        },
        services());
    // Not owned: it points to the sheet made last, and is replaced by the next call.
    shown = f.get();
    // Once this returns, tests can read state().request directly. A test that needs the moment
    // before the request is ready has to build its sheet itself.
    await(f->prepare());
    return f;
  }

  // The fake Orvo creates the task "veldin-<slug>-abc123" and starts it as `run`.
  void acceptLaunch(const QString& slug, const QString& run = "r-1") {
    // With no task listed, the launch finds nothing to take up again and creates one.
    orvo.orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[]})"));
    // The id answered here is the one the run is then asked for: slug "bug-17" gives
    // "veldin-bug-17-abc123" and the path ending in "/veldin-bug-17-abc123/run". A slug other than
    // the sheet's would leave the run without its answer.
    orvo.orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, jsonBytes({{"id", "veldin-" + slug + "-abc123"}})));
    orvo.orvo.on("POST", "/api/v1/tasks/veldin-" + slug + "-abc123/run", FakeResponse::json(200, jsonBytes({{"run_id", run}})));
  }

  static QComboBox* combo(QWidget* f, const QString& name) { return byName<QComboBox>(f, name); }
  static QPushButton* button(QWidget* f, const QString& name) { return byName<QPushButton>(f, name); }

  struct Handed {
    QString task, run;
    std::optional<QString> note;
    bool sheetVisible;
  };

  FakeHub hub;
  OrvoHarness orvo;
  // Declared after the two fakes it is made from, so it is destroyed before them.
  std::unique_ptr<TessaretSession> session;
  QString captures;
  QList<Handed> handed;
  NewRequestForm* shown = nullptr;
};

}  // namespace

TEST_F(RequestForm, ARequestIsPreparedFromItsOrigin) {
  struct Case {
    const char* what;
    NewRequestForm::Origin origin;
    QString title, projectID, role, priority, headline;
    RequestTemplate chosen;
    bool tracker;
  };
  Report severe = report(Source::tracker, "17");
  // A critical bug must come out with the priority "high", against "low" for the idea and "normal"
  // for the link.
  severe.gravity = "critical";
  const QList<Case> cases{
      {"tracker bug of a known product", NewRequestForm::Origin::report(severe),
       "Bug : L’export PDF coupe la dernière page", "pel", "dev", "high",
       "Tes consignes (le contexte du bug est déjà là)", RequestTemplate::bug, true},
      {"forum idea of an unknown product", NewRequestForm::Origin::report(report(Source::community, "5", "idee", "zarni")),
       "Idée : L’export PDF coupe la dernière page", "", "architect", "low",
       "Tes consignes (le contexte du sujet est déjà là)", RequestTemplate::idea, false},
      {"link from a family app", NewRequestForm::Origin::link(link()), "Amélioration : Un export plus rapide", "pel",
       "dev", "normal", "Tes consignes (le texte reçu est déjà là)", RequestTemplate::improvement, false},
  };
  // Each case gets its own sheet, so the project chosen at the end of one does not reach the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = form(c.origin);
    const auto& request = f->state().request;
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title, c.title);
    EXPECT_EQ(request->projectID, c.projectID);
    EXPECT_EQ(request->role, c.role);
    EXPECT_EQ(request->priority, c.priority);
    EXPECT_EQ(request->worker, "claude");
    EXPECT_EQ(f->state().chosen, c.chosen);
    EXPECT_EQ(f->state().error, std::nullopt);
    // The template's text must follow its heading directly, whatever context the origin put before
    // it.
    EXPECT_TRUE(request->instructions.contains("Ce que je veux :\n" + c.chosen.wants()));
    EXPECT_EQ(f->findChild<QLabel*>("newRequest.headline")->text(), c.headline);
    EXPECT_EQ(f->findChild<QLabel*>("newRequest.stripLine")->text(), NewRequestForm::emptyStrip(c.origin));
    // The strip's text depends on the origin alone: only for a tracker bug does it say that files
    // also go to the bug.
    EXPECT_EQ(NewRequestForm::emptyStrip(c.origin).contains("vont aussi sur le bug"), c.tracker);
    // Archived projects are left out; names sort as the file browser does (2 before 10).
    QComboBox* project = combo(f.get(), "Projet Orvo");
    QStringList shownNames;
    for (int i = 0; i < project->count(); ++i) shownNames << project->itemText(i);
    EXPECT_EQ(shownNames, (QStringList{"Choisis un projet", "Pellory", "Projet 2", "Projet 10"}));
    // The pickers carry ids as their data and names as their text, so the selection is compared
    // with the request's own values, an empty project being the placeholder's.
    EXPECT_EQ(project->currentData().toString(), c.projectID);
    EXPECT_EQ(combo(f.get(), "Agent")->currentData().toString(), c.role);
    EXPECT_EQ(combo(f.get(), "Priorité")->currentData().toString(), c.priority);
    // "Lancer" waits for a project.
    EXPECT_EQ(button(f.get(), "Lancer")->isEnabled(), !c.projectID.isEmpty());
    // Matters most for the "zarni" case, where "Lancer" was disabled until now; in the other two
    // it was enabled already and must stay so.
    project->setCurrentIndex(project->findData("p2"));
    EXPECT_EQ(f->state().request->projectID, "p2");
    EXPECT_TRUE(button(f.get(), "Lancer")->isEnabled());
  }
}

TEST_F(RequestForm, WithoutOrvoTheRequestIsStillMadeButCannotBeLaunched) {
  // Makes the harness's Orvo client fail for want of a key, so the projects cannot be read.
  orvo.noKey = true;
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  ASSERT_TRUE(f->state().request);
  EXPECT_TRUE(f->state().projects.isEmpty());
  ASSERT_TRUE(f->state().error);
  EXPECT_EQ(*f->state().error, PeskError::noKey("/home/x/.config/pesk/api_key").errorDescription());
  EXPECT_EQ(f->findChild<QLabel*>("newRequest.error")->text(), *f->state().error);
  // isVisibleTo() asks whether the widget would show if the sheet did. The sheet is not shown
  // here, so isVisible() would be false in every case and prove nothing.
  EXPECT_FALSE(f->findChild<QWidget*>("newRequest.busy")->isVisibleTo(f.get()));
  // The one entry left is the "Choisis un projet" placeholder, which is why "Lancer" stays
  // disabled.
  EXPECT_EQ(combo(f.get(), "Projet Orvo")->count(), 1);
  EXPECT_FALSE(button(f.get(), "Lancer")->isEnabled());
}

TEST_F(RequestForm, TheReportsScreenshotIsKeptAndNamedAtTheEndOfTheBrief) {
  Report r = report(Source::tracker, "17");
  r.screenshot = pngBytes();
  auto f = form(NewRequestForm::Origin::report(r));
  // The screenshot sits directly in the captures folder under the slug, while files added later go
  // into the "bug-17" folder beside it.
  const QString shot = captures + "/bug-17.png";
  ASSERT_TRUE(QFile::exists(shot));
  EXPECT_EQ(mode(shot), 0600u);
  // The expected text is rebuilt in the same order, first the brief that names the kept file, then
  // the bug template, so another path or order in the sheet shows as a difference.
  EXPECT_EQ(f->state().request->instructions, [&] {
    TaskRequest expected(r.ref, "t", "", r.brief(shot));
    expected.apply(RequestTemplate::bug, false);
    return expected.instructions;
  }());

  // A screenshot that cannot be kept is left out; the request is still made.
  write(orvo.dir.filePath("blocked"), "not a folder");
  NewRequestForm::Services s = services();
  // The captures path is an ordinary file, so no folder or picture can be made under it, whatever
  // rights the test runs with.
  s.captures = orvo.dir.filePath("blocked");
  NewRequestForm blocked(NewRequestForm::Origin::report(r), {}, s);
  await(blocked.prepare());
  ASSERT_TRUE(blocked.state().request);
  // The brief must be the one without a screenshot: naming a file that was not kept would send the
  // agent to a path that does not exist.
  EXPECT_TRUE(blocked.state().request->instructions.startsWith(r.brief(std::nullopt)));
  EXPECT_EQ(blocked.state().error, std::nullopt);
}

TEST_F(RequestForm, TemplatesKeepWhatTheUserWroteAndBlankInstructionsCannotLaunch) {
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  f->show();
  auto* editor = f->findChild<QPlainTextEdit*>("newRequest.instructions");
  ASSERT_TRUE(editor);
  // The editor and the request start out equal; the steps below rely on each following the other.
  EXPECT_EQ(editor->toPlainText(), f->state().request->instructions);

  // Untouched, the template's text follows the button.
  QTest::mouseClick(button(f.get(), "Idée"), Qt::LeftButton);
  EXPECT_TRUE(editor->toPlainText().endsWith(RequestTemplate(RequestTemplate::idea).wants()));
  EXPECT_EQ(combo(f.get(), "Agent")->currentText(), "Architecte");
  EXPECT_EQ(combo(f.get(), "Priorité")->currentText(), "Basse");
  EXPECT_TRUE(button(f.get(), "Idée")->isChecked());
  EXPECT_FALSE(button(f.get(), "Bug")->isChecked());
  EXPECT_EQ(button(f.get(), "Idée")->toolTip(), "Remplit l’agent, la priorité et « Ce que je veux » pour idée.");

  // Typed by the user, it stays.
  editor->moveCursor(QTextCursor::End);
  // The idea's text ends with "Pour qui : ", so the typed words complete that line. From then on
  // the text is the user's, and a click on "Bug" changes the agent but not what is written.
  QTest::keyClicks(editor, "les commerciaux");
  QTest::mouseClick(button(f.get(), "Bug"), Qt::LeftButton);
  EXPECT_TRUE(editor->toPlainText().endsWith("Pour qui : les commerciaux"));
  EXPECT_EQ(f->state().request->instructions, editor->toPlainText());
  EXPECT_EQ(combo(f.get(), "Agent")->currentText(), "Développeur");

  // Spaces, tabs and line breaks alone count as blank, so a check for an empty string would not be
  // enough to hold "Lancer" back.
  editor->setPlainText("  \n\t\n ");
  EXPECT_FALSE(button(f.get(), "Lancer")->isEnabled());
  editor->setPlainText("Corrige.");
  EXPECT_TRUE(button(f.get(), "Lancer")->isEnabled());
}

TEST_F(RequestForm, TheWorkerChosenLastIsTheNextRequestsToo) {
  {
    // The inner block destroys this sheet before the next is made, so the choice can only come
    // back through the saved defaults.
    auto f = form(NewRequestForm::Origin::link(link()));
    EXPECT_EQ(f->state().request->worker, "claude");
    QComboBox* worker = combo(f.get(), "Qui s’en charge ?");
    worker->setCurrentIndex(worker->findData("vemmet"));
    EXPECT_EQ(f->state().request->worker, "vemmet");
  }
  // Read through a new copy of the services, which shows the choice was stored under
  // "requestWorker" and not merely held by the sheet.
  EXPECT_EQ(orvo.services().defaults.string("requestWorker"), QString("vemmet"));
  // Another kind of origin on purpose: the worker is remembered for whatever request comes next,
  // not for links alone.
  auto next = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  EXPECT_EQ(next->state().request->worker, "vemmet");
  EXPECT_EQ(combo(next.get(), "Qui s’en charge ?")->currentText(), "Vemmet · petit bug, sur ce Mac");
}

TEST_F(RequestForm, APastedImageBecomesACaptureChip) {
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  auto* editor = f->findChild<QPlainTextEdit*>("newRequest.instructions");
  const QString before = editor->toPlainText();
  auto* mime = new QMimeData;
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  mime->setImageData(image);
  // The clipboard takes ownership of the mime data, so it is allocated with new and never deleted
  // here.
  QApplication::clipboard()->setMimeData(mime);
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);

  const QString expected = captures + "/bug-17/collage-2026-03-05-14-05-09.png";
  // The picture is not kept at once, so the test waits for the attachment to appear. Its folder is
  // named after the slug, "bug-17".
  WAIT_EQ(f->state().request->attachments, QStringList{expected}, 5000);
  EXPECT_EQ(editor->toPlainText(), before);  // nothing typed in
  EXPECT_FALSE(QImage(expected).isNull());
  // Captures may show private things: the file is readable by its owner only, and so is the folder
  // that holds it.
  EXPECT_EQ(mode(expected), 0600u);
  EXPECT_EQ(mode(captures + "/bug-17"), 0700u);
  auto* remove = byName<QToolButton>(f.get(), "Retirer collage-2026-03-05-14-05-09.png");
  ASSERT_TRUE(remove);

  // Removing the chip leaves the file where the agent may still read it.
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_TRUE(f->state().request->attachments.isEmpty());
  EXPECT_TRUE(QFile::exists(expected));

  // Copied text that also comes as a picture (a spreadsheet's cells) goes in as text.
  auto* cells = new QMimeData;
  // Both text and picture are offered; if the picture were taken first, copied cells would turn
  // into a chip instead of text.
  cells->setText("A1\tB1");
  cells->setImageData(image);
  QApplication::clipboard()->setMimeData(cells);
  editor->moveCursor(QTextCursor::End);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(editor->toPlainText().endsWith("A1\tB1"));
  // A copied file is kept like a dropped one.
  auto* files = new QMimeData;
  // Only a file's address is on the clipboard, so its content must be copied: "in/trace.log"
  // becomes "bug-17/trace.log" under captures, and the path is not typed into the editor.
  files->setUrls({QUrl::fromLocalFile(write(orvo.dir.filePath("in/trace.log"), "trace"))});
  QApplication::clipboard()->setMimeData(files);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  WAIT_EQ(f->state().request->attachments, QStringList{captures + "/bug-17/trace.log"}, 5000);
  EXPECT_TRUE(editor->toPlainText().endsWith("A1\tB1"));
  // The clipboard belongs to the whole process, so it is emptied to keep this content out of the
  // tests that follow.
  QApplication::clipboard()->clear();
}

// The sheet opens while the request is being made, the fields hidden: once they show, the
// keyboard is in the instructions, and later changes leave it where the user took it. The
// attachments' strip only scrolls: it is no Tab stop, its chips' buttons are.
TEST_F(RequestForm, TheKeyboardLandsInTheInstructionsOnceTheFieldsShow) {
  // Built directly, because form() returns only once the request is ready, and here the sheet must
  // show before that.
  NewRequestForm f(NewRequestForm::Origin::link(link()), {}, services());
  f.show();
  QApplication::setActiveWindow(&f);
  // Qt reports a focus widget only for an active window, so the focus checks below depend on this
  // one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  WAIT_TRUE(f.state().request.has_value(), 5000);
  auto* editor = byName<QPlainTextEdit>(&f, "Consignes");
  ASSERT_TRUE(editor);
  WAIT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(editor), 5000);

  QComboBox* project = combo(&f, "Projet Orvo");
  // Moves the keyboard away from the instructions, so that a sheet pulling it back after the next
  // two changes would be caught.
  project->setFocus(Qt::TabFocusReason);
  f.choose(RequestTemplate::bug);
  f.keep("x", "journal.txt", "demande-a1b2c3");
  // Lets queued work run, so a focus change put off until the event loop would show in the check
  // below.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), project);

  // The strip is no stop between the instructions and the pickers; its chip's button is one.
  QTest::keyClick(project, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "Retirer journal.txt");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(editor));
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "Retirer journal.txt");
}

// Tab goes through the sheet in the order it reads: the attachments' chips, added once the sheet
// is open, come right after the instructions they sit under, before the pickers and the buttons,
// also when the strip is made again; Shift+Tab goes back the same way.
TEST_F(RequestForm, TabReachesTheAttachmentsWhereTheyStand) {
  auto f = form(NewRequestForm::Origin::link(link()));
  f->show();
  QApplication::setActiveWindow(f.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
  auto* editor = byName<QPlainTextEdit>(f.get(), "Consignes");
  ASSERT_TRUE(editor);
  // The stops from the instructions round to them again, by the key.
  const auto round = [&](Qt::Key key) {
    // A round starts from the instructions and ends when the focus is back there, so the editor
    // itself is not among the stops.
    editor->setFocus(Qt::TabFocusReason);
    QStringList stops;
    // The bound ends the loop if the focus never returns to the instructions; the stops gathered
    // by then make the comparison fail instead of hanging the test.
    for (int i = 0; i < 30; ++i) {
      QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      if (QApplication::focusWidget() == editor) break;
      stops << QApplication::focusWidget()->accessibleName();
    }
    return stops;
  };
  QStringList templates;
  // The template buttons stand before the instructions, so a round that starts at the instructions
  // meets them last, after "Lancer" has wrapped round to the top.
  for (const RequestTemplate& t : RequestTemplate::allCases()) templates << t.label();
  const QStringList after = {"Projet Orvo", "Agent", "Priorité", "Qui s’en charge ?", "Annuler", "Lancer"};
  struct Case {
    const char* what;
    std::function<void()> change;
    QStringList chips;
  };
  const Case cases[] = {
      {"two files kept", [&] {
         f->keep("x", "journal.txt", "demande-a1b2c3");
         f->keep("y", "trace.log", "demande-a1b2c3");
       }, {"Retirer journal.txt", "Retirer trace.log"}},
      {"one taken out, one more kept", [&] {
         // Goes on from the first case: "journal.txt" is taken out, "trace.log" stays, and
         // "capture.png" must come after it, not at the end of the sheet.
         f->remove(f->state().request->attachments.first());
         f->keep("z", "capture.png", "demande-a1b2c3");
       }, {"Retirer trace.log", "Retirer capture.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    QCoreApplication::processEvents();
    const QStringList forward = c.chips + after + templates;
    // Joined into one string so that a failure prints both whole orders side by side.
    EXPECT_EQ(round(Qt::Key_Tab).join(" | ").toStdString(), forward.join(" | ").toStdString());
    QStringList back(forward.rbegin(), forward.rend());
    EXPECT_EQ(round(Qt::Key_Backtab).join(" | ").toStdString(), back.join(" | ").toStdString());
  }
}

// A file taken out by the keyboard leaves it on the next file's button (the last one's after the
// last), then on the instructions once none is left; each button shows the frame, light and dark.
TEST_F(RequestForm, TakingAFileOutByKeyboardKeepsTheKeyboardAmongTheFiles) {
  // Each look gets a new sheet, but the captures folder is the same, so files of the first run are
  // still there in the second.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    auto f = form(NewRequestForm::Origin::link(link()));
    qim::applyAppearance(f.get(), qim::Appearance::forDark(dark));
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto* editor = byName<QPlainTextEdit>(f.get(), "Consignes");
    ASSERT_TRUE(editor);
    f->keep("x", "journal.txt", "demande-a1b2c3");
    f->keep("y", "trace.log", "demande-a1b2c3");
    f->keep("z", "capture.png", "demande-a1b2c3");
    QCoreApplication::processEvents();
    // The names the files were kept under (a second run of the same names takes others).
    QStringList kept;
    for (const QString& path : f->state().request->attachments) kept << QFileInfo(path).fileName();
    ASSERT_EQ(kept.size(), 3);
    editor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(editor, Qt::Key_Tab);
    QStringList reached;
    // Three files, three presses. The name is noted after each press: from the first file's button
    // the focus goes to the second's, then the third's, then the instructions, so the first file's
    // name is not in the result.
    for (int i = 0; i < 3; ++i) {
      QWidget* button = QApplication::focusWidget();
      ASSERT_TRUE(button);
      // Measured before Space is pressed, because that press takes the button away.
      EXPECT_GT(test::framed(button), 0) << button->accessibleName().toStdString();
      QTest::keyClick(button, Qt::Key_Space);
      QCoreApplication::processEvents();
      reached << QApplication::focusWidget()->accessibleName();
    }
    EXPECT_EQ(reached.join(" | "), QStringLiteral("Retirer %1 | Retirer %2 | Consignes").arg(kept[1], kept[2]));
    EXPECT_TRUE(f->state().request->attachments.isEmpty());
  }
}

// The editor's frame and the attachment chips are style sheets: they are written again in the
// colours of a new look.
TEST_F(RequestForm, TheChipsAndTheEditorFollowAChangeOfLook) {
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  auto* mime = new QMimeData;
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  mime->setImageData(image);
  QApplication::clipboard()->setMimeData(mime);
  auto* editor = f->findChild<QPlainTextEdit*>("newRequest.instructions");
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  // The chip must exist before the looks change, or there would be no style sheet of its own to
  // check.
  WAIT_EQ(f->state().request->attachments.size(), 1, 5000);
  // Dark then light, so at least one step is a real change whichever look the sheet started in.
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark);
    qim::applyAppearance(f.get(), qim::Appearance::forDark(dark));
    // Looked up again for each look, since the strip may have been made anew and an earlier
    // pointer would then be dead.
    auto* chip = f->findChild<QFrame*>("newRequest.chip");
    ASSERT_TRUE(chip);
    // The palette is read after the new look is applied; a style sheet still holding the old
    // colour names does not contain the new ones.
    EXPECT_TRUE(chip->styleSheet().contains(f->palette().color(QPalette::WindowText).name()));
    EXPECT_TRUE(editor->styleSheet().contains(f->palette().color(QPalette::Base).name()));
    EXPECT_TRUE(editor->styleSheet().contains(f->palette().color(QPalette::Text).name()));
  }
}

TEST_F(RequestForm, OnlyRegularFilesOfAtMostTheLimitAreKeptFromADrop) {
  auto f = form(NewRequestForm::Origin::link(link()));
  auto* editor = f->findChild<QPlainTextEdit*>("newRequest.instructions");
  const QString in = orvo.dir.filePath("in");
  const QString notes = write(in + "/notes:v2.txt", "à lire");
  QDir().mkpath(in + "/dossier");
  const QString fifo = in + "/tube";
  // Opening a pipe for reading waits until something writes to it, so the sheet has to turn it
  // away by its kind, before opening it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QFile big(in + "/gros.bin");
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // One byte over the limit, the smallest size that must be refused. Setting the length avoids
  // having to write that much data.
  ASSERT_TRUE(big.resize(NewRequestForm::maxFileSize + 1));
  big.close();

  QMimeData mime;
  // The one file to keep comes last, so a refusal that stopped the whole drop would leave nothing
  // attached.
  mime.setUrls({QUrl::fromLocalFile(in + "/dossier"), QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(in + "/absent"),
                QUrl("https://example.org/x.png"), QUrl::fromLocalFile(big.fileName()), QUrl::fromLocalFile(notes)});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
  // Drag events of a scrolling editor arrive at its viewport, not at the editor itself, so they
  // are sent there.
  QApplication::sendEvent(editor->viewport(), &enter);
  EXPECT_TRUE(f->state().dropping);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(editor->viewport(), &drop);
  EXPECT_FALSE(f->state().dropping);

  // The colon in "notes:v2.txt" becomes a dash in the kept name.
  const QString kept = captures + "/demande-a1b2c3/notes-v2.txt";
  WAIT_EQ(f->state().request->attachments, QStringList{kept}, 5000);
  QFile copy(kept);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("à lire"));
  // Only the file that is too large is reported. The folder, the pipe, the absent file and the web
  // address are passed over without a message.
  EXPECT_EQ(f->state().error, QString("Veldin n’a pas pu garder « gros.bin » : il pèse plus de 50 Mo."));
  EXPECT_TRUE(byName<QToolButton>(f.get(), "Retirer notes-v2.txt"));
  // Looks at the folder itself, to show that no part of a refused file was left in it.
  EXPECT_EQ(QDir(captures + "/demande-a1b2c3").entryList(QDir::Files), QStringList{"notes-v2.txt"});
}

TEST_F(RequestForm, ALaunchedTrackerBugIsTakenInChargeAndGetsFiveImages) {
  hub.on("POST", Endpoints::bugComments("17"), FakeResponse::json(201, "{}"));
  hub.on("PATCH", Endpoints::bug("17"), FakeResponse::json(200, "{}"));
  hub.on("POST", Endpoints::attachments(Endpoints::bug("17")), FakeResponse::json(201, R"({"data":[]})"));
  acceptLaunch("bug-17");
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  f->show();
  // Six images, one more than the bug accepts, so "vue-6.png" stays behind; with the journal below
  // that makes the two files counted in the note.
  for (int i = 1; i <= 6; ++i) f->keep(pngBytes(QColor(i * 30, 0, 0)), QString("vue-%1.png").arg(i), "bug-17");
  f->keep("journal", "journal.txt", "bug-17");
  ASSERT_EQ(f->state().request->attachments.size(), 7);

  // Drops the requests made while preparing, so the list checked below starts with the launch.
  orvo.orvo.server().clearRequests();
  QTest::mouseClick(button(f.get(), "Lancer"), Qt::LeftButton);
  WAIT_EQ(handed.size(), 1, 5000);
  EXPECT_EQ(handed[0].task, "veldin-bug-17-abc123");
  EXPECT_EQ(handed[0].run, "r-1");
  // Seven files less five images sent leaves the "2 fichiers" of the second sentence.
  EXPECT_EQ(handed[0].note, QString("5 images jointes au bug. 2 fichiers restent sur ce Mac (pas des images, trop lourds ou au-delà de 5)."));
  EXPECT_FALSE(handed[0].sheetVisible);  // closed before the hand-over
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_FALSE(f->state().launching);

  // The order matters: existing tasks are looked for before one is created, and only a created
  // task can be run.
  EXPECT_EQ(orvo.orvo.requestLines(), (QStringList{"GET /api/v1/tasks", "POST /api/v1/tasks", "POST /api/v1/tasks/veldin-bug-17-abc123/run"}));
  // Index 1 is the creation of the task, after the listing. The prompt lies under executor, then
  // config.
  const QString prompt = QJsonDocument::fromJson(orvo.orvo.requests()[1].body).object()["executor"].toObject()["config"].toObject()["prompt"].toString();
  // A file that is not sent to the bug still reaches the agent, through its path in the prompt.
  EXPECT_TRUE(prompt.contains("- " + captures + "/bug-17/journal.txt"));
  const auto notes = hub.requestsTo(Endpoints::bugComments("17"));
  ASSERT_EQ(notes.size(), 1);
  EXPECT_EQ(QJsonDocument::fromJson(notes[0].body).object()["body"].toString(), "Pris en charge : veldin-bug-17-abc123");
  EXPECT_EQ(hub.requestsTo(Endpoints::bug("17")).size(), 1);  // the status
  const auto uploads = hub.requestsTo(Endpoints::attachments(Endpoints::bug("17")));
  // All five images travel in one request, as parts of one form.
  ASSERT_EQ(uploads.size(), 1);
  const auto parts = FakeHub::formParts(uploads[0]);
  ASSERT_TRUE(parts);
  QStringList names;
  for (const auto& p : *parts) names << p.filename;
  EXPECT_EQ(names, (QStringList{"vue-1.png", "vue-2.png", "vue-3.png", "vue-4.png", "vue-5.png"}));
}

TEST_F(RequestForm, OnlyAHubBugWithATokenHearsOfTheLaunch) {
  struct Case {
    const char* what;
    NewRequestForm::Origin origin;
    bool token;
    // For the forum topic, the 2 are its note and its change of status; an image sent as well
    // would make a third.
    int hubRequests, forumRequests;
  };
  const QList<Case> cases{
      // A forum topic is taken in charge, but its images stay here: the topic is public.
      {"forum topic", NewRequestForm::Origin::report(report(Source::community, "5", "idee")), true, 0, 2},
      {"tracker bug without token", NewRequestForm::Origin::report(report(Source::tracker, "17")), false, 0, 0},
      {"request link", NewRequestForm::Origin::link(link()), true, 0, 0},
  };
  hub.on("POST", Endpoints::topicNotes("5"), FakeResponse::json(201, "{}"));
  hub.on("PATCH", Endpoints::topic("5"), FakeResponse::json(200, "{}"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    handed.clear();
    // Set again for each case, because the second one removes it and the third must run with it.
    if (c.token) hub.keychain.store().set("tessaret", "hub-token");
    else hub.keychain.store().clear("tessaret");
    // The fakes are shared by the cases, so their counts restart here; otherwise the topic's two
    // requests would be counted again.
    hub.hub.clearRequests();
    hub.forum.clearRequests();
    auto f = form(c.origin);
    // The slug comes from the prepared request, so the answers for its task can only be registered
    // after the sheet is made.
    const QString slug = f->state().request->slug;
    acceptLaunch(slug);
    if (f->state().request->projectID.isEmpty()) combo(f.get(), "Projet Orvo")->setCurrentIndex(1);
    f->keep(pngBytes(), "vue.png", slug);
    await(f->launch());
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].task, "veldin-" + slug + "-abc123");
    // No note at all, although an image was kept: the hand-over says nothing of images when there
    // was no bug to send them to.
    EXPECT_EQ(handed[0].note, std::nullopt);
    EXPECT_EQ(hub.hub.count(), c.hubRequests);
    EXPECT_EQ(hub.forum.count(), c.forumRequests);
    EXPECT_TRUE(hub.requestsTo(Endpoints::attachments(Endpoints::topic("5"))).isEmpty());
  }
}

TEST_F(RequestForm, AFailedStartLeavesTheSheetOpenAndLancerStartsTheSameTask) {
  orvo.orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[]})"));
  orvo.orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, R"({"id":"veldin-demande-a1b2c3-abc123"})"));
  // The task is created but its run is refused, which leaves an Orvo task that has never run: the
  // state the second click has to deal with.
  orvo.orvo.enqueue("POST", "/api/v1/tasks/veldin-demande-a1b2c3-abc123/run", FakeResponse::json(503, R"({"error":"occupé"})"));
  auto f = form(NewRequestForm::Origin::link(link()));
  f->show();
  QTest::mouseClick(button(f.get(), "Lancer"), Qt::LeftButton);
  WAIT_TRUE(f->state().error.has_value(), 5000);
  EXPECT_EQ(*f->state().error, "Orvo n’a pas lancé la demande : Orvo a répondu 503 : occupé");
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->state().launching);
  EXPECT_TRUE(button(f.get(), "Lancer")->isEnabled());
  // A failed start must not hand over, or the opener would be told of a run that does not exist.
  EXPECT_TRUE(handed.isEmpty());

  // Orvo now lists the task it made, never run: "Lancer" starts it instead of making another.
  orvo.orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200,
      R"({"tasks":[{"id":"veldin-demande-a1b2c3-abc123","name":"x","trigger_type":"manual","tags":["veldin","qim:demande/a1b2c3"]}]})"));
  // The listed name is just "x", so the sheet cannot recognise the task by its name; its id and
  // tag carry "a1b2c3".
  orvo.orvo.on("GET", "/api/v1/tasks/veldin-demande-a1b2c3-abc123",
               FakeResponse::json(200, R"({"task":{"id":"veldin-demande-a1b2c3-abc123","name":"x","trigger":{"type":"manual"}},"active":true})"));
  orvo.orvo.on("POST", "/api/v1/tasks/veldin-demande-a1b2c3-abc123/run", FakeResponse::json(200, R"({"run_id":"r-2"})"));
  // Leaves only the second click's requests to count.
  orvo.orvo.server().clearRequests();
  QTest::mouseClick(button(f.get(), "Lancer"), Qt::LeftButton);
  WAIT_EQ(handed.size(), 1, 5000);
  EXPECT_EQ(handed[0].run, "r-2");
  // Listing and creating share this path, so a second creation would make the count 2.
  EXPECT_TRUE(orvo.orvo.requestsTo("/api/v1/tasks").size() == 1);  // listed, never created again
  EXPECT_FALSE(f->isVisible());
}

// A launch from the keyboard, « Lancer » pressed or Return in a picker, keeps the focus where it was
// while Orvo answers (no other control takes it, though the fields are disabled meanwhile), and
// gives it back there after a failed start, for a second try.
TEST_F(RequestForm, ALaunchFromTheKeyboardKeepsTheFocusThroughAFailedStart) {
  orvo.orvo.on("GET", "/api/v1/tasks", FakeResponse::json(200, R"({"tasks":[]})"));
  orvo.orvo.on("POST", "/api/v1/tasks", FakeResponse::json(201, R"({"id":"veldin-demande-a1b2c3-abc123"})"));
  // The run fails in both cases, so each one goes through the disabled state and back.
  orvo.orvo.on("POST", "/api/v1/tasks/veldin-demande-a1b2c3-abc123/run", FakeResponse::json(503, R"({"error":"occupé"})"));
  // Space presses the focused button; Return in the picker has to reach "Lancer" without the
  // button having the focus.
  const std::pair<const char*, Qt::Key> cases[] = {{"newRequest.launch", Qt::Key_Space},
                                                   {"newRequest.project", Qt::Key_Return}};
  for (const auto& [name, key] : cases) {
    SCOPED_TRACE(name);
    auto f = form(NewRequestForm::Origin::link(link()));
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto* control = f->findChild<QWidget*>(name);
    ASSERT_TRUE(control);
    control->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), control);
    QTest::keyClick(control, key);
    // Read right after the key, before any waiting, so the launch must mark itself as under way at
    // once.
    ASSERT_TRUE(f->state().launching);
    ASSERT_TRUE(QApplication::focusWidget());
    // Qt passes the focus on when the control holding it is disabled. A holder whose policy is
    // NoFocus shows that it was not passed to another field or button, where a further key press
    // could act.
    EXPECT_EQ(QApplication::focusWidget()->focusPolicy(), Qt::NoFocus) << QApplication::focusWidget()->objectName().toStdString();
    WAIT_TRUE(f->state().error.has_value(), 5000);
    EXPECT_TRUE(control->isEnabled());
    // The control must be enabled again before it can take the focus back, so both are checked
    // once the error has appeared.
    EXPECT_EQ(QApplication::focusWidget(), control);
  }
}

TEST_F(RequestForm, ALaunchUnderWayCannotBeCancelledAndEndsWithItsHandOver) {
  hub.on("POST", Endpoints::bugComments("17"), FakeResponse::json(201, "{}"));
  hub.on("PATCH", Endpoints::bug("17"), FakeResponse::json(200, "{}"));
  acceptLaunch("bug-17");
  // Replaces the answer acceptLaunch() gave for the run with a delayed one, which leaves the
  // launch under way during the checks below.
  orvo.orvo.on("POST", "/api/v1/tasks/veldin-bug-17-abc123/run", FakeResponse::json(200, R"({"run_id":"r-1"})").after(300));
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  f->show();
  QTest::mouseClick(button(f.get(), "Lancer"), Qt::LeftButton);
  ASSERT_TRUE(f->state().launching);
  EXPECT_FALSE(button(f.get(), "Annuler")->isEnabled());
  EXPECT_FALSE(f->findChild<QWidget*>("newRequest.fields")->isEnabled());
  // Escape and the window's close take different ways out of a dialog, so both are tried. Closing
  // now would lose the hand-over of a task that may already be running.
  QTest::keyClick(f.get(), Qt::Key_Escape);
  f->close();
  EXPECT_TRUE(f->isVisible());
  WAIT_EQ(handed.size(), 1, 5000);
  EXPECT_EQ(hub.requestsTo(Endpoints::bugComments("17")).size(), 1);
  // The sheet that refused to close for the user closes by itself once the launch is done, as
  // accepted.
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->result(), QDialog::Accepted);
}

TEST_F(RequestForm, AnUploadAnsweredSignedOutSignsTheHubOutAndSaysTheImagesStay) {
  hub.on("POST", Endpoints::bugComments("17"), FakeResponse::json(201, "{}"));
  hub.on("PATCH", Endpoints::bug("17"), FakeResponse::json(200, "{}"));
  // The note and the status still succeed; only the upload is answered 401, so the expired access
  // comes to light after the task has started.
  hub.on("POST", Endpoints::attachments(Endpoints::bug("17")), FakeResponse::json(401, "{}"));
  acceptLaunch("bug-17");
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  f->keep(pngBytes(), "vue.png", "bug-17");
  // Without this the last checks could pass on a session that had never been signed in.
  ASSERT_TRUE(session->signedIn());
  await(f->launch());
  ASSERT_EQ(handed.size(), 1);
  // The launch still counts and is handed over; the note tells the user that the images were not
  // sent.
  EXPECT_EQ(handed[0].note, QString("Reconnecte-toi à Tessaret : ton accès a expiré. Les images restent sur ce Mac."));
  EXPECT_FALSE(session->signedIn());
  // The session carries the same message, so the rest of the window can ask for a new sign-in.
  EXPECT_EQ(session->message(), TessaretAPI::reconnect());
}

TEST_F(RequestForm, TheReportScreenPresentsItAndHearsOfTheLaunch) {
  // A run id of its own, so the id given to showRun below can only come from this launch.
  acceptLaunch("bug-17", "r-9");
  hub.on("POST", Endpoints::bugComments("17"), FakeResponse::json(201, "{}"));
  hub.on("PATCH", Endpoints::bug("17"), FakeResponse::json(200, "{}"));
  QStringList runs;
  ReportView::Services s = test::reportServices(hub, orvo, session.get());
  // Holds a reference to runs, which is declared before the view and so outlives it.
  s.showRun = [&runs](QWidget*, const QString& id, std::function<void()>) { runs << id; };
  ReportView view(report(Source::tracker, "17"), false, {}, s);
  view.resize(720, 900);
  await(view.load());
  QTest::mouseClick(byName<QPushButton>(&view, "Nouvelle demande…"), Qt::LeftButton);
  EXPECT_TRUE(view.state().asking);
  // The sheet is a child of the view, so it is found there and is not deleted by the test.
  auto* f = view.findChild<NewRequestForm*>();
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->origin().asReport());
  EXPECT_EQ(f->origin().asReport()->ref.tag(), "qim:bug/17");
  // Nothing awaits prepare() here: the presented sheet must start it by itself.
  WAIT_TRUE(f->state().request.has_value(), 5000);
  EXPECT_EQ(f->state().request->projectID, "pel");
  QTest::mouseClick(button(f, "Lancer"), Qt::LeftButton);
  // The run is shown by the view, which hears of it through the sheet's hand-over, then leaves its
  // asking state and writes its message.
  WAIT_EQ(runs, QStringList{"r-9"}, 5000);
  EXPECT_FALSE(view.state().asking);
  EXPECT_EQ(view.state().message->text, "« veldin-bug-17-abc123 » lancée : pris en charge.");
}

TEST_F(RequestForm, TheMainWindowShowsTheRunOfALaunchedLinkAMomentLater) {
  acceptLaunch("demande-a1b2c3", "r-5");
  OpenRef router;
  ShellServices shell;
  shell.defaults = Defaults::iniFile(orvo.dir.filePath("shell.ini"));
  shell.secrets = SecretStore::shared();
  shell.hub = session.get();
  shell.hubSend = hub.sender();
  shell.router = &router;
  FakeOrvo* fake = &orvo.orvo;
  // Captures a bare pointer to the fixture's fake, which outlives the window made below.
  shell.orvo = [fake] { return fake->client(); };
  auto waits = std::make_shared<QList<qint64>>();
  // Records each wait and returns at once, so the delay can be checked without the test lasting
  // that long. The list is shared because the function may be copied along with the services.
  shell.sleep = [waits](std::chrono::milliseconds ms, std::shared_ptr<Wake>) -> QCoro::Task<void> {
    waits->append(ms.count());
    co_return;
  };
  RootWindow window(shell);
  // Setting the request on the router is all it takes: the window listens to it and opens the
  // sheet by itself.
  router.setRequest(link());
  auto* f = window.findChild<NewRequestForm*>();
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->origin().asLink());
  WAIT_TRUE(f->state().request.has_value(), 5000);
  await(f->launch());
  // value_or gives an empty link while no run is set yet, so the comparison can be repeated until
  // the id arrives.
  WAIT_EQ(router.run().value_or(RunLink{}).id, QString("r-5"), 5000);
  // Looks for 400 ms among all the recorded waits, since other parts of the window may use the
  // same sleep function.
  EXPECT_TRUE(waits->contains(400));
  EXPECT_EQ(router.request(), std::nullopt);  // the sheet closed
}

TEST_F(RequestForm, TabLeavesTheInstructionsAndWritesNothing) {
  auto f = form(NewRequestForm::Origin::report(report(Source::tracker, "17")));
  auto* instructions = byName<QPlainTextEdit>(f.get(), "Consignes");
  ASSERT_TRUE(instructions);
  const QString before = f->state().request->instructions;
  // Tries Tab and Shift+Tab from the editor; a plain text editor would otherwise take Tab as a
  // character and trap the keyboard.
  const TabMoves moves = tabFrom(instructions);
  EXPECT_FALSE(moves.wrote);
  EXPECT_EQ(f->state().request->instructions, before);
  // Being non-null is not enough: the focus must also have left the editor.
  EXPECT_TRUE(moves.forward && moves.forward != instructions);
  EXPECT_TRUE(moves.back && moves.back != instructions);
}

TEST_F(RequestForm, Snapshot) {
  Report r = report(Source::tracker, "17");
  r.gravity = "high";
  r.description = "En exportant un devis de trois pages, la dernière est coupée à mi-hauteur.";
  auto f = form(NewRequestForm::Origin::report(r));
  // An image and a text file, so the pictures show the strip with chips in it instead of its empty
  // line.
  f->keep(pngBytes(), "capture-devis.png", "bug-17");
  f->keep("x", "journal.txt", "bug-17");
  for (bool dark : {false, true})
    qim::writeSnapshot(f.get(), 640, dark, snapshotPath(dark ? "NewRequest-dark.png" : "NewRequest.png"));
  // Checks only that the light picture was written; no pixels are compared here.
  EXPECT_TRUE(QFile::exists(snapshotPath("NewRequest.png")));
}
