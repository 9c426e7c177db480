// The journal screen: its decisions as plain functions, the file read with its size limit, and
// the screen driven off-screen.
#include "app/insights/JournalView.h"

#include "InsightTestSupport.h"
#include "app/Framed.h"
#include "app/insights/InsightWidgets.h"
#include "app/widgets/Focus.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "support/Collect.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;

namespace {

const QByteArray kJournal =
    "# Journal\n"
    "2026-03-02 · Tobrin · Export CSV des factures · Mireu\n"
    "2026-03-02 · Wesk · Synchro des coffres plus rapide\n"
    "pas une ligne datée · x · y\n"
    "2026-03-03 · Tobrin · Correction du thème sombre\n"
    "2026-03-01 · Veldin · Écran du journal · équipe · studio\n"
    "2026-03-03 · Pellory · Page d’accueil pour Tobrin\n";

struct JournalFixture : ::testing::Test {
  QTemporaryDir dir;
  QString path() const { return dir.filePath(QStringLiteral("journal.md")); }
  std::function<QString()> source() {
    const QString p = path();
    return [p] { return p; };
  }
};

QStringList sites(const QList<JournalEntry>& list) { return pluck(list, &JournalEntry::chantier); }

// The view shown as the active window.
void showActive(JournalView& view, QSize size) {
  view.resize(size);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
}

// The same, shorter than a long journal: its list.
void showList(JournalView& view, QScrollArea*& list) {
  ASSERT_NO_FATAL_FAILURE(showActive(view, QSize(640, 360)));
  list = view.findChild<QScrollArea*>("journal.list");
  ASSERT_TRUE(list);
}

// Forty entries, four a day, Tobrin and Wesk in turn: a list taller than the screen.
QByteArray longJournal() {
  QByteArray out;
  for (int i = 0; i < 40; ++i)
    out += QStringLiteral("2026-03-%1 · %2 · Entrée %3\n")
               .arg(28 - i / 4, 2, 10, QLatin1Char('0'))
               .arg(i % 2 ? QStringLiteral("Wesk") : QStringLiteral("Tobrin"))
               .arg(i)
               .toUtf8();
  return out;
}

// The control with the keyboard focus and the entry it belongs to: "journal.row.<line> <name>".
std::string focused() {
  const QWidget* w = QApplication::focusWidget();
  if (!w) return {};
  const QString row = w->parentWidget() ? w->parentWidget()->objectName() : QString();
  return (row + u' ' + w->objectName()).toStdString();
}

}  // namespace

TEST_F(JournalFixture, SectionsAndFiltersFollowTheEntries) {
  writeText(path(), kJournal);
  JournalState state;
  state.entries = JournalScreen::read(path());
  ASSERT_EQ(state.entries->size(), 5);
  EXPECT_EQ(JournalScreen::sections(JournalScreen::shown(state)),
            (QStringList{"2026-03-03", "2026-03-02", "2026-03-01"}));
  EXPECT_EQ(JournalScreen::days(*state.entries), (QStringList{"2026-03-03", "2026-03-02", "2026-03-01"}));

  // An app narrows by work site, case ignored; a day narrows further.
  state.app = QStringLiteral("tobrin");
  EXPECT_EQ(sites(JournalScreen::shown(state)), (QStringList{"Tobrin", "Tobrin"}));
  state.day = QStringLiteral("2026-03-02");
  EXPECT_EQ(sites(JournalScreen::shown(state)), (QStringList{"Tobrin"}));
  EXPECT_EQ(JournalScreen::content(state), JournalScreen::Content::list);
  state.app = QStringLiteral("Veldin");
  EXPECT_EQ(JournalScreen::content(state), JournalScreen::Content::noMatch);
}

TEST_F(JournalFixture, ThreeEmptyStates) {
  JournalState state;
  EXPECT_EQ(JournalScreen::content(state), JournalScreen::Content::loading);
  // A missing file, a file without dated lines, an oversized file and a non-UTF-8 file all read
  // as no entry at all: "Rien pour l’instant", never "Rien pour ce choix".
  const struct { const char* name; QByteArray bytes; } cases[] = {
      {"missing", {}},
      {"undated", "pas de date · a · b\n\n2026-3-02 · x · y\n"},
      {"oversized", QByteArray("2026-03-02 · Tobrin · x\n").repeated(JournalScreen::maxBytes / 20)},
      {"latin1", "2026-03-02 · Tobrin · caf\xe9\n"},
  };
  for (const auto& c : cases) {
    const QString file = dir.filePath(QString::fromLatin1(c.name) + ".md");
    if (!c.bytes.isEmpty()) writeText(file, c.bytes);
    state.entries = JournalScreen::read(file);
    state.app = QStringLiteral("Tobrin");
    EXPECT_EQ(JournalScreen::content(state), JournalScreen::Content::empty) << c.name;
  }
  EXPECT_EQ(JournalScreen::missing("/x/journal.md"),
            QStringLiteral("Veldin lit /x/journal.md : il manque, ou n’a pas encore de ligne datée."));
}

TEST_F(JournalFixture, AWorkSiteNarrowsTheListAndTheChoicesSurviveAReload) {
  writeText(path(), kJournal);
  JournalView view(source());
  view.resize(640, 600);
  view.show();
  ASSERT_EQ(view.state().entries->size(), 5);
  auto* app = named<QComboBox>(&view, "App");
  auto* day = named<QComboBox>(&view, "Jour");
  ASSERT_TRUE(app && day);
  EXPECT_EQ(app->itemText(0), QStringLiteral("Toutes les apps"));
  EXPECT_EQ(app->itemText(1), QStringLiteral("Tobrin"));  // the most frequent first
  EXPECT_EQ(day->itemText(0), QStringLiteral("Tous les jours"));
  EXPECT_EQ(day->itemData(1).toString(), QStringLiteral("2026-03-03"));
  EXPECT_EQ(day->itemText(1), Journal::title("2026-03-03"));
  EXPECT_EQ(view.findChildren<QLabel*>("journal.section").size(), 3);

  // No "pour" for an entry without audience.
  QStringList audiences;
  for (auto* l : view.findChildren<QLabel*>("journal.audience")) audiences.append(l->text());
  EXPECT_EQ(audiences, (QStringList{QStringLiteral("pour Mireu"), QStringLiteral("pour studio")}));

  auto* wesk = named<QPushButton>(&view, "Wesk");
  ASSERT_TRUE(wesk);
  QTest::mouseClick(wesk, Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.state().app, QStringLiteral("Wesk"));
  EXPECT_EQ(app->currentText(), QStringLiteral("Wesk"));
  EXPECT_EQ(view.findChildren<QLabel*>("journal.text").size(), 1);

  // The file loses Wesk: the choice stays and the list says so.
  writeText(path(), "2026-03-04 · Tobrin · Rien d’autre\n");
  QTest::mouseClick(named<QWidget>(&view, "Actualiser"), Qt::LeftButton);
  EXPECT_EQ(view.state().app, QStringLiteral("Wesk"));
  auto* empty = view.findChild<Insight::EmptyState*>();
  ASSERT_TRUE(empty && empty->isVisible());
  EXPECT_EQ(empty->title(), QStringLiteral("Rien pour ce choix"));
  EXPECT_EQ(empty->description(), QStringLiteral("Choisis une autre app ou un autre jour."));
}

// A reload (Ctrl+R) rebuilds the list: it stays where the user scrolled it, and the keyboard
// stays on the control of the entry it was on. A work site's button pressed with Space narrows
// the list to that site and keeps the keyboard on the same entry's button, in view.
TEST_F(JournalFixture, AReloadKeepsTheScrollPositionAndTheFocus) {
  writeText(path(), longJournal());
  JournalView view(source());
  QScrollArea* list = nullptr;
  ASSERT_NO_FATAL_FAILURE(showList(view, list));
  QScrollBar* bar = list->verticalScrollBar();
  const auto inView = [&](const QWidget* w) {
    return list->viewport()->rect().contains(QRect(w->mapTo(list->viewport(), QPoint()), w->size()));
  };
  const struct {
    const char* what;
    const char* control;
    std::function<void(QWidget*)> act;
    bool scrollStays;
  } cases[] = {
      {"reload on a work site", "journal.site", [&](QWidget*) { view.load(); }, true},
      {"reload on an entry's text", "journal.text", [&](QWidget*) { view.load(); }, true},
      {"Space on a work site", "journal.site", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view.setApp({});
    WAIT_TRUE(bar->maximum() > 300, 5000);
    bar->setValue(bar->maximum() / 2);
    const int at = bar->value();
    // The first such control wholly in view (a work site's button is named for its entry).
    QPointer<QWidget> control;
    for (QWidget* w : list->widget()->findChildren<QWidget*>())
      if (!control && w->objectName().startsWith(QLatin1String(c.control)) && inView(w)) control = w;
    ASSERT_TRUE(control);
    control->setFocus(Qt::TabFocusReason);
    const std::string was = focused();
    ASSERT_EQ(was.rfind("journal.row.", 0), 0u) << was;
    const QString name = control->accessibleName();
    c.act(control);
    WAIT_EQ(focused(), was, 5000);
    EXPECT_NE(QApplication::focusWidget(), control.data());
    // Once the new rows are laid out and the old ones gone.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(focused(), was);
    if (c.scrollStays) {
      EXPECT_EQ(bar->value(), at);
    } else {
      EXPECT_TRUE(inView(QApplication::focusWidget()));
      EXPECT_EQ(view.state().app, name);  // the site pressed
    }
  }
}

// A reload that brings a new entry above the one the user is on: the keyboard stays on that
// entry's button, and the entry stays where it was in the view; with the keyboard elsewhere, the
// first entry at the top of the view stays there.
TEST_F(JournalFixture, ANewEntryAboveLeavesTheEntryTheUserIsOnInPlace) {
  JournalView view(source());
  QScrollArea* list = nullptr;
  ASSERT_NO_FATAL_FAILURE(showList(view, list));
  QScrollBar* bar = list->verticalScrollBar();
  const auto top = [&](const QWidget* w) { return w->mapTo(list->viewport(), QPoint()).y(); };
  for (const bool keyboard : {true, false}) {
    SCOPED_TRACE(keyboard ? "keyboard on a work site" : "keyboard elsewhere");
    view.findChild<QComboBox*>("journal.app")->setFocus(Qt::TabFocusReason);
    writeText(path(), longJournal());
    view.load();
    WAIT_TRUE(bar->maximum() > 300, 5000);
    bar->setValue(bar->maximum() / 2);
    // The entry: a Wesk button wholly in view, below others of Wesk; else the first row at the
    // top of the view.
    QPointer<QWidget> entry;
    int wesks = 0;
    for (QWidget* w : list->widget()->findChildren<QWidget*>()) {
      if (!w->objectName().startsWith("journal.row.")) continue;
      const bool inView = top(w) >= 0 && top(w) + w->height() <= list->viewport()->height();
      if (keyboard && inView && named<QPushButton>(w, "Wesk") && ++wesks == 2) entry = w;
      if (!keyboard && !entry && top(w) + w->height() > 0) entry = w;
    }
    ASSERT_TRUE(entry);
    const QString row = entry->objectName();
    const int at = top(entry);
    if (keyboard) named<QPushButton>(entry, "Wesk")->setFocus(Qt::TabFocusReason);
    const std::string was = focused();
    // Written last, shown first: above every entry of the list.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("2026-03-28 · Wesk · Entrée nouvelle\n").toUtf8());
    file.close();
    view.load();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(list->widget()->findChildren<QLabel*>("journal.text").size(), 41);
    WAIT_EQ(focused(), was, 5000);
    auto* again = list->widget()->findChild<QWidget*>(row, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(again);
    EXPECT_EQ(top(again), at);
  }
}

// The list only scrolls: Tab goes from the bar straight to the entries' controls.
TEST_F(JournalFixture, TheListIsNoTabStopOfItsOwn) {
  writeText(path(), kJournal);
  JournalView view(source());
  ASSERT_NO_FATAL_FAILURE(showActive(view, QSize(640, 600)));
  const QList<QWidget*> stops = tabStops(named(&view, "Actualiser"));
  QStringList names;
  for (QWidget* w : stops) names << w->objectName();
  // The entries' buttons by their lines in the file, newest day first, the last written first.
  EXPECT_EQ(names.join(u' ').toStdString(),
            "journal.site.7 journal.site.5 journal.site.3 journal.site.2 journal.site.6 journal.app journal.day");
}

// An app's button the keyboard is on shows the window's focus frame, light and dark, as the
// other flat buttons do.
TEST_F(JournalFixture, AnAppsButtonShowsTheFocusFrame) {
  writeText(path(), kJournal);
  Focus::Style style;  // the application's
  JournalView view(source());
  ASSERT_NO_FATAL_FAILURE(showActive(view, QSize(640, 600)));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    qim::applyAppearance(&view, qim::Appearance::forDark(dark));
    // The first entry's, Tab's next stop after the bar.
    auto* site = named<QPushButton>(&view, "Pellory");
    ASSERT_TRUE(site);
    site->setStyle(&style);
    QWidget* refresh = named(&view, "Actualiser");
    refresh->setFocus(Qt::TabFocusReason);
    QTest::keyClick(refresh, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), site);
    // Its four sides, 2 px thick.
    EXPECT_GT(framed(site), 2 * (site->width() + site->height()));
    site->clearFocus();
    EXPECT_EQ(framed(site), 0);
  }
}

// An app's button narrows the list on Return and Enter too, as the window's other rows that lead
// somewhere.
TEST_F(JournalFixture, AnAppsButtonNarrowsOnReturnAndEnter) {
  writeText(path(), kJournal);
  JournalView view(source());
  ASSERT_NO_FATAL_FAILURE(showActive(view, QSize(640, 600)));
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Enter");
    view.setApp({});
    auto* site = named<QPushButton>(&view, "Wesk");
    ASSERT_TRUE(site);
    site->setFocus(Qt::TabFocusReason);
    QTest::keyClick(site, key);
    EXPECT_EQ(view.state().app, QStringLiteral("Wesk"));
  }
}

TEST_F(JournalFixture, Snapshot) {
  writeText(path(), kJournal);
  for (bool dark : {false, true}) {
    JournalView view(source());
    view.load();
    unrollScrolls(&view);
    qim::writeSnapshot(&view, 720, dark, snapshotPath(dark ? "Journal-dark.png" : "Journal.png"));
  }
  JournalView empty(source());
  QFile::remove(path());
  empty.load();
  EXPECT_EQ(empty.findChild<Insight::EmptyState*>()->title(), QStringLiteral("Rien pour l’instant"));
}
