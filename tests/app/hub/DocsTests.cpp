// The documentation screens: the model's answers as a table against the fake hub and forum, the
// note's rich text escaped, and the screens off-screen.
#include "app/hub/DocsModel.h"
#include "app/hub/DocsScreen.h"
#include "app/widgets/Placeholder.h"

#include "core/hub/TessaretEndpoints.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "HubTestSupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
namespace Endpoints = TessaretAPI::Endpoints;

namespace {

// What the forum answers when asked for its spaces. The identifiers are the `scope_id` values the
// notes below use. "pellory-mobile" hangs under 4 and is there for the parent case; a note with
// scope 0 belongs to no space and goes to the folder "Général".
const QByteArray spaces = R"({"spaces":[
  {"id":4,"alias":"pellory","title":"Pellory"},
  {"id":9,"alias":"pellory-mobile","title":"Pellory mobile","parent_id":4},
  {"id":6,"alias":"wesk","title":"Wesk"}]})";

QByteArray notes(const QJsonArray& rows) { return QJsonDocument(QJsonObject{{"data", rows}}).toJson(QJsonDocument::Compact); }

// Builds one note as the hub lists it. `scope` decides the folder it lands in; author, date and
// version are the same for each note, as the tests here do not tell notes apart by them.
QJsonObject note(qint64 id, qint64 scope, const QString& title, const QString& content = "Texte") {
  return QJsonObject{{"id", id}, {"scope_id", scope}, {"title", title}, {"content", content}, {"version", 1},
                     {"modified", "2026-03-01 10:00:00"}, {"modified_by_name", "Camille"}};
}

// Builds a project with just what the documentation needs. Passing no `hub` stands for a product
// that has no counterpart on the hub.
Project project(const QString& name, std::optional<QString> hub) {
  Project p;
  p.id = name.toLower();
  p.name = name;
  p.hubProduct = hub;
  return p;
}

// Joins the fake hub and forum with a signed-in session. Unlike a bug test's fixture it sets no
// answers for spaces or notes, so a test that loads them has to do so first.
class DocsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hub.listening());
    hub.setForumKey("forum-key");
    session = signedInSession(hub, orvo);
  }
  // Returns a fresh set at each call, all pointing at the one session. A test can thus build a
  // screen and a product tab side by side; the fixture keeps ownership of the session.
  DocsModel::Services services() {
    DocsModel::Services s;
    s.hub.session = session.get();
    s.hub.secrets = SecretStore::shared();
    s.hub.send = hub.sender();
    return s;
  }
  // The openers of a note's detail; links opened go to `opened`.
  DocDetail::Services detail() {
    // Both openers write down the address instead of launching an app or a browser. The `true` of
    // `openApp` says that the link was accepted.
    DocDetail::Services s;
    s.openApp = [this](const QUrl& u) {
      opened << u;
      return true;
    };
    s.openLink = [this](const QUrl& u) { opened << u; };
    return s;
  }
  // The screen in an active window beside another control, where the focus goes when it is hidden.
  struct Window {
    // The button and the screen are children of this widget, which deletes them when the struct
    // goes. The raw pointers below must not be deleted or used after that.
    QWidget window;
    QPushButton* elsewhere = new QPushButton("Ailleurs", &window);
    DocsScreen* screen;
    // The low height of 420 is wanted: it makes the longer lists scroll.
    explicit Window(DocsFixture& f) : screen(new DocsScreen(f.services(), f.detail(), &window)) {
      auto* layout = new QVBoxLayout(&window);
      layout->addWidget(elsewhere);
      layout->addWidget(screen);
      window.resize(900, 420);
    }
    // Shows the window, makes it active, since keyboard focus needs that, and waits for the load
    // that showing starts. A failed ASSERT leaves just this function, so callers wrap it in
    // `ASSERT_NO_FATAL_FAILURE` to stop as well.
    void show() {
      window.show();
      QApplication::setActiveWindow(&window);
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      WAIT_TRUE(screen->model()->loaded() && !screen->model()->loading(), 5000);
    }
  };

  QList<QUrl> opened;
  FakeHub hub;
  OrvoHarness orvo;
  std::unique_ptr<TessaretSession> session;
};

}  // namespace

TEST_F(DocsFixture, LoadAnswersAsATable) {
  // One note in the space 4 and one in no space. The fake returns both whatever scope is asked, so
  // sorting and leaving out notes is up to the model.
  const QByteArray two = notes({note(1, 4, "Installer"), note(2, 0, "Charte")});
  struct Case {
    const char* name;
    std::optional<Project> project;
    FakeResponse spacesAnswer;
    FakeResponse notesAnswer;
    std::optional<QString> note;
    QStringList folders;          // title:count
    std::optional<QString> asked;  // the scope_id sent, none when no notes request
    bool signedOut = false;
  };
  const QString forumSilent = DocsModel::forumSilent();
  for (const Case& c : {
           // Without a project the folders are "Général" and the root spaces. "Wesk" is listed
           // although it holds nothing, and the child space "pellory-mobile" gets no folder of its
           // own. The empty string means that one request goes out, without a scope.
           Case{"all", std::nullopt, FakeResponse::json(200, spaces), FakeResponse::json(200, two), std::nullopt,
                {"Général:1", "Pellory:1", "Wesk:0"}, QString()},
           Case{"a product with a parent space asks the parent's folder", project("Pellory mobile", QString("pellory-mobile")),
                FakeResponse::json(200, spaces), FakeResponse::json(200, two), std::nullopt, {"Pellory:1"}, QString("4")},
           Case{"no space", project("Zarni", std::nullopt), FakeResponse::json(200, spaces), FakeResponse::json(200, two),
                QString("Pas d’espace pour ce produit dans Tessaret, donc pas encore de documentation."), {}, std::nullopt},
           Case{"forum silent", std::nullopt, FakeResponse::json(500, "{}"), FakeResponse::json(200, two), forumSilent, {}, std::nullopt},
           Case{"hub without notes", std::nullopt, FakeResponse::json(200, spaces), FakeResponse::json(404, "{}"),
                QString("Tessaret ne donne pas encore la documentation."), {}, QString()},
           Case{"signed out", std::nullopt, FakeResponse::json(200, spaces), FakeResponse::json(401, "{}"), std::nullopt, {}, QString(), true},
       }) {
    SCOPED_TRACE(c.name);
    // Each row starts from a fresh session, so a row that signs out cannot affect another.
    session = signedInSession(hub, orvo);
    hub.on("GET", Endpoints::spaces(), c.spacesAnswer);
    hub.on("GET", Endpoints::notes(), c.notesAnswer);
    // Drops the requests of the sign-in and of the row before, so that the count below covers this
    // row's load.
    takeWrites(hub.hub);
    DocsModel m(services());
    await(m.load(c.project));
    EXPECT_TRUE(m.loaded());
    EXPECT_EQ(m.note(), c.note);
    QStringList folders;
    for (const DocFolder& f : m.folders()) folders << f.title + ":" + QString::number(f.notes.size());
    EXPECT_EQ(folders, c.folders);
    const auto asked = hub.requestsTo(Endpoints::notes());
    // No value means that a request would be a mistake; an empty one means a request without
    // `scope_id`. The two must stay distinct in the table.
    if (!c.asked) {
      EXPECT_TRUE(asked.isEmpty());
    } else {
      ASSERT_EQ(asked.size(), 1);
      QString scope;
      for (const auto& [k, v] : asked[0].queryItems())
        if (k == "scope_id") scope = v;
      EXPECT_EQ(scope, *c.asked);
    }
    EXPECT_EQ(session->signedIn(), !c.signedOut);
  }
}

TEST_F(DocsFixture, SignedInWithoutTokenInvitesToSignIn) {
  // The session still counts as signed in, but its stored token is gone. The screen has to offer
  // the sign-in without asking either server.
  hub.keychain.store().clear("tessaret");
  DocsScreen screen(services(), detail());
  await(screen.refresh());
  EXPECT_EQ(hub.hub.count() + hub.forum.count(), 0);
  auto* state = screen.findChild<Placeholder*>("docsState");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->iconName(), "book.closed");
  EXPECT_EQ(state->title(), "Documentation");
  EXPECT_EQ(state->description(), "Connecte Veldin à Tessaret pour lire la documentation de chaque produit.");
  // The screen is never shown in this test, so the question is whether the button would be visible
  // if it were.
  EXPECT_TRUE(screen.findChild<QPushButton*>("docsSignIn")->isVisibleTo(&screen));
  EXPECT_EQ(screen.findChild<QLabel*>("docs.title")->text(), "Documentation");
  auto* empty = screen.findChild<Placeholder*>("docEmpty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->iconName(), "doc.text");
  EXPECT_EQ(empty->title(), "Choisis une note");
  for (bool dark : {false, true})
    await(qim::writeWindowSnapshot(&screen, QSize(1000, 600), dark,
                                   snapshotPath(dark ? "Docs-signedOut-dark.png" : "Docs-signedOut.png")));
}

TEST(DocView, RichTextIsEscapedAndOnlyWebLinksStay) {
  // One line with the four cases that matter: raw HTML, bold text, a web link and a link to a
  // local file. The tag must come out as readable text, and the file address must not appear in
  // the result at all.
  const QString html = DocView::html(DocMarkdown::spans("<img src=\"http://x/y.png\"> **gras** [site](https://a.example/p) [f](file:///etc/passwd)"));
  EXPECT_FALSE(html.contains("<img"));
  EXPECT_TRUE(html.contains("&lt;img"));
  EXPECT_TRUE(html.contains("<b>gras</b>"));
  EXPECT_TRUE(html.contains("<a href=\"https://a.example/p\">site</a>"));
  EXPECT_FALSE(html.contains("file:"));
  DocNote n;
  n.modifiedBy = "Camille";
  EXPECT_EQ(DocView::byline(n), "Modifiée par Camille");
  // Just the date is kept from the timestamp: "2026-03-01 10:00:00" becomes "2026-03-01".
  n.modified = "2026-03-01 10:00:00";
  EXPECT_EQ(DocView::byline(n), "Modifiée par Camille le 2026-03-01");
  // Without an author there is no byline, even though the date is known.
  n.modifiedBy = "";
  EXPECT_EQ(DocView::byline(n), std::nullopt);
}

TEST(DocView, OpenInWeskGoesThroughTheNotesAppLinkAndBeepsWhenRefused) {
  QList<QUrl> opened;
  int beeps = 0;
  // Captured by reference, so the same detail can have its first click accepted and its second
  // refused.
  bool accept = true;
  DocDetail::Services s;
  s.openApp = [&](const QUrl& u) {
    opened << u;
    return accept;
  };
  s.openLink = [](const QUrl&) {};
  s.beep = [&] { ++beeps; };
  DocDetail detail(s);
  DocNote n;
  n.id = 12;
  n.title = "Installer";
  n.content = "# Titre\n\n- un\n    - deux";
  detail.setNote(n);
  auto* open = detail.findChild<QPushButton*>("openInWesk");
  ASSERT_TRUE(open && open->isVisibleTo(&detail));
  open->click();
  ASSERT_EQ(opened.size(), 1);
  // Both spellings are accepted, since the reference may sit in the address with its colon and
  // slash as they are or percent-encoded.
  EXPECT_TRUE(opened[0].toString().contains("qim:note/12") || opened[0].toString().contains("qim%3Anote%2F12"));
  EXPECT_EQ(beeps, 0);
  accept = false;
  // The refusal is the one thing that changes between the two clicks, so the beep can come from
  // nothing else.
  open->click();
  EXPECT_EQ(beeps, 1);
}

// Tab stops on a note's texts only for their links: a text without one takes no stop, where the
// keyboard would sit unseen, and is still selected with the mouse. The texts stay aligned.
TEST(DocView, TabStopsOnlyOnTheTextsThatHoldALink) {
  DocDetail::Services s;
  s.openApp = [](const QUrl&) { return true; };
  s.openLink = [](const QUrl&) {};
  DocDetail detail(s);
  detail.resize(700, 600);
  DocNote n;
  n.id = 12;
  n.title = "Installer";
  // Six texts: two headings, two paragraphs and two list items. One of each pair holds a link,
  // which gives three expected stops, and each kind is seen both with and without one.
  n.content = "# Installer Pellory\n\nTélécharge la version.\n\nVoir le [site](https://pellory.example).\n\n"
              "- Ouvre le fichier\n- Lis la [notice](https://pellory.example/notice)\n\n## Le [guide](https://pellory.example/guide)";
  detail.setNote(n);
  detail.show();
  QApplication::setActiveWindow(&detail);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&detail));
  auto* open = detail.findChild<QPushButton*>("openInWesk");
  ASSERT_TRUE(open);
  // Names the focused widget in a readable way: a label by its text with the markup removed,
  // anything else by its object name, so an unexpected stop can be recognised in the failure
  // message.
  const auto shown = [](const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : w->objectName();
  };
  open->setFocus(Qt::TabFocusReason);
  // A text with links keeps the focus for a Tab to each of them: one stop in the list.
  QStringList stops;
  // The walk starts at the button and ends when Tab comes back to it. The limit of 20 keeps the
  // test from running forever if the focus never returns.
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == open) break;
    const QString now = shown(QApplication::focusWidget());
    // A label that takes a Tab for itself and another for its link would appear twice in a row; it
    // is written down once.
    if (stops.isEmpty() || stops.last() != now) stops << now;
  }
  EXPECT_EQ(stops.join(" | ").toStdString(), "Voir le site. | Lis la notice | Le guide");
  QList<QLabel*> texts;
  for (QLabel* label : detail.findChild<QWidget*>("docPage")->findChildren<QLabel*>())
    if (label->textFormat() == Qt::RichText) texts << label;
  ASSERT_EQ(texts.size(), 6);
  for (QLabel* label : texts) {
    SCOPED_TRACE(shown(label).toStdString());
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Out of the column's rows (the items), each text starts where the others do.
    if (label->x() > texts.first()->x()) continue;
    // Labels with the same x could still draw their text at different offsets, if those that take
    // the focus had another frame or margin. Comparing the inner rectangle catches that.
    EXPECT_EQ(label->contentsRect().left(), texts.first()->contentsRect().left());
  }
}

TEST_F(DocsFixture, ScreensListFoldersAndTheProductTabSelectsItsFirstNote) {
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  hub.on("GET", Endpoints::notes(), FakeResponse::json(200, notes({note(1, 4, "Installer", "# Installer Pellory\n\nTélécharge **la version** du [site](https://pellory.example).\n\n- Ouvre le fichier\n- Glisse l’app\n  1. dans Applications"), note(2, 0, "Charte"), note(3, 4, "Facturer")})));
  DocsScreen screen(services(), detail());
  screen.resize(1000, 640);
  await(screen.refresh());
  auto* tree = screen.findChild<QTreeWidget*>("docsTree");
  ASSERT_TRUE(tree);
  QStringList sections;
  // Reading the first child works for an empty folder too, because "Wesk" holds a line saying
  // there is nothing yet. "Facturer" comes before "Installer" although the hub sent it later: the
  // notes are sorted by title.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) sections << tree->topLevelItem(i)->text(0) + ":" + tree->topLevelItem(i)->child(0)->text(0);
  EXPECT_EQ(sections, (QStringList{"Général:Charte", "Pellory:Facturer", "Wesk:Rien pour l’instant"}));
  // The full screen chooses nothing by itself; the detail stays empty until a row is selected.
  EXPECT_FALSE(screen.detail()->note());
  screen.list()->setSelected(1);
  ASSERT_TRUE(screen.detail()->note());
  EXPECT_EQ(screen.detail()->note()->title, "Installer");
  // The list stands off the window's edges and its rows have air between them.
  screen.show();
  QCoreApplication::processEvents();
  const QRect inScreen(tree->mapTo(&screen, QPoint(0, 0)), tree->size());
  EXPECT_GE(inScreen.left(), DocsList::margin);
  // `bottom` is the last row of pixels inside the rectangle, so it is compared with the last row
  // of the screen: height minus 1, then minus the margin.
  EXPECT_LE(inScreen.bottom(), screen.height() - 1 - DocsList::margin);
  // The first note of the first folder: the inner index is the folder, the outer one its first
  // child.
  const QModelIndex charte = tree->model()->index(0, 0, tree->model()->index(0, 0));
  EXPECT_GE(tree->visualRect(charte).height(), tree->fontMetrics().height() + DocsList::rowSpacing);
  for (bool dark : {false, true}) {
    const QString path = snapshotPath(dark ? "Docs-dark.png" : "Docs.png");
    await(qim::writeWindowSnapshot(&screen, QSize(1000, 640), dark, path));
  }

  ProductDocsView tab(project("Pellory", QString("pellory")), services(), detail());
  await(tab.load());
  ASSERT_TRUE(tab.detail()->note());
  // The product tab does choose a note on its own, the first in title order, so "Facturer" and not
  // "Installer", which the hub sent first.
  EXPECT_EQ(tab.detail()->note()->title, "Facturer");
  auto* tabTree = tab.findChild<QTreeWidget*>("docsTree");
  EXPECT_EQ(tabTree->topLevelItemCount(), 1);
}

TEST_F(DocsFixture, EachShowLoadsAgainJoiningALoadUnderWay) {
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  hub.on("GET", Endpoints::notes(), FakeResponse::json(200, notes({note(2, 0, "Charte")})));
  DocsScreen screen(services(), detail());
  screen.resize(1000, 640);
  screen.show();
  WAIT_TRUE(screen.model()->loaded() && !screen.model()->loading(), 5000);
  // Counts the requests since the start of the test, as nothing here takes the records away. The
  // expected values therefore add up.
  const auto notesAsked = [&] { return hub.requestsTo(Endpoints::notes()).size(); };
  EXPECT_EQ(notesAsked(), 1);
  screen.hide();
  // A note written on the hub meanwhile shows when the screen comes back.
  hub.on("GET", Endpoints::notes(), FakeResponse::json(200, notes({note(2, 0, "Charte"), note(3, 4, "Facturer")})));
  screen.show();
  // Checked before any event is processed, so the load must have begun inside `show`.
  EXPECT_TRUE(screen.model()->loading());
  screen.hide();
  screen.show();  // joins the load under way
  WAIT_TRUE(!screen.model()->loading(), 5000);
  // One request from the first show and one from the second. The third show added none; a load of
  // its own would make 3.
  EXPECT_EQ(notesAsked(), 2);
  qsizetype count = 0;
  for (const DocFolder& f : screen.model()->folders()) count += f.notes.size();
  EXPECT_EQ(count, 2);

  ProductDocsView tab(project("Pellory", QString("pellory")), services(), detail());
  tab.show();
  WAIT_TRUE(tab.model()->loaded() && !tab.model()->loading(), 5000);
  // The tab has its own model and adds to the same count, so its reload is measured against this
  // value and not against a fixed number.
  const auto before = notesAsked();
  tab.hide();
  tab.show();
  EXPECT_TRUE(tab.model()->loading());
  WAIT_TRUE(!tab.model()->loading(), 5000);
  EXPECT_GT(notesAsked(), before);
}

TEST_F(DocsFixture, AReloadOrTheScreenShownAgainLeavesTheFocusOnTheSignInButton) {
  hub.keychain.store().clear("tessaret");
  // The other button in this window matters: if the sign-in button were hidden or disabled during
  // the reload, Qt would move the focus on to a neighbour and the last check would see it.
  Window w(*this);
  ASSERT_NO_FATAL_FAILURE(w.show());
  auto* signIn = w.screen->findChild<QPushButton*>("docsSignIn");
  ASSERT_TRUE(signIn && signIn->isVisible());
  for (bool shownAgain : {false, true}) {
    SCOPED_TRACE(shownAgain ? "shown again" : "reloaded");
    // Keeps the task of the running reload alive until the end of the round, while the test goes
    // on and moves the focus in the middle of it.
    std::optional<QCoro::Task<void>> reload;
    if (shownAgain) {
      w.screen->hide();
      w.screen->show();
    } else {
      reload.emplace(w.screen->refresh());
    }
    // Must hold before the focus is set; if the load were already over, the round would prove
    // nothing.
    ASSERT_TRUE(w.screen->model()->loading());
    // The user reaches the button while the list reads again.
    signIn->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(signIn->hasFocus());
    WAIT_TRUE(!w.screen->model()->loading(), 5000);
    EXPECT_TRUE(signIn->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), signIn);
  }
}

TEST_F(DocsFixture, AReloadKeepsTheCurrentRowTheChosenOneTheFoldedFoldersAndTheScroll) {
  // Twelve notes in each of three folders, 36 in all, more than the low window can show. Numbers
  // are padded to two digits, 1 becoming "01", so that sorting by title follows the numbers.
  QJsonArray rows;
  for (int i = 1; i <= 12; ++i) {
    rows << note(100 + i, 0, QString("Charte %1").arg(i, 2, 10, QChar('0')));
    rows << note(200 + i, 4, QString("Facturer %1").arg(i, 2, 10, QChar('0')));
    rows << note(300 + i, 6, QString("Wesk %1").arg(i, 2, 10, QChar('0')));
  }
  hub.on("GET", Endpoints::spaces(), FakeResponse::json(200, spaces));
  hub.on("GET", Endpoints::notes(), FakeResponse::json(200, notes(rows)));
  Window w(*this);
  ASSERT_NO_FATAL_FAILURE(w.show());
  auto* tree = w.screen->findChild<QTreeWidget*>("docsTree");
  ASSERT_TRUE(tree && tree->isVisible());
  // What the user would notice if a reload disturbed the list. Rows are kept by their text and not
  // as item pointers, so the comparison still works if the reload builds new items.
  struct Seen {
    QString current;
    QStringList chosen, folded;
    int scroll = 0;
    bool focus = false;
    bool operator==(const Seen&) const = default;
  };
  const auto seen = [&] {
    Seen s;
    s.current = tree->currentItem() ? tree->currentItem()->text(0) : QString();
    for (const QTreeWidgetItem* item : tree->selectedItems()) s.chosen << item->text(0);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (!tree->topLevelItem(i)->isExpanded()) s.folded << tree->topLevelItem(i)->text(0);
    s.scroll = tree->verticalScrollBar()->value();
    s.focus = tree->hasFocus();
    return s;
  };
  // Finds a row by its exact title at any depth, and gives null when there is none. It has to be
  // called again after a reload, since an item found earlier may be gone.
  const auto row = [&](const QString& title) { return tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive).value(0); };
  struct Case {
    const char* what;
    int upFromNote;  // Up presses after choosing "Charte 01": one reaches its folder's title
  };
  for (const Case& c : {Case{"a note", 0}, Case{"a folder's title", 1}}) {
    SCOPED_TRACE(c.what);
    tree->setFocus(Qt::TabFocusReason);
    // The second round runs on the same window, so the folder folded in the first has to be opened
    // again.
    tree->expandAll();
    tree->setCurrentItem(row("Charte 01"));
    // "Charte 01" is the first note of "Général", so one Up lands on the folder's title. That row
    // is current but not selected, which is why current and chosen are recorded apart.
    for (int i = 0; i < c.upFromNote; ++i) QTest::keyClick(tree, Qt::Key_Up);
    // The last folder folded, then the list scrolled away from the current row.
    tree->collapseItem(row("Wesk"));
    // Lets the tree lay itself out after the folding; the scroll range read next would otherwise
    // be the old one.
    QCoreApplication::processEvents();
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 5);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    // The current row has to be out of sight. If it were visible, a reload that scrolled to it
    // could leave the position unchanged and pass unnoticed.
    ASSERT_FALSE(tree->viewport()->rect().intersects(tree->visualItemRect(row("Charte 01"))));
    const Seen before = seen();
    ASSERT_EQ(before.current, c.upFromNote ? "Général" : "Charte 01");
    ASSERT_EQ(before.chosen, c.upFromNote ? QStringList() : QStringList{"Charte 01"});
    await(w.screen->refresh());
    QCoreApplication::processEvents();
    const Seen after = seen();
    EXPECT_EQ(after.current, before.current);
    EXPECT_EQ(after.chosen, before.chosen);
    EXPECT_EQ(after.folded, QStringList{"Wesk"});
    EXPECT_EQ(after.scroll, before.scroll);
    EXPECT_TRUE(after.focus);
    ASSERT_TRUE(w.screen->detail()->note());
    // Holds for the folder's title as well: moving onto it does not take away the note that was
    // open, and neither does the reload.
    EXPECT_EQ(w.screen->detail()->note()->title, "Charte 01");
  }
  // A note chosen from outside becomes the current row.
  w.screen->list()->setSelected(205);
  EXPECT_EQ(tree->currentItem(), row("Facturer 05"));
  EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{row("Facturer 05")});
  ASSERT_TRUE(w.screen->detail()->note());
  EXPECT_EQ(w.screen->detail()->note()->title, "Facturer 05");
}
