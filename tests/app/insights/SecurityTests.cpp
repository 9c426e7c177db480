// The security screen: its row texts as tables, the model's reads (the newest read wins), the
// rerun request to the fake Orvo and the notice's six seconds in virtual time, and the screen
// off-screen with its snapshot.
#include "app/insights/SecurityModel.h"
#include "app/insights/SecurityView.h"

#include "../Framed.h"
#include "../Pixels.h"
#include "InsightTestSupport.h"
#include "app/insights/InsightWidgets.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Look.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"
#include "support/Await.h"
#include "support/FakeOrvo.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace veldin;
using namespace veldin::test;
using namespace std::chrono_literals;

namespace {

// The baseline finding: public, high, scored 7.5, fixed in 2.4.1, with a web advisory. Tests
// change one field at a time on top of it, so a new default here shifts the expected texts below.
// The key holds host and name only ("tobrin.fr|lodash"), so findings that differ just by version
// share it.
KestromFinding finding(const QString& name, const QString& version, const QString& host) {
  KestromFinding f;
  f.key = host + u'|' + name;
  f.where = QStringLiteral("/srv/") + host + QStringLiteral("/composer.lock");
  f.host = host;
  f.scope = QStringLiteral("public");
  f.kind = QStringLiteral("composer");
  f.name = name;
  f.version = version;
  f.id = QStringLiteral("GHSA-") + name;
  f.severity = QStringLiteral("high");
  f.fixed = QStringLiteral("2.4.1");
  f.url = QStringLiteral("https://github.com/advisories/GHSA-") + name;
  f.title = QStringLiteral("Injection SQL dans la recherche de ") + name;
  f.score = 7.5;
  return f;
}

// One alert with a finding per place. The CVEs stay on the first finding, and the others are
// copies of it with their own path and no CVE. Places {"/a", "/b", "/c"} give three findings at
// /a, /b and /c; no places give a single finding that keeps the path finding() built.
KestromAlert alert(KestromFinding top, QStringList cves = {}, QStringList places = {}) {
  KestromAlert a;
  top.cves = cves;
  // Taking the first place out of the list leaves the loop below with the extra ones only. It has
  // to happen before the append, which stores a copy of top.
  if (!places.isEmpty()) top.where = places.takeFirst();
  a.findings.append(top);
  for (const QString& p : places) {
    KestromFinding more = top;
    more.where = p;
    more.cves.clear();
    more.id = top.id;
    a.findings.append(more);
  }
  return a;
}

// Three alerts the tests address by position: 0 is critical with every tag, 1 is just as critical
// but acknowledged, 2 is local with no score, no fix and no usable link. The data is the same on
// each call, so a fresh sample()[0].id() still finds the row built from an earlier call.
QList<KestromAlert> sample() {
  KestromAlert urgent = alert(finding("guzzlehttp/guzzle", "7.4.0", "tobrin.fr"),
                              {"CVE-2026-1001", "CVE-2026-1002", "CVE-2026-1003", "CVE-2026-1004", "CVE-2026-1005"},
                              {"/srv/tobrin/composer.lock", "/srv/tobrin/vendor", "/srv/wesk/composer.lock"});
  urgent.findings[0].kev = true;
  urgent.findings[0].severity = QStringLiteral("critical");
  // Two days and three hours before kNow, recent enough for the "new" tag the view tests expect on
  // this row.
  urgent.firstSeen = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);
  KestromAlert acked = alert(finding("symfony/http-kernel", "6.2.1", "wesk.app"), {"CVE-2025-9"});
  acked.findings[0].severity = QStringLiteral("critical");
  // Critical like the first alert, yet the model is expected to count one urgent alert in this
  // sample, not two.
  acked.note = QStringLiteral("Pas exposé : route désactivée");
  KestromAlert plain = alert(finding("lodash", "4.17.20", "studio-mac"));
  plain.findings[0].scope = QStringLiteral("local");
  plain.findings[0].score.reset();
  plain.findings[0].fixed.clear();
  // Not a web address, so this alert's menu must offer the copy entry alone.
  plain.findings[0].url = QStringLiteral("javascript:alert(1)");
  return {urgent, acked, plain};
}

// A fixed clock handed to the views, so that the "new" tag and the snapshots don't depend on the
// day the tests run.
const QDateTime kNow(QDate(2026, 3, 6), QTime(12, 0), Qt::UTC);

// The entries of the menu that `open` brings up, and where it shows; `keys` are then pressed in
// it (Escape closes it).
struct ShownMenu {
  QStringList entries;
  QPoint at;
};
// An open menu runs its own event loop and holds up `open` until it closes, so the answer is
// queued beforehand on a zero timer that fires inside that loop. If no popup is up by then, the
// entries come back empty. The timer is local: should `open` return without running a loop, the
// timer dies here and its captured references are never used late.
ShownMenu menuOpenedBy(const std::function<void()>& open, const QList<Qt::Key>& keys = {Qt::Key_Escape}) {
  ShownMenu shown;
  QTimer answer;
  answer.setSingleShot(true);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // The texts and the position are read before any key is sent, since a key may close the menu.
    for (const QAction* a : menu->actions()) shown.entries << a->text();
    shown.at = menu->pos();
    for (Qt::Key key : keys) QTest::keyClick(menu, key);
  });
  answer.start(0);
  open();
  return shown;
}

}  // namespace

// The view shown at `size`, active, once its model's first read has ended.
void showRead(SecurityView& view, const SecurityModel& model, QSize size) {
  // A failed ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  view.resize(size);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  // Callers don't call load() themselves: showing the view has to start the read, which ends
  // later, hence the wait.
  ASSERT_TRUE(spinUntil([&] { return model.alerts().has_value(); }));
}

// The view shown read, too short for its alerts: its list, which scrolls.
void showScrolling(SecurityView& view, const SecurityModel& model, QScrollArea*& list) {
  // The list goes out by reference because gtest's fatal assertions need a function that returns
  // void.
  ASSERT_NO_FATAL_FAILURE(showRead(view, model, QSize(760, 360)));
  list = view.findChild<QScrollArea*>("security.list");
  ASSERT_TRUE(list);
  // The scroll range is only known once the rows are laid out. Over 300 px of it leaves the middle
  // position well away from both ends.
  WAIT_TRUE(list->verticalScrollBar()->maximum() > 300, 5000);
}

TEST(SecurityRows, SubtitleDetailsAndPlaces) {
  // No list read yet gives an empty subtitle, unlike a list read and found empty, which gives "0
  // ligne".
  EXPECT_EQ(SecurityRows::subtitle(std::nullopt), QString());
  // French keeps the singular for 0 as well as 1; the plural starts at 2.
  const struct { int n; const char* text; } subtitles[] = {
      {0, "0 ligne · Kestrom"}, {1, "1 ligne · Kestrom"}, {2, "2 lignes · Kestrom"}, {3, "3 lignes · Kestrom"}};
  for (const auto& s : subtitles) {
    QList<KestromAlert> list;
    for (int i = 0; i < s.n; ++i) list.append(alert(finding("p", QString::number(i), "h")));
    EXPECT_EQ(SecurityRows::subtitle(list), QString::fromUtf8(s.text)) << s.n;
  }

  // Up to three CVEs are named and the rest are counted: five give "A, B, C +2".
  const struct { QStringList cves; const char* text; } details[] = {
      {{}, "Corrigé en : 2.4.1 · "},
      {{"A", "B", "C"}, "Corrigé en : 2.4.1 · A, B, C"},
      {{"A", "B", "C", "D"}, "Corrigé en : 2.4.1 · A, B, C +1"},
      {{"A", "B", "C", "D", "E"}, "Corrigé en : 2.4.1 · A, B, C +2"},
  };
  for (const auto& d : details) {
    KestromAlert a = alert(finding("p", "1", "h"), d.cves);
    // With neither a CVE nor an id, nothing follows the separator, so the expected text ends in "·
    // ".
    if (d.cves.isEmpty()) a.findings[0].id = QString();
    EXPECT_EQ(SecurityRows::details(a), QString::fromUtf8(d.text)) << d.text;
  }
  KestromAlert unfixed = alert(finding("p", "1", "h"), {"A"});
  unfixed.findings[0].fixed.clear();
  EXPECT_EQ(SecurityRows::details(unfixed), QStringLiteral("Corrigé en : pas encore · A"));

  // The first two places get a line each and the rest are counted: four places give /a, /b and "+2
  // autres".
  const struct { QStringList places; const char* text; } places[] = {
      {{"/a"}, "/a"}, {{"/a", "/b"}, "/a\n/b"}, {{"/a", "/b", "/c"}, "/a\n/b\n+1 autres"},
      {{"/a", "/b", "/c", "/d"}, "/a\n/b\n+2 autres"}};
  for (const auto& p : places)
    EXPECT_EQ(SecurityRows::places(alert(finding("p", "1", "h"), {"A"}, p.places)), QString::fromUtf8(p.text));

  KestromFinding scored = finding("p", "1", "h");
  EXPECT_EQ(SecurityRows::severity(scored), QStringLiteral("high 7.5"));
  scored.score.reset();
  EXPECT_EQ(SecurityRows::severity(scored), QStringLiteral("high"));
  EXPECT_EQ(SecurityRows::copyTitle(alert(finding("lodash", "4.1", "tobrin.fr"))),
            QStringLiteral("lodash 4.1 – tobrin.fr"));

  // Only a web address with a host is opened.
  const struct { const char* url; bool opens; } links[] = {
      {"https://nvd.nist.gov/vuln/detail/CVE-1", true}, {"http://osv.dev/x", true},
      {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"", false}, {"https://", false}};
  for (const auto& l : links) {
    KestromFinding f = finding("p", "1", "h");
    f.url = QString::fromUtf8(l.url);
    EXPECT_EQ(SecurityRows::advisory(f).has_value(), l.opens) << l.url;
  }
}

TEST(SecurityModel, UrgentLeavesOutAcknowledgedAlerts) {
  SecurityModel model([] { return std::optional(sample()); });
  // Before the first read there is no list at all, and the count must still be 0.
  EXPECT_EQ(model.urgent(), 0);
  await(model.load());
  ASSERT_TRUE(model.alerts());
  EXPECT_EQ(model.alerts()->size(), 3);
  EXPECT_EQ(model.urgent(), 1);
}

TEST(SecurityModel, TheNewestReadWinsWhenAnOlderOneEndsLast) {
  // The first read blocks until the test lets it go, after the second has ended.
  auto first = std::make_shared<QSemaphore>();
  // The counter and the semaphore are shared with the read function, which has to run off the
  // test's thread: its first call blocks while the test goes on.
  auto calls = std::make_shared<std::atomic<int>>(0);
  SecurityModel model([first, calls]() -> std::optional<QList<KestromAlert>> {
    if (calls->fetch_add(1) == 0) {
      first->acquire();
      return QList<KestromAlert>{};  // the older, stale answer
    }
    return sample();
  });
  auto older = model.load();
  // The older read must have entered the function before the newer one starts. Otherwise the
  // second load could take call 0, block on the semaphore and hang the await below.
  ASSERT_TRUE(spinUntil([&] { return calls->load() == 1; }));
  await(model.load());
  EXPECT_EQ(model.alerts()->size(), 3);
  first->release();
  // The stale answer is an empty list. Only once the older load has ended does a size of 3 prove
  // that it was dropped, rather than still on its way.
  await(std::move(older));
  EXPECT_EQ(model.alerts()->size(), 3);
}

TEST(SecurityModel, RerunAsksOrvoAndTheNoticeGoesSixSecondsAfterItShows) {
  FakeOrvo orvo;
  orvo.on("POST", "/api/v1/tasks/kestrom-veille/run", FakeResponse::json(200, R"({"run_id":"r9"})"));
  VirtualTime time;
  // The three services are the alerts' read, the maker of the Orvo client and the sleep. With the
  // sleep in virtual time, the six seconds pass only through advance().
  SecurityModel model(SecurityModel::Services{[] { return std::optional(sample()); },
                                              [&orvo] { return orvo.client(); }, time.sleeper()});
  await(model.rerun());
  ASSERT_EQ(orvo.requestsTo("/api/v1/tasks/kestrom-veille/run").size(), 1);
  EXPECT_EQ(orvo.last().method, "POST");
  EXPECT_FALSE(orvo.last().query.contains("agent"));
  EXPECT_EQ(model.notice(), QStringLiteral("Kestrom repasse (quelques minutes). Actualise ensuite."));

  // The countdown starts when the notice is reported as shown, not when rerun() sets it.
  model.noticeShown();
  time.advance(5s);
  model.setNotice(QStringLiteral("une autre"));  // a newer notice keeps the running time
  model.noticeShown();
  // One wait in all: the second noticeShown() joined the countdown already running instead of
  // starting another six seconds.
  EXPECT_EQ(time.waits, (QList<std::chrono::milliseconds>{6s}));
  // 5 s + 999 ms is 5.999 s, so the notice is still there; the next millisecond makes exactly 6 s
  // and clears it, newer text included.
  time.advance(999ms);
  EXPECT_TRUE(model.notice());
  time.advance(1ms);
  EXPECT_FALSE(model.notice());

  // Leaving the screen clears it at once.
  model.setNotice(QStringLiteral("x"));
  model.noticeShown();
  model.noticeHidden();
  EXPECT_FALSE(model.notice());

  // Orvo refusing, and no key file, give the client's sentence.
  orvo.on("POST", "/api/v1/tasks/kestrom-veille/run", FakeResponse::json(404, R"({"error":"task not found"})"));
  await(model.rerun());
  ASSERT_TRUE(model.notice());
  EXPECT_TRUE(model.notice()->contains("task not found")) << model.notice()->toStdString();
  // The read is left empty because rerun() needs only the client. Making the client throws here,
  // and rerun() must turn that into a notice instead of letting the exception out.
  SecurityModel keyless(SecurityModel::Services{
      {}, []() -> PeskClient { throw PeskError::noKey(QStringLiteral("/h/.config/pesk/api_key")); }, time.sleeper()});
  await(keyless.rerun());
  EXPECT_EQ(keyless.notice(), PeskError::unreachable(std::make_exception_ptr(PeskError::noKey("/h/.config/pesk/api_key"))));
}

TEST(SecurityView, RowsMenusAndEmptyStates) {
  // The read captures this variable by reference, so each assignment below decides what the next
  // read returns; nullopt stands for a read without an answer. It is declared before the model so
  // that it outlives it.
  std::optional<QList<KestromAlert>> alerts;
  SecurityModel model([&alerts] { return alerts; });
  QList<QUrl> opened;
  SecurityView view(&model, {[] { return kNow; }, [&](const QUrl& u) { opened.append(u); }});
  view.resize(760, 600);
  auto* empty = view.findChild<Insight::EmptyState*>();
  // The view has not been shown, so nothing has been read: the screen states the problem and not
  // "Rien d’urgent", which would claim that a read found nothing.
  EXPECT_EQ(empty->title(), Kestrom::problem());
  EXPECT_EQ(view.findChild<QLabel*>("security.subtitle")->text(), QString());

  // Set before show(), which sets off the read.
  alerts = QList<KestromAlert>{};
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model.alerts().has_value(); }));
  EXPECT_EQ(empty->title(), QStringLiteral("Rien d’urgent"));
  EXPECT_EQ(empty->description(), QStringLiteral("Kestrom ne voit aucune faille qui vaille une action."));

  alerts = sample();
  QTest::mouseClick(named<QWidget>(&view, "Actualiser"), Qt::LeftButton);
  // Waits for the size, since has_value() is already true from the empty list read before.
  ASSERT_TRUE(spinUntil([&] { return model.alerts() && model.alerts()->size() == 3; }));
  EXPECT_EQ(view.findChild<QLabel*>("security.subtitle")->text(), QStringLiteral("3 lignes · Kestrom"));
  QWidget* urgent = view.row(sample()[0].id());
  QWidget* plain = view.row(sample()[2].id());
  ASSERT_TRUE(urgent && plain);
  EXPECT_TRUE(urgent->findChild<QLabel*>("security.kev"));
  EXPECT_TRUE(urgent->findChild<QLabel*>("security.new"));
  EXPECT_TRUE(urgent->findChild<QLabel*>("security.public"));
  EXPECT_EQ(urgent->findChild<QLabel*>("security.shield")->property("symbol"), "exclamationmark.shield.fill");
  EXPECT_FALSE(plain->findChild<QLabel*>("security.public"));
  EXPECT_FALSE(plain->findChild<QLabel*>("security.new"));
  EXPECT_EQ(plain->findChild<QLabel*>("security.severity")->text(), QStringLiteral("high"));
  EXPECT_TRUE(view.row(sample()[1].id())->findChild<QLabel*>("security.note"));

  EXPECT_EQ(view.menuEntries(sample()[0]), (QStringList{"Ouvrir l’avis", "Copier le titre"}));
  EXPECT_EQ(view.menuEntries(sample()[2]), (QStringList{"Copier le titre"}));
  view.trigger(sample()[0], QStringLiteral("Ouvrir l’avis"));
  EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://github.com/advisories/GHSA-guzzlehttp/guzzle")}));
  view.trigger(sample()[0], QStringLiteral("Copier le titre"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("guzzlehttp/guzzle 7.4.0 – tobrin.fr"));
}

// A row's shield is the bundled symbol in the look's red (urgent) or orange, its tags and note in
// the look's colours, its texts in the table's styles, in both looks.
TEST(SecurityView, TheRowsTakeTheLooksColoursAndTheTablesStylesLightAndDark) {
  SecurityModel model([] { return std::optional(sample()); });
  await(model.load());
  SecurityView view(&model, {[] { return kNow; }, [](const QUrl&) {}});
  QWidget* urgent = view.row(sample()[0].id());
  QWidget* plain = view.row(sample()[2].id());
  ASSERT_TRUE(urgent && plain);
  // Each lookup takes the label from the row again and reads its palette, so it sees the colours
  // of the look applied last.
  auto text = [](QWidget* row, const char* name) {
    return row->findChild<QLabel*>(name)->palette().color(QPalette::WindowText).name();
  };
  auto size = [](QWidget* row, const char* name) { return row->findChild<QLabel*>(name)->font().pointSizeF(); };
  for (const bool dark : {false, true}) {
    // The row pointers were taken before the loop, so a change of look has to recolour the rows in
    // place; rebuilding them would leave these pointers dangling.
    qim::applyAppearance(&view, qim::Appearance::forDark(dark));
    const Look look = Look::forDark(dark);
    const struct {
      QWidget* row;
      QString symbol;
      QColor colour;
    } shields[] = {{urgent, "exclamationmark.shield.fill", look.red}, {plain, "shield", look.orange}};
    for (const auto& s : shields) {
      auto* shield = s.row->findChild<QLabel*>("security.shield");
      EXPECT_EQ(shield->property("symbol").toString(), s.symbol) << dark;
      // Counts the pixels drawn and those within 2 of the expected colour. More than half must
      // match: of 100 drawn pixels, at least 51.
      const auto [drawn, tinted] = ink(shield->pixmap().toImage(), [&](QColor c) { return nearColour(c, s.colour, 2); });
      EXPECT_GT(drawn, 10) << s.symbol.toStdString() << dark;
      EXPECT_GT(tinted, drawn / 2) << s.symbol.toStdString() << dark;
    }
    EXPECT_EQ(text(urgent, "security.kev"), look.red.name()) << dark;
    EXPECT_EQ(text(urgent, "security.new"), look.blue.name()) << dark;
    EXPECT_EQ(text(view.row(sample()[1].id()), "security.note"), look.green.name()) << dark;
  }
  EXPECT_EQ(size(urgent, "security.kev"), styleFont(TextStyle::caption2).pointSizeF());
  EXPECT_EQ(size(urgent, "security.details"), styleFont(TextStyle::caption).pointSizeF());
  EXPECT_EQ(size(urgent, "security.title"), styleFont(TextStyle::callout).pointSizeF());
  EXPECT_EQ(urgent->findChild<QLabel*>("security.places")->font(), monoFont(TextStyle::caption));
}

// Each alert is one Tab stop, framed when the keyboard reaches it; the Menu key and Shift+F10
// open its menu on the row, as a right click still does, and its entries work from there.
TEST(SecurityView, EachAlertIsATabStopWhoseMenuTheKeyboardOpens) {
  SecurityModel model([] { return std::optional(sample()); });
  QList<QUrl> opened;
  SecurityView view(&model, {[] { return kNow; }, [&](const QUrl& u) { opened.append(u); }});
  ASSERT_NO_FATAL_FAILURE(showRead(view, model, QSize(760, 600)));
  QList<QWidget*> rows;
  for (const KestromAlert& a : sample()) rows << view.row(a.id());
  ASSERT_FALSE(rows.contains(nullptr));

  // Starts on the bar's button so that the first Tab lands on the first alert.
  named(&view, "Actualiser")->setFocus(Qt::TabFocusReason);
  QWidget* left = nullptr;
  for (QWidget* row : rows) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row);
    EXPECT_GT(framed(row), 0);
    if (left) {
      // The frame must follow the focus: the row just left has none.
      EXPECT_EQ(framed(left), 0);
    }
    left = row;
  }

  // A menu's position is in screen coordinates, so the row's rectangle is mapped to the screen as
  // well.
  const auto onRow = [](QWidget* row, QPoint at) { return QRect(row->mapToGlobal(QPoint()), row->size()).contains(at); };
  const QStringList both{QStringLiteral("Ouvrir l’avis"), QStringLiteral("Copier le titre")};
  const struct {
    const char* what;
    QWidget* row;
    std::function<void(QWidget*)> open;
    QStringList entries;
  } cases[] = {
      {"Menu key", rows[0], [](QWidget* row) { QTest::keyClick(row, Qt::Key_Menu); }, both},
      {"Shift+F10", rows[2], [](QWidget* row) { QTest::keyClick(row, Qt::Key_F10, Qt::ShiftModifier); },
       {QStringLiteral("Copier le titre")}},
      {"right click", rows[0],
       [](QWidget* row) {
         // Through the window, which turns the press into the context menu's event.
         const QLabel* label = row->findChild<QLabel*>("security.package");
         // A click sent to the window handle needs a position in the window's coordinates, hence
         // mapTo() from the label's centre.
         QTest::mouseClick(row->window()->windowHandle(), Qt::RightButton, {},
                           label->mapTo(row->window(), label->rect().center()));
       },
       both},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.row->setFocus(Qt::TabFocusReason);
    const ShownMenu shown = menuOpenedBy([&] { c.open(c.row); });
    EXPECT_EQ(shown.entries, c.entries);
    EXPECT_TRUE(onRow(c.row, shown.at)) << shown.at.x() << "," << shown.at.y();
  }

  // Down and Return take the first entry.
  rows[0]->setFocus(Qt::TabFocusReason);
  menuOpenedBy([&] { QTest::keyClick(rows[0], Qt::Key_Menu); }, {Qt::Key_Down, Qt::Key_Return});
  // Exactly one address: the menus closed with Escape above must have opened nothing.
  EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://github.com/advisories/GHSA-guzzlehttp/guzzle")}));
}

// Up and Down move the keyboard to the alert before or after, Home and End to the first or the
// last, each framed and brought into view whole as Tab does; at either end the key leaves the
// focus and the page where they are.
TEST(SecurityView, TheArrowsHomeAndEndMoveTheKeyboardFromAlertToAlert) {
  Focus::keepInView();  // as the application does
  QList<KestromAlert> many;
  for (int i = 0; i < 12; ++i) many << alert(finding(QStringLiteral("paquet-%1").arg(i), "1.0", "tobrin.fr"));
  SecurityModel model([many] { return std::optional(many); });
  SecurityView view(&model, {[] { return kNow; }, [](const QUrl&) {}});
  QScrollArea* list = nullptr;
  ASSERT_NO_FATAL_FAILURE(showScrolling(view, model, list));
  QScrollBar* bar = list->verticalScrollBar();
  QList<QWidget*> rows;
  for (const KestromAlert& a : many) rows << view.row(a.id());
  ASSERT_FALSE(rows.contains(nullptr));
  const auto inView = [&](QWidget* row) {
    return list->viewport()->rect().contains(QRect(row->mapTo(list->viewport(), QPoint()), row->size()));
  };

  rows[0]->setFocus(Qt::OtherFocusReason);
  // Each step starts from the row the one before reached, beginning at 0: End goes to 11, Down
  // stays there, Up gives 10 then 9, Home returns to 0 and Up stays there. Control with Home or
  // End acts as the plain key does. The table ends on row 0, where the Tab check below takes over.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    qsizetype to;
  } steps[] = {
      {Qt::Key_End, Qt::NoModifier, 11}, {Qt::Key_Down, Qt::NoModifier, 11}, {Qt::Key_Up, Qt::NoModifier, 10},
      {Qt::Key_Up, Qt::NoModifier, 9},   {Qt::Key_Home, Qt::NoModifier, 0},  {Qt::Key_Up, Qt::NoModifier, 0},
      {Qt::Key_Down, Qt::NoModifier, 1}, {Qt::Key_End, Qt::ControlModifier, 11}, {Qt::Key_Home, Qt::ControlModifier, 0},
  };
  qsizetype at = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(QTest::toString(QKeySequence(step.key | step.mods)));
    const int scrolled = bar->value();
    QTest::keyClick(rows[at], step.key, step.mods);
    ASSERT_EQ(QApplication::focusWidget(), rows[step.to]) << "from " << at << " to " << step.to;
    EXPECT_TRUE(inView(rows[step.to]));
    EXPECT_GT(framed(rows[step.to]), 0);
    // A step with nowhere to go must not scroll the page either; a step that moves must take the
    // frame off the row it left.
    if (step.to == at) {
      EXPECT_EQ(bar->value(), scrolled);
    } else {
      EXPECT_EQ(framed(rows[at]), 0);
    }
    at = step.to;
  }

  // Tab still goes on from the alert the arrows reached.
  QTest::keyClick(rows[0], Qt::Key_Down);
  QTest::keyClick(rows[1], Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), rows[2]);
  QTest::keyClick(rows[2], Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), rows[1]);
}

// The periodic read rebuilds the rows without any key pressed: the list stays where the user
// scrolled it, and the alert with the keyboard focus keeps it.
TEST(SecurityView, AReadKeepsTheScrollPositionAndTheFocusedAlert) {
  // Shared with the read function so that the test can add an alert between two reads; each read
  // returns a copy of the list as it then is.
  auto many = std::make_shared<QList<KestromAlert>>();
  for (int i = 0; i < 12; ++i) *many << alert(finding(QStringLiteral("paquet-%1").arg(i), "1.0", "tobrin.fr"));
  SecurityModel model([many] { return std::optional(*many); });
  SecurityView view(&model, {[] { return kNow; }, [](const QUrl&) {}});
  QScrollArea* list = nullptr;
  ASSERT_NO_FATAL_FAILURE(showScrolling(view, model, list));
  QScrollBar* bar = list->verticalScrollBar();
  // Halfway down, so that a list jumping to its top or its end would show in the value compared at
  // the end.
  bar->setValue(bar->maximum() / 2);
  const int at = bar->value();
  // The first alert wholly in view.
  QPointer<QWidget> row;
  for (const KestromAlert& a : *many) {
    QWidget* w = view.row(a.id());
    if (!row && list->viewport()->rect().contains(QRect(w->mapTo(list->viewport(), QPoint()), w->size()))) row = w;
  }
  ASSERT_TRUE(row);
  // Kept apart from the row, which the rebuild deletes; the id is what leads to the row that
  // replaces it.
  const QString id = row->property("alertID").toString();
  row->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), row.data());

  // The watch has found one more.
  *many << alert(finding(QStringLiteral("paquet-12"), "1.0", "tobrin.fr"));
  await(model.load());
  QCoreApplication::processEvents();
  // processEvents() does not carry out deferred deletions by itself, so they are sent by hand;
  // without this the old row could still exist at the check below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(row);  // rebuilt
  WAIT_TRUE(QApplication::focusWidget() == view.row(id), 5000);
  EXPECT_EQ(bar->value(), at);
}

// A read that rebuilds the rows while an alert's menu is open (the periodic one, which no key asked
// for) leaves the menu whole until it closes: the row it was opened on goes, the menu does not
// go with it.
TEST(SecurityView, ARebuildWhileAnAlertsMenuIsOpenLeavesTheMenuWhole) {
  auto alerts = std::make_shared<QList<KestromAlert>>(sample());
  SecurityModel model([alerts] { return std::optional(*alerts); });
  SecurityView view(&model, {[] { return kNow; }, [](const QUrl&) {}});
  ASSERT_NO_FATAL_FAILURE(showRead(view, model, QSize(760, 600)));
  QPointer<QWidget> row = view.row(sample().first().id());
  ASSERT_TRUE(row);
  bool rebuilt = false;
  // A guarded pointer: if the menu were destroyed along with its row, it would turn null and the
  // close below would be skipped.
  QPointer<QMenu> shown;
  // Once the menu runs its own loop: a new read rebuilds the rows, then the menu is closed.
  QTimer::singleShot(0, &view, [&] {
    shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    *alerts << alert(finding(QStringLiteral("paquet-neuf"), "1.0", "tobrin.fr"));
    // The read ends later, still within the menu's loop, so the rows are rebuilt while the menu is
    // up.
    QCoro::connect(model.load(), &view, [&] {
      // Deletes the old row now, with the menu still open: the very moment at which a menu owned
      // by the row would go with it.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      rebuilt = !row;
      if (shown) shown->close();
    });
  });
  // Held up by the open menu until the queued callback closes it, which is why the callback is set
  // up first.
  QTest::keyClick(row, Qt::Key_Menu);
  ASSERT_TRUE(spinUntil([&] { return rebuilt; }));
  EXPECT_TRUE(view.row(alerts->last().id()));
}

// The list only scrolls: it is no Tab stop.
TEST(SecurityView, TheListIsNoTabStopOfItsOwn) {
  SecurityModel model([] { return std::optional(sample()); });
  SecurityView view(&model, {[] { return kNow; }, [](const QUrl&) {}});
  ASSERT_NO_FATAL_FAILURE(showRead(view, model, QSize(760, 600)));
  auto* list = view.findChild<QScrollArea*>("security.list");
  ASSERT_TRUE(list);
  EXPECT_FALSE(tabStops(named(&view, "Actualiser")).contains(list));
}

TEST(SecurityView, Snapshot) {
  for (bool dark : {false, true}) {
    SecurityModel model([] { return std::optional(sample()); });
    // Loaded before the view is built, so the view has its rows from the start without being shown
    // on screen.
    await(model.load());
    model.setNotice(QStringLiteral("Kestrom repasse (quelques minutes). Actualise ensuite."));
    SecurityView view(&model, {[] { return kNow; }, [](const QUrl&) {}});
    unrollScrolls(&view);
    qim::writeSnapshot(&view, 760, dark, snapshotPath(dark ? "Security-dark.png" : "Security.png"));
  }
}
