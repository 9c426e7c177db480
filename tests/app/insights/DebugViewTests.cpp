// The debug console off-screen: a message posted to a real receiver on an ephemeral port, pause
// and resume, clearing what a level shows with Ctrl+Shift+K, the row texts, and the new-bug
// sheet against the fake hub; the keyboard on the list, the pickers and the buttons while
// messages come and go; the snapshots.
#include "app/insights/DebugView.h"

#include "InsightTestSupport.h"
#include "app/Framed.h"
#include "app/insights/InsightWidgets.h"
#include "app/insights/NewBugForm.h"
#include "app/TabKey.h"
#include "app/widgets/SymbolLabel.h"
#include "app/services/TessaretSession.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "support/Collect.h"
#include "support/FakeHub.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

// The time is fixed, so row texts and snapshots do not depend on the clock.
DebugMessage message(const QString& id, const QString& project, const QString& kind, const QString& text,
                     std::optional<QString> color = std::nullopt) {
  DebugMessage m;
  m.id = id;
  m.project = project;
  m.kind = kind;
  m.text = text;
  m.color = color;
  m.receivedAt = QDateTime(QDate(2026, 3, 5), QTime(13, 3, 27), Qt::UTC);
  return m;
}

// Listed from oldest to newest. The console shows the newest first, so the rows come out as 4, 3,
// 2, 1 and the error, at position 1 here, is at row 2 there.
QList<DebugMessage> sample() {
  QList<DebugMessage> list = {
      message("1", "tobrin", "info", "Panier recalculé : 3 articles, total 42,50 €", "green"),
      message("2", "wesk", "error", "TypeError: Cannot read properties of undefined (reading 'vault')\n    at sync.ts:118\n    at run.ts:40"),
      message("3", "tobrin", "sql", "SELECT * FROM invoices WHERE customer_id = 12 ORDER BY created_at DESC", "purple"),
      message("4", "pellory", "warning", "Image trop lourde : hero.jpg (4,2 Mo)", "orange"),
  };
  list[0].label = QStringLiteral("panier");
  list[0].origin = QStringLiteral("src/Cart.php:88");
  list[1].origin = QStringLiteral("src/sync.ts:118");
  list[2].label = QStringLiteral("requête");
  return list;
}

struct Console : ::testing::Test {
  QTemporaryDir dir;
  // Borrowed: the model receives the owning pointer. It is null until start() makes the receiver
  // and must not be used once the model is gone.
  DebugReceiver* receiver = nullptr;

  // The pause ends at once here, so no test in this fixture has to open a gate for a save to go
  // ahead. Port 0 lets the system pick a free port, which keeps test runs from colliding.
  DebugModel::Services services() {
    return {Defaults::iniFile(dir.filePath("d.ini")), dir.filePath("Veldin/debug.json"),
            [this](DebugReceiver::Received r, DebugReceiver::State s) {
              auto made = std::make_unique<DebugReceiver>(std::move(r), std::move(s));
              receiver = made.get();
              return made;
            },
            0,
            [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; },
            [](const QList<DebugMessage>& m, const QString& p) { DebugLog::save(m, p); }};
  }
};

QStringList shownTexts(DebugModel& model) { return pluck(model.shown(), &DebugMessage::text); }

}  // namespace

TEST(DebugConsoleTexts, RowsAndStates) {
  // The kind goes first: an exception stays red even when the sender asked for green. For the
  // other kinds the colour must match a known name exactly, so "Green" and "teal" both fall back
  // to "secondary", as does no colour.
  const struct { const char* kind; std::optional<QString> color; const char* tint; } tints[] = {
      {"exception", QStringLiteral("green"), "red"}, {"error", std::nullopt, "red"},
      {"info", QStringLiteral("Green"), "secondary"}, {"info", QStringLiteral("green"), "green"},
      {"info", QStringLiteral("red"), "red"}, {"info", QStringLiteral("teal"), "secondary"},
      {"info", std::nullopt, "secondary"}, {"log", QStringLiteral("purple"), "purple"}};
  for (const auto& t : tints)
    EXPECT_EQ(DebugConsole::tint(message("x", "p", t.kind, "t", t.color)), QString::fromUtf8(t.tint)) << t.kind;

  QStringList twenty;
  for (int i = 1; i <= 20; ++i) twenty.append(QString::number(i));
  EXPECT_EQ(DebugConsole::visibleText(twenty.join('\n')), twenty.mid(0, 8).join('\n'));
  EXPECT_TRUE(DebugLog::markdown({message("x", "p", "info", twenty.join('\n'))}).contains("\n20\n"));

  // Early March is still winter time in Paris, one hour ahead of UTC, so 13:03:27 reads 14:03:27.
  EXPECT_EQ(DebugConsole::time(QDateTime(QDate(2026, 3, 5), QTime(13, 3, 27), Qt::UTC), QTimeZone("Europe/Paris")),
            "14:03:27");
  // The first argument wins over the second: when filters hide everything, the title says so even
  // if the receiver is not listening.
  EXPECT_EQ(DebugConsole::emptyTitle(true, false), QStringLiteral("Aucun message pour ces filtres"));
  EXPECT_EQ(DebugConsole::emptyTitle(false, true), QStringLiteral("Rien reçu pour l’instant"));
  EXPECT_EQ(DebugConsole::emptyTitle(false, false), QStringLiteral("Le récepteur n’écoute pas"));
  // Without a problem the description tells where to send messages; a problem's own sentence
  // replaces it entirely.
  EXPECT_TRUE(DebugConsole::emptyDescription(std::nullopt).endsWith("127.0.0.1:23517."));
  EXPECT_EQ(DebugConsole::emptyDescription(QStringLiteral("Port pris")), QStringLiteral("Port pris"));
  EXPECT_EQ(DebugConsole::status(true), QStringLiteral("Écoute 127.0.0.1:23517"));
  EXPECT_EQ(DebugConsole::status(false), QStringLiteral("N’écoute pas"));
  EXPECT_EQ(DebugConsole::pauseLabel(true, 3), QStringLiteral("Reprendre (3)"));
  EXPECT_EQ(DebugConsole::pauseLabel(false, 0), QStringLiteral("Pause"));
}

TEST_F(Console, APostedMessageAppearsAtTheTopAndPauseHoldsThree) {
  DebugModel model(services());
  DebugView view(&model);
  view.resize(900, 500);
  view.show();
  model.start();
  // Listening starts on the receiver's side and is reported back through the event loop, so the
  // port and the status can be read only after this wait.
  ASSERT_TRUE(spinUntil([&] { return model.listening(); }));
  auto* empty = view.findChild<Insight::EmptyState*>();
  EXPECT_EQ(empty->title(), QStringLiteral("Rien reçu pour l’instant"));
  EXPECT_FALSE(named<QToolButton>(&view, "Copier en Markdown")->isEnabled());
  EXPECT_EQ(view.findChild<QWidget*>("debug.status")->accessibleName(), QStringLiteral("Écoute 127.0.0.1:23517"));

  QNetworkAccessManager net;
  auto post = [&](const QString& text) {
    // The port is known only once the receiver listens, so it is read for each request.
    // Dereferencing it earlier would read an empty value.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/events").arg(*receiver->port())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QByteArray body = QJsonDocument(QJsonObject{{"message", text}, {"level", "info"},
                                                      {"tags", QJsonObject{{"project", "tobrin"}}}}).toJson();
    QNetworkReply* reply = net.post(request, body);
    // The event loop must keep turning here, because the reply is delivered on this thread.
    // Waiting for each reply before the next post also fixes the arrival order of "a", "b" and
    // "c".
    EXPECT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    reply->deleteLater();
  };
  model.receive({message("0", "wesk", "info", "plus ancien")});
  post(QStringLiteral("premier envoi"));
  // A finished reply does not mean that the model has the message: it crosses from the receiver's
  // thread on a later turn, hence a second wait.
  ASSERT_TRUE(spinUntil([&] { return model.messages().size() == 2; }));
  EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("premier envoi"));

  auto* pause = named<QToolButton>(&view, "Pause");
  ASSERT_TRUE(pause);
  QTest::mouseClick(pause, Qt::LeftButton);
  for (const char* t : {"a", "b", "c"}) post(QString::fromLatin1(t));
  ASSERT_TRUE(spinUntil([&] { return model.held().size() == 3; }));
  EXPECT_EQ(pause->text(), QStringLiteral("Reprendre (3)"));
  // The held messages show in the button's count and not in the list, which keeps its two rows.
  // Resuming adds the three, making five, with the last one posted, "c", on top.
  EXPECT_EQ(view.list()->model()->rowCount(), 2);
  QTest::mouseClick(pause, Qt::LeftButton);
  EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
  EXPECT_EQ(view.list()->model()->rowCount(), 5);
  EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("c"));
}

// The receiver's status: its sentence after the symbol of its state, nothing typed before it.
TEST_F(Console, TheStatusShowsTheSymbolOfTheReceiversState) {
  DebugModel model(services());
  DebugView view(&model);
  view.resize(900, 500);
  view.show();
  auto* status = view.findChild<SymbolLabel*>("debug.status");
  ASSERT_TRUE(status);
  const struct { bool listening; const char* symbol; const char* text; } states[] = {
      {false, "wifi.slash", "N’écoute pas"}, {true, "dot.radiowaves.left.and.right", "Écoute 127.0.0.1:23517"}};
  // Both states pass through the same view, from not listening to listening, so the second round
  // also proves that a visible status follows the change.
  for (const auto& c : states) {
    if (c.listening) {
      model.start();
      ASSERT_TRUE(spinUntil([&] { return model.listening(); }));
    }
    EXPECT_EQ(status->symbol(), QString::fromUtf8(c.symbol));
    EXPECT_EQ(status->symbolLabel()->property("symbol").toString(), QString::fromUtf8(c.symbol));
    EXPECT_FALSE(status->symbolLabel()->pixmap().isNull());
    EXPECT_EQ(status->text(), QString::fromUtf8(c.text));
  }
}

TEST_F(Console, ShiftCtrlKWithALevelChosenClearsOnlyThose) {
  DebugModel model(services());
  model.receive(sample());
  QStringList copied;
  // The empty first service leaves bug creation without a session; the second receives the copied
  // text, so the test never touches the system clipboard.
  DebugView view(&model, {{}, [&](const QString& t) { copied.append(t); }});
  view.resize(900, 500);
  view.show();
  auto* level = named<QComboBox>(&view, "Niveau");
  ASSERT_TRUE(level);
  EXPECT_EQ(level->itemText(0), QStringLiteral("Tous les niveaux"));
  // Entries are found by their data, which holds the raw level, because the first entry's text is
  // a translated sentence and not a level.
  level->setCurrentIndex(level->findData("error"));
  EXPECT_EQ(shownTexts(model).size(), 1);

  QTest::mouseClick(named<QToolButton>(&view, "Copier en Markdown"), Qt::LeftButton);
  EXPECT_EQ(copied, (QStringList{DebugLog::markdown(model.shown())}));

  // A shortcut reaches its window only while that window is active, so the key press would be lost
  // without this wait.
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.list()->setFocus();
  QTest::keyClick(view.list(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  // Only the error was shown, so one message of four goes. The other three were hidden by the
  // level and survive.
  EXPECT_EQ(model.messages().size(), 3);
  for (const auto& m : model.messages()) EXPECT_NE(m.kind, "error");
  // The level stays chosen, and says why nothing shows.
  EXPECT_EQ(model.filter().level, QStringLiteral("error"));
  EXPECT_EQ(view.findChild<Insight::EmptyState*>()->title(), QStringLiteral("Aucun message pour ces filtres"));
  EXPECT_FALSE(named<QToolButton>(&view, "Tout effacer")->isEnabled());

  // Choosing a project hides the project names of the rows.
  auto* project = named<QComboBox>(&view, "Projet");
  // The level goes back to its first entry before the project is chosen, since the two filters add
  // up: with "error" still set, "tobrin" would show nothing rather than its two messages.
  level->setCurrentIndex(0);
  project->setCurrentIndex(project->findData("tobrin"));
  EXPECT_EQ(shownTexts(model).size(), 2);
  EXPECT_FALSE(static_cast<DebugListModel*>(view.list()->model())->showsProject());

  // The search field narrows by text.
  project->setCurrentIndex(0);
  named<QLineEdit>(&view, "Rechercher")->setText("hero.jpg");
  EXPECT_EQ(shownTexts(model), (QStringList{"Image trop lourde : hero.jpg (4,2 Mo)"}));
}

namespace {

// The console with forty messages, newest first, "m40" at the top; the even ones are "info",
// the odd ones "sql".
struct Walk : Console {
  // The base fixture, and with it the temporary folder, exists before this member is initialised.
  // The view is declared after the model it points to, so it is destroyed before it.
  DebugModel model{services()};
  std::unique_ptr<DebugView> view;

  void SetUp() override {
    QList<DebugMessage> list;
    for (int i = 1; i <= 40; ++i)
      list.append(message(QStringLiteral("m%1").arg(i), "tobrin", i % 2 ? "sql" : "info", QStringLiteral("message %1").arg(i)));
    model.receive(list);
    view = std::make_unique<DebugView>(&model);
    view->resize(900, 500);
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  }
  QListView* list() const { return view->list(); }
  const DebugListModel* rows() const { return static_cast<const DebugListModel*>(list()->model()); }
  // An invalid index gives an empty string, so a list without a current row compares as empty
  // instead of reading a row that does not exist.
  QString idAt(const QModelIndex& index) const { return index.isValid() ? rows()->at(index.row()).id : QString(); }
  QString current() const { return idAt(list()->currentIndex()); }
  QStringList selected() const {
    QStringList out;
    for (const QModelIndex& i : list()->selectionModel()->selectedIndexes()) out.append(idAt(i));
    return out;
  }
  // Gives -1 for a message that was removed and also for one the filter hides.
  int row(const QString& id) const {
    for (int r = 0; r < rows()->rowCount(); ++r)
      if (rows()->at(r).id == id) return r;
    return -1;
  }
  // Measured from the top of the viewport, not of the content: 0 means that the row is the first
  // in sight, and a row scrolled past has a negative value.
  int top(const QString& id) const { return list()->visualRect(list()->model()->index(row(id), 0)).top(); }
  // Focus arrives by real Tab presses, since a list or a button may treat that differently from a
  // direct call. The limit of twelve ends the loop if the target is out of the Tab order. The
  // final assertion returns from this helper alone, so the calling test goes on after a failure.
  void focusByTab(QWidget* target) {
    view->findChild<QLineEdit*>("debug.search")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), target);
  }
};

// With a kind such as "label", "color" or "remove", the model acts on the row that has this id
// instead of adding one. The label and colour are set for all three, and the kind decides which of
// them counts.
DebugMessage update(const QString& id, const QString& kind) {
  DebugMessage m = message(id, "tobrin", kind, {});
  m.label = QStringLiteral("vu");
  m.color = QStringLiteral("green");
  return m;
}

}  // namespace

// What comes in (a message, a change of a row, a row taken away) and a filter that still shows
// them leave the chosen message and the row the keyboard is on where they are; a scrolled list
// keeps what it shows in place, and at the top the new message shows first.
TEST_F(Walk, TheChosenAndCurrentMessagesAndTheScrollStayAsMessagesComeAndGo) {
  list()->setFocus();
  list()->setCurrentIndex(list()->model()->index(row("m37"), 0));
  ASSERT_EQ(current(), "m37");
  ASSERT_EQ(selected(), QStringList{"m37"});

  model.receive({message("n1", "tobrin", "info", "arrivé en haut")});
  EXPECT_EQ(list()->verticalScrollBar()->value(), 0);
  // The list was at its very top, so it stays there and shows the newcomer, while the current row
  // moves down with its message.
  EXPECT_EQ(idAt(list()->indexAt(QPoint(1, 1))), "n1");
  EXPECT_EQ(current(), "m37");
  EXPECT_EQ(selected(), QStringList{"m37"});
  // Down goes to m36, the neighbour of m37. Had the list kept the row number instead of the
  // message, the key would have started from another row.
  QTest::keyClick(list(), Qt::Key_Down);
  EXPECT_EQ(current(), "m36");

  // Scrolled down to the chosen one, at the top of the list.
  QTest::keyClick(list(), Qt::Key_Up);
  QTest::keyClick(list(), Qt::Key_Up);
  ASSERT_EQ(current(), "m38");
  auto* bar = list()->verticalScrollBar();
  // The bar counts pixels, so adding the row's distance from the top of the viewport brings that
  // row exactly to the top.
  bar->setValue(bar->value() + top("m38"));
  ASSERT_GT(bar->value(), 0);
  ASSERT_EQ(top("m38"), 0);
  // A null level means that the batch is received; otherwise the level is chosen, and an empty one
  // stands for all levels. The changes build on one another: m40 and m37 are gone when the level
  // changes. "info" keeps m38 in the list because its number is even.
  const struct { const char* what; QList<DebugMessage> batch; const char* level; } changes[] = {
      {"a message", {message("n2", "tobrin", "sql", "un autre")}, nullptr},
      {"three messages", {message("n3", "wesk", "info", "a"), message("n4", "wesk", "info", "b"),
                          message("n5", "wesk", "info", "c")}, nullptr},
      {"the chosen one labelled", {update("m38", "label")}, nullptr},
      {"a row out of sight recoloured", {update("m39", "color")}, nullptr},
      {"a row out of sight taken away", {update("m40", "remove")}, nullptr},
      {"the row under it taken away", {update("m37", "remove")}, nullptr},
      {"a level that keeps it", {}, "info"},
      {"all the levels again", {}, ""},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    if (c.level) {
      auto* level = named<QComboBox>(view.get(), "Niveau");
      level->setCurrentIndex(*c.level ? level->findData(QString::fromUtf8(c.level)) : 0);
    } else {
      model.receive(c.batch);
    }
    EXPECT_EQ(current(), "m38");
    EXPECT_EQ(selected(), QStringList{"m38"});
    // Rows added or removed above m38 move it within the content, so the scroll value has to
    // change by the same height for its top to stay at 0.
    EXPECT_EQ(top("m38"), 0);
  }
  EXPECT_EQ(rows()->at(row("m38")).label, QStringLiteral("vu"));
  EXPECT_EQ(row("m40"), -1);
  QTest::keyClick(list(), Qt::Key_Down);
  // m37 was taken away in the loop, so the row under m38 is now m36.
  EXPECT_EQ(current(), "m36");
}

// A search that leaves a few rows, then cleared: the vertical bar comes back and the rows narrow
// with the viewport, their times in sight, no horizontal bar; the chosen row stays chosen.
TEST_F(Walk, TheRowsFitTheViewportAfterASearchIsCleared) {
  auto* search = view->findChild<QLineEdit*>("debug.search");
  // The right edge of a QRect is its last pixel, so a row that fits ends at width - 1 at the
  // latest. The failure names the row and both numbers.
  auto fits = [&] {
    const int width = list()->viewport()->width();
    for (int r = 0; r < rows()->rowCount(); ++r) {
      const QRect rect = list()->visualRect(list()->model()->index(r, 0));
      if (rect.left() < 0 || rect.right() >= width)
        return ::testing::AssertionFailure() << "row " << r << " ends at " << rect.right() << ", the viewport at " << width;
    }
    return ::testing::AssertionSuccess();
  };
  // The scroll bar appears or goes on a later turn of the event loop, and the rows are laid out
  // again after that. Measuring before both are done would read the old widths.
  auto settle = [&](bool scrolls) {
    ASSERT_TRUE(spinUntil([&] { return list()->verticalScrollBar()->isVisible() == scrolls; }));
    QCoreApplication::processEvents();
  };
  ASSERT_TRUE(list()->verticalScrollBar()->isVisible());
  list()->setFocus();
  list()->setCurrentIndex(list()->model()->index(row("m40"), 0));

  search->setFocus();
  QTest::keyClicks(search, "message 4");
  // The search looks for the whole text typed: "message 40" and "message 4" contain it, while
  // "message 14" does not. Two rows need no scroll bar, which widens the viewport.
  ASSERT_EQ(shownTexts(model), (QStringList{"message 40", "message 4"}));
  settle(false);
  EXPECT_TRUE(fits());
  // The field is emptied by key presses, the way a user would do it.
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(search, Qt::Key_Backspace);
  ASSERT_EQ(rows()->rowCount(), 40);
  settle(true);
  EXPECT_FALSE(list()->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(fits());
  EXPECT_EQ(current(), "m40");
  EXPECT_EQ(selected(), QStringList{"m40"});
}

// A picker changes only when its entries do, by the entry that comes or goes: an open popup keeps
// the entry under the keyboard, and the picker its choice.
TEST_F(Walk, ThePickersChangeOnlyWhenTheirEntriesDoAndKeepTheEntryUnderTheKeyboard) {
  auto* level = named<QComboBox>(view.get(), "Niveau");
  auto* project = named<QComboBox>(view.get(), "Projet");
  auto entries = [](QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out.append(box->itemText(i));
    return out;
  };
  ASSERT_EQ(entries(level), (QStringList{"Tous les niveaux", "info", "sql"}));
  int changes = 0;
  for (QComboBox* box : {level, project}) {
    // Insertions, removals and resets are all counted on both pickers, so rebuilding a list with
    // the very same entries would show up as a change.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
      QObject::connect(box->model(), signal, view.get(), [&] { ++changes; });
    QObject::connect(box->model(), &QAbstractItemModel::modelReset, view.get(), [&] { ++changes; });
  }
  model.receive({message("n1", "tobrin", "sql", "même niveau, même projet")});
  EXPECT_EQ(changes, 0);

  level->setFocus(Qt::TabFocusReason);
  level->showPopup();
  ASSERT_TRUE(level->view()->isVisible());
  QTest::keyClick(level->view(), Qt::Key_Down);
  ASSERT_EQ(level->view()->currentIndex().data().toString(), "info");
  // "debug" sorts before "info" and pushes it from row 1 to row 2 under the open popup. The
  // keyboard's entry must follow, or the next Down would land on "info" again instead of "sql".
  model.receive({message("n2", "wesk", "debug", "un niveau de plus, avant")});
  EXPECT_EQ(entries(level), (QStringList{"Tous les niveaux", "debug", "info", "sql"}));
  EXPECT_TRUE(level->view()->isVisible());
  EXPECT_EQ(level->view()->currentIndex().data().toString(), "info");
  QTest::keyClick(level->view(), Qt::Key_Down);
  EXPECT_EQ(level->view()->currentIndex().data().toString(), "sql");
  level->hidePopup();

  // The choice stays through the entries' changes, also when its messages are cleared.
  project->setCurrentIndex(project->findData("wesk"));
  ASSERT_EQ(model.filter().project, QStringLiteral("wesk"));
  model.receive({message("n3", "alder", "info", "un projet avant")});
  // "alder" goes in ahead of the others, so the chosen "wesk" moves from index 2 to index 3 and
  // the choice has to move with it.
  EXPECT_EQ(entries(project), (QStringList{"Tous les projets", "alder", "tobrin", "wesk"}));
  EXPECT_EQ(project->currentText(), "wesk");
  model.clear();
  // The clear removes n2, the one message from "wesk" and the one "debug". The level disappears
  // from its picker, but the project stays because it is chosen: dropping it would silently change
  // the filter.
  EXPECT_EQ(entries(project), (QStringList{"Tous les projets", "alder", "tobrin", "wesk"}));
  EXPECT_EQ(entries(level), (QStringList{"Tous les niveaux", "info", "sql"}));
  EXPECT_EQ(project->currentText(), "wesk");
  EXPECT_EQ(model.filter().project, QStringLiteral("wesk"));
}

// Tab arriving in the list chooses no row: the first Down chooses the first, and the row the
// keyboard is on shows the frame. Back in the list, the chosen row is still the keyboard's.
TEST_F(Walk, TabArrivingInTheListChoosesNoRowAndTheKeyboardsRowIsFramed) {
  // Along a row's lower edge, where the frame around the whole list does not reach.
  auto rowFrame = [&](int r) {
    const QRect row = list()->visualRect(list()->model()->index(r, 0));
    // The strip covers the row's last four pixel lines, from bottom - 3 to bottom, and leaves out
    // six pixels at each side. A result of 0 means that no frame was found there.
    return framed(list()->viewport(), QRect(row.left() + 6, row.bottom() - 3, row.width() - 12, 4));
  };
  focusByTab(list());
  // Focus alone sets neither a current row nor a selection, so pressing Tab through the window
  // changes nothing in the list.
  EXPECT_FALSE(list()->currentIndex().isValid());
  EXPECT_TRUE(selected().isEmpty());
  EXPECT_EQ(rowFrame(0), 0);
  EXPECT_GT(framed(list()->viewport(), list()->viewport()->rect()), 0);  // the list holds the keyboard
  QTest::keyClick(list(), Qt::Key_Down);
  EXPECT_EQ(current(), "m40");
  EXPECT_EQ(selected(), QStringList{"m40"});
  EXPECT_GT(rowFrame(0), 0);
  EXPECT_EQ(rowFrame(1), 0);
  QTest::keyClick(list(), Qt::Key_Down);
  EXPECT_EQ(current(), "m39");
  EXPECT_EQ(rowFrame(0), 0);
  EXPECT_GT(rowFrame(1), 0);

  QTest::keyClick(list(), Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), list());
  // The frame marks the keyboard's place, so it goes when the focus leaves, although m39 stays the
  // current row and is framed again on return.
  EXPECT_EQ(rowFrame(1), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), list());
  EXPECT_EQ(current(), "m39");
  EXPECT_GT(rowFrame(1), 0);
}

// A button that has nothing left to act on keeps the focus beside it, and takes it back when a
// message comes: « Tout effacer » pressed from the keyboard, « Copier en Markdown » when the
// sender clears the list.
TEST_F(Walk, AButtonLeftWithNothingToActOnKeepsTheFocusBesideIt) {
  for (const char* name : {"Tout effacer", "Copier en Markdown"}) {
    SCOPED_TRACE(name);
    auto* button = named<QToolButton>(view.get(), QString::fromUtf8(name));
    ASSERT_TRUE(button);
    focusByTab(button);
    if (QString::fromUtf8(name) == QStringLiteral("Tout effacer")) QTest::keyClick(button, Qt::Key_Space);
    else model.receive({message("x", "tobrin", "clear_all", {})});
    ASSERT_TRUE(model.shown().isEmpty());
    EXPECT_FALSE(button->isEnabled());
    QWidget* now = QApplication::focusWidget();
    ASSERT_TRUE(now);
    EXPECT_TRUE(view->isAncestorOf(now));
    // The focus waits on a widget that Tab itself would not stop at. Left to Qt, disabling the
    // focused button would send the focus to the next control, and a second press of Space could
    // trigger something else.
    EXPECT_EQ(now->focusPolicy(), Qt::NoFocus) << now->objectName().toStdString();
    model.receive({message("y", "tobrin", "info", "de retour")});
    EXPECT_TRUE(button->isEnabled());
    // The second round relies on this message as well: it gives the next button something to act
    // on, since a disabled one could not be reached by Tab.
    EXPECT_TRUE(button->hasFocus());
  }
}

namespace {

struct BugSheet : Console {
  // Declared before the session, so that it is still there while the session, which was given its
  // sender, is destroyed.
  FakeHub hub;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::unique_ptr<TessaretSession> session;

  void SetUp() override {
    // The token is stored before the session is made, and the tests then expect to be signed in
    // without any further step.
    secrets->set(QStringLiteral("tessaret"), "hub-token");
    session = hubSession(dir.filePath("s.ini"), secrets, hub.sender());
  }
  // The form gets a plain pointer to the session, which the fixture owns, so no form may outlive
  // the fixture.
  NewBugForm::Services bugServices() { return {session.get(), secrets, hub.sender()}; }
};

}  // namespace

TEST_F(BugSheet, CreerSendsOnePostARefusalKeepsTheSheet) {
  DebugModel model(services());
  model.receive(sample());
  DebugView view(&model, {bugServices(), {}});
  view.show();
  ASSERT_TRUE(session->signedIn());
  // The error row is second from the top.
  NewBugForm* sheet = view.createBug(2);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  // The sheet must open with the same draft that the message gives by itself, and its fields must
  // show that draft.
  const BugDraft expected(sample()[1]);
  EXPECT_EQ(sheet->draft(), expected);
  EXPECT_EQ(named<QLineEdit>(sheet, "Titre")->text(), expected.subject);
  EXPECT_EQ(named<QComboBox>(sheet, "Gravité")->currentText(), QStringLiteral("Haute"));

  const TessaretAPI::Path bugs("v1/interactions/bugs");
  // The answer is queued before the click, so it is ready whenever the request goes out.
  hub.enqueue("POST", bugs, FakeHub::jsonApi(422, FakeHub::jsonApiError("Le titre existe déjà")));
  auto* create = named<QPushButton>(sheet, "Créer");
  ASSERT_TRUE(create->isEnabled());
  QTest::mouseClick(create, Qt::LeftButton);
  // The request is sent on a later turn, so the refusal is awaited. Its error is what tells that
  // the answer came: the button alone would not, as it starts out enabled.
  ASSERT_TRUE(spinUntil([&] { return sheet->error().has_value(); }));
  ASSERT_EQ(hub.requestsTo(bugs).size(), 1);
  const RecordedRequest sent = hub.requestsTo(bugs).first();
  EXPECT_TRUE(sent.hasHeader("Idempotency-Key"));
  EXPECT_EQ(sent.header("X-Joomla-Token"), QByteArray("hub-token"));
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(sheet->error()->startsWith(QStringLiteral("Tessaret a refusé : "))) << sheet->error()->toStdString();
  EXPECT_TRUE(sheet->findChild<QLabel*>("newBug.error")->isVisibleTo(sheet));
  EXPECT_TRUE(create->isEnabled());

  // Edited, then created: the sheet closes.
  named<QLineEdit>(sheet, "Titre")->setText("x");  // programmatic text does not edit the draft
  // The keys are typed after the "x", and this edit takes the field's whole text into the draft.
  // The "(2)" in the last request shows that the edited draft was sent, not the first one.
  QTest::keyClicks(named<QLineEdit>(sheet, "Titre"), " (2)");
  hub.enqueue("POST", bugs, FakeHub::jsonApi(201, R"({"data":{"type":"bugs","id":"77","attributes":{}}})"));
  // The sheet may delete itself once it closes, so the guarded pointer turns null instead of
  // dangling, and either outcome counts as closed.
  QPointer<NewBugForm> guard(sheet);
  QTest::mouseClick(create, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return !guard || !guard->isVisible(); }));
  // The total covers both attempts, the refused one and this one.
  EXPECT_EQ(hub.requestsTo(bugs).size(), 2);
  EXPECT_TRUE(hub.requestsTo(bugs).last().body.contains("(2)"));
}

// « Créer » pressed from the keyboard waits while the bug is sent, the focus beside it, and has the
// focus back when Tessaret refuses it.
TEST_F(BugSheet, CreerPressedFromTheKeyboardKeepsTheFocusThroughARefusal) {
  const BugDraft draft(sample()[1]);
  NewBugForm form(draft, bugServices());
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_TRUE(session->signedIn());
  const TessaretAPI::Path bugs("v1/interactions/bugs");
  hub.enqueue("POST", bugs, FakeHub::jsonApi(422, FakeHub::jsonApiError("Le titre existe déjà")));
  auto* create = named<QPushButton>(&form, "Créer");
  ASSERT_TRUE(create->isEnabled());
  create->setFocus(Qt::TabFocusReason);
  QTest::keyClick(create, Qt::Key_Space);
  ASSERT_TRUE(spinUntil([&] { return form.error().has_value(); }));
  EXPECT_TRUE(create->isEnabled());
  // The button was disabled while the request was under way, which would normally cost it the
  // focus. Getting it back lets the user try again with the same key.
  EXPECT_EQ(QApplication::focusWidget(), create);
}

TEST_F(BugSheet, AnnulerOrEscapeEndsTheSheetAndNothingModalStays) {
  DebugModel model(services());
  model.receive(sample());
  DebugView view(&model, {bugServices(), {}});
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  for (bool escape : {false, true}) {
    QPointer<NewBugForm> sheet(view.createBug(2));
    ASSERT_TRUE(sheet);
    // The sheet is modal as soon as createBug() returns. This check also gives meaning to the
    // later one, which expects no modal widget to be left.
    ASSERT_EQ(QApplication::activeModalWidget(), sheet.data());
    // Escape goes to the widget that has the focus, as a real key press would, so it has to travel
    // from there up to the sheet.
    if (escape)
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.data(), Qt::Key_Escape);
    else
      QTest::mouseClick(named<QPushButton>(sheet.data(), "Annuler"), Qt::LeftButton);
    EXPECT_TRUE(!sheet || !sheet->isVisible()) << (escape ? "Escape" : "Annuler");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Hiding and deletion are separate steps: the sheet is closed at once, but it is deleted on a
    // later turn of the event loop.
    ASSERT_TRUE(spinUntil([&] { return !sheet; }));  // and it goes
  }
}

TEST_F(BugSheet, ValidityAndASignedOutAnswerKeepsTheDraft) {
  BugDraft draft(sample()[0]);
  NewBugForm form(draft, bugServices());
  form.show();
  auto* create = named<QPushButton>(&form, "Créer");
  EXPECT_TRUE(create->isEnabled());
  auto* description = named<QPlainTextEdit>(&form, "Description");
  // Spaces and line breaks do not count as a description, so the button is disabled as it would be
  // for an empty field.
  description->setPlainText("  \n ");
  EXPECT_FALSE(create->isEnabled());
  description->setPlainText("Le panier se vide");
  auto* page = named<QLineEdit>(&form, "Page");
  page->clear();
  // The address is typed because text set by the program does not edit the draft in a line field.
  // An address with the ftp scheme blocks the button; the https one below lets it through.
  QTest::keyClicks(page, "ftp://tobrin.fr");
  EXPECT_FALSE(create->isEnabled());
  page->clear();
  QTest::keyClicks(page, "https://tobrin.fr/panier");
  auto* subject = named<QLineEdit>(&form, "Titre");
  subject->selectAll();
  QTest::keyClick(subject, Qt::Key_Delete);
  EXPECT_TRUE(form.draft().subject.isEmpty());
  EXPECT_TRUE(create->isEnabled());  // an empty title alone does not disable it

  const TessaretAPI::Path bugs("v1/interactions/bugs");
  hub.enqueue("POST", bugs, FakeResponse::json(401, "{}"));
  QTest::mouseClick(create, Qt::LeftButton);
  // The 401 signs the whole session out, so that is what the test waits for. The extra turn then
  // lets the form react before it is checked.
  ASSERT_TRUE(spinUntil([&] { return !session->signedIn(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.draft().description, QStringLiteral("Le panier se vide"));
  EXPECT_EQ(session->message(), TessaretAPI::reconnect());
  EXPECT_TRUE(form.findChild<QLabel*>("newBug.signedOut")->isVisibleTo(&form));
  // Nothing can be sent without a session, so the button stays disabled although the draft is
  // still valid and kept.
  EXPECT_FALSE(create->isEnabled());

  EXPECT_EQ(NewBugForm::line(TessaretAPI::WriteAnswer{TessaretAPI::WriteAnswer::Kind::missing, {}}),
            QStringLiteral("Tessaret ne sait pas encore créer de bug. Rien n’a été envoyé."));
  EXPECT_EQ(NewBugForm::line(TessaretAPI::WriteAnswer{TessaretAPI::WriteAnswer::Kind::failed, {}}),
            QStringLiteral("Tessaret ne répond pas. Réessaie dans un moment."));
}

TEST_F(BugSheet, ASecondPressWhileTheTokenIsReadSendsNothingMore) {
  const BugDraft draft(sample()[0]);
  NewBugForm form(draft, bugServices());
  form.show();
  auto* create = named<QPushButton>(&form, "Créer");
  const TessaretAPI::Path bugs("v1/interactions/bugs");
  hub.enqueue("POST", bugs, FakeHub::jsonApi(422, FakeHub::jsonApiError("Le titre existe déjà")));
  // A second answer is queued although one request is expected, so that a request sent by mistake
  // would be answered and counted like the first.
  hub.enqueue("POST", bugs, FakeHub::jsonApi(422, FakeHub::jsonApiError("Le titre existe déjà")));
  // The keychain answers on a later turn: both presses land before it does.
  create->click();
  // The button is disabled within the click itself, before the token has been read. Waiting until
  // the request leaves would let the second click through.
  EXPECT_FALSE(create->isEnabled());
  create->click();
  ASSERT_TRUE(spinUntil([&] { return form.error().has_value(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(hub.requestsTo(bugs).size(), 1);
  EXPECT_TRUE(create->isEnabled());

  // Without a token nothing is sent and the button comes back.
  secrets->clear(QStringLiteral("tessaret"));
  create->click();
  EXPECT_FALSE(create->isEnabled());
  // No answer will come to end the wait, since no request is made, so the missing token alone has
  // to enable the button again. The count stays at the 1 of the first part.
  ASSERT_TRUE(spinUntil([&] { return create->isEnabled(); }));
  EXPECT_EQ(hub.requestsTo(bugs).size(), 1);
}

TEST_F(BugSheet, TabLeavesTheDescriptionForTheButtonsAndWritesNothing) {
  const BugDraft draft(sample()[1]);
  NewBugForm form(draft, bugServices());
  const TabMoves moves = tabFrom(named<QPlainTextEdit>(&form, "Description"));
  EXPECT_FALSE(moves.wrote);
  // An unchanged draft confirms that Tab moved the focus instead of entering a tab character in
  // the text, which is what a plain text editor does by default.
  EXPECT_EQ(form.draft(), draft);
  EXPECT_EQ(moves.forward, named<QPushButton>(&form, "Annuler"));
  EXPECT_EQ(moves.back, named<QComboBox>(&form, "Gravité"));
}

TEST_F(BugSheet, Snapshots) {
  // Each appearance gets a fresh model, view and form, so nothing carries over from the light
  // pictures to the dark ones.
  for (bool dark : {false, true}) {
    DebugModel model(services());
    model.receive(sample());
    DebugView view(&model, {bugServices(), {}});
    qim::writeSnapshot(&view, 900, dark, snapshotPath(dark ? "Debug-dark.png" : "Debug.png"));
    const BugDraft draft(sample()[1]);
    NewBugForm form(draft, bugServices());
    qim::writeSnapshot(&form, 600, dark, snapshotPath(dark ? "NewBug-dark.png" : "NewBug.png"));
  }
}
