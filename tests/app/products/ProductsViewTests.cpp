/*
 * Drives the products screen through its real widgets while a scripted Orvo answers the requests,
 * then checks three things: the rows shown, the state of the model and the requests recorded.
 * Showing the view starts the first load, so a fixture test that needs other data scripts the new
 * answer afterwards and causes a second load. Rows are found by key rather than by position, and
 * looked up again after a reload. Menus, the link sheet and the pins are exercised through the
 * same view and the model under it. The last tests take the sheet's decisions, its drop field and
 * the health badge on their own, with no server.
 */
#include "ProductsTestSupport.h"

#include "app/products/HealthBadge.h"
#include "app/products/LinkSheet.h"
#include "app/products/ProductsView.h"
#include "app/widgets/Look.h"
#include "app/widgets/Placeholder.h"
#include "core/dashboard/Pins.h"
#include "kit/QimRef.h"
#include "kit/Snapshot.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace veldin::test {
namespace {

// The keys ("g:slug", "p:id") of the rows under `parent`, depth first.
QStringList rowsUnder(const QAbstractItemModel* rows, const QModelIndex& parent = {}) {
  // Each row's key comes before those of its children, so one flat list shows both order and
  // nesting: a group, its first product, that product's sub-projects, then the next product. The
  // default parent is the invalid index, which stands for the root.
  QStringList out;
  for (int r = 0; r < rows->rowCount(parent); ++r) {
    const QModelIndex i = rows->index(r, 0, parent);
    out << i.data(Qt::UserRole + 1).toString();
    out << rowsUnder(rows, i);
  }
  return out;
}

// Compares the whole key, prefix included, and returns the first match in depth-first order. When
// nothing matches the index is invalid; its parent() is invalid too and its data() is empty, so a
// chained check fails instead of crashing. The index must not be kept across a reload.
QModelIndex find(const QAbstractItemModel* rows, const QString& key, const QModelIndex& parent = {}) {
  for (int r = 0; r < rows->rowCount(parent); ++r) {
    const QModelIndex i = rows->index(r, 0, parent);
    if (i.data(Qt::UserRole + 1).toString() == key) return i;
    if (const QModelIndex deeper = find(rows, key, i); deeper.isValid()) return deeper;
  }
  return {};
}

// Returns a copy taken from the model's current list, so a project fetched before a reload keeps
// its old fields. An unknown id gives a default Project.
Project projectOf(const ProductsModel& model, const QString& id) {
  for (const Project& p : model.projects())
    if (p.id == id) return p;
  return {};
}

// The member order matters: the view holds a plain pointer to the model, and the model works with
// services taken from the harness. Members are destroyed in reverse order, so the view goes first
// and the harness last.
struct ViewFixture : ::testing::Test {
  ProductsHarness h;
  std::unique_ptr<ProductsModel> model = h.model();
  std::unique_ptr<ProductsView> view;

  // No test calls load() for the first load: show() starts it. Waiting for loaded() and for
  // loading() to be false means that the body starts with an idle model and one project request on
  // record. A timeout is a fatal failure here, and the test body is then skipped.
  void SetUp() override {
    view = std::make_unique<ProductsView>(model.get());
    view->resize(900, 600);
    view->show();
    ASSERT_TRUE(spinUntil([&] { return model->loaded() && !model->loading(); }));
  }
  // The item model, where view->tree() is the widget that displays it.
  QAbstractItemModel* tree() const { return view->tree()->model(); }
};

TEST_F(ViewFixture, ShowingTheScreenLoadsOnceAndShowsTheGroups) {
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects").size(), 1);
  const QStringList rows = rowsUnder(tree());
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.first(), "g:bac-a-sable");
  EXPECT_LT(rows.indexOf("g:outils"), rows.indexOf("g:jeux"));
  // Sub-projects under their master; creative projects left out of the tree.
  EXPECT_EQ(find(tree(), "p-tobrin").isValid(), false);
  EXPECT_TRUE(find(tree(), "p:p-tobrin").parent().data(Qt::UserRole + 1) == "p:p-atelier");
  EXPECT_FALSE(find(tree(), "p:p-affiches").isValid());
  // A second show must not load again. The short wait runs the event loop, so that a request
  // started by that show would be recorded before the count is read.
  view->hide();
  view->show();
  QTest::qWait(10);
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects").size(), 1);
}

TEST_F(ViewFixture, SearchWithoutAccentsFindsAccentedNamesAmongAllProjects) {
  // The fixture's load has already used the sample's answer, so the renamed project reaches the
  // model only through the explicit load() below.
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, h.projects([](QJsonObject o) {
    if (o["id"] == "p-wesk") o["name"] = "Wesk Éditions";
    return o;
  })));
  await(model->load());
  auto* search = byName<QLineEdit>(view.get(), "Chercher un produit");
  ASSERT_NE(search, nullptr);
  // Typed without its accent and in lower case, the word must still match "Éditions". The next
  // search does the reverse with capitals, so matching ignores case as well.
  QTest::keyClicks(search, "editions");
  EXPECT_EQ(rowsUnder(view->results()->model()), (QStringList{"p:p-wesk"}));
  search->clear();
  QTest::keyClicks(search, "AFFICHES");  // left out of the tree, found by the search
  EXPECT_EQ(rowsUnder(view->results()->model()), (QStringList{"p:p-affiches"}));
  search->clear();
  QTest::keyClicks(search, "zzz");
  EXPECT_TRUE(rowsUnder(view->results()->model()).isEmpty());
}

TEST_F(ViewFixture, LinkingASandboxProductMovesItOutOfTheSandbox) {
  EXPECT_TRUE(find(tree(), "p:p-essais").parent().data(Qt::UserRole + 1) == "g:bac-a-sable");
  // After the write, Orvo lists the project with its mission.
  h.orvo.on("GET", "/api/v1/projects", FakeResponse::json(200, h.projects([](QJsonObject o) {
    if (o["id"] == "p-essais") o["hub_mission_id"] = 42;
    return o;
  })));
  // menuFor() hands the menu over to the caller, hence the unique_ptr.
  std::unique_ptr<QMenu> menu(view->menuFor(projectOf(*model, "p-essais")));
  ASSERT_EQ(menu->actions().first()->text(), "Rattacher…");
  menu->actions().first()->trigger();
  LinkSheet* sheet = view->linkSheet();
  ASSERT_NE(sheet, nullptr);
  auto* attach = byName<QPushButton>(sheet, "Rattacher");
  EXPECT_FALSE(attach->isEnabled());
  // The spaces around the number are part of the case: the button must be enabled and the body
  // must carry the number 42, not a padded string.
  QTest::keyClicks(byName<QLineEdit>(sheet, "Identifiant"), "  42  ");
  ASSERT_TRUE(attach->isEnabled());
  QTest::mouseClick(attach, Qt::LeftButton);
  QTest::mouseClick(attach, Qt::LeftButton);  // busy: nothing more
  // Asks the view for its sheet each time instead of using the saved pointer, which is no longer
  // valid once the sheet has closed. The checks below do not wait any more, so the sheet may close
  // only after the reload has reached the model and the tree.
  ASSERT_TRUE(spinUntil([&] { return !view->linkSheet(); }));
  const auto patches = h.orvo.requestsTo("/api/v1/projects/p-essais");
  // Two clicks, one PATCH: the second click fell while the first write was running.
  ASSERT_EQ(patches.size(), 1);
  EXPECT_EQ(patches[0].method, "PATCH");
  EXPECT_EQ(QJsonDocument::fromJson(patches[0].body).object(), (QJsonObject{{"hub_mission_id", 42}}));
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects").size(), 2);
  EXPECT_FALSE(model->linking().has_value());
  EXPECT_FALSE(find(tree(), "g:bac-a-sable").isValid());
  EXPECT_FALSE(model->sandbox().contains("p-essais"));
  // The project is read again from the model, since the entries depend on its link. Once it has
  // its mission, "Rattacher…" is gone and one entry is left.
  std::unique_ptr<QMenu> after(view->menuFor(projectOf(*model, "p-essais")));
  EXPECT_EQ(after->actions().size(), 1);
}

TEST_F(ViewFixture, AFailedLinkKeepsTheSheetOpenWithTheSentence) {
  h.orvo.on("PATCH", "/api/v1/projects/p-essais", FakeResponse::json(404, R"({"error":"mission inconnue"})"));
  // Opens the sheet through the model, without the menu: the view follows the model's linking
  // project.
  model->setLinking(projectOf(*model, "p-essais"));
  LinkSheet* sheet = view->linkSheet();
  ASSERT_NE(sheet, nullptr);
  // No kind is chosen in the sheet. The reference carries its own, which is why the body sent
  // below has client_company_id 17 and no mission.
  QTest::keyClicks(byName<QLineEdit>(sheet, "Identifiant"), "qim:company/17");
  QTest::mouseClick(byName<QPushButton>(sheet, "Rattacher"), Qt::LeftButton);
  // The saved pointer can be used here because a failure leaves the sheet open.
  ASSERT_TRUE(spinUntil([&] { return !sheet->state().busy; }));
  ASSERT_TRUE(sheet->state().error.has_value());
  // The start and the end of the sentence are fixed; what stands between them is not checked.
  EXPECT_TRUE(sheet->state().error->startsWith("Ça n’a pas marché : "));
  EXPECT_TRUE(sheet->state().error->endsWith(" Vérifie l’identifiant et réessaie."));
  EXPECT_EQ(QJsonDocument::fromJson(h.orvo.last().body).object(), (QJsonObject{{"client_company_id", 17}}));
  EXPECT_EQ(h.orvo.requestsTo("/api/v1/projects").size(), 1);  // no reload after a failure
  qim::writeSnapshot(sheet, 460, false, snapshotPath("LinkSheet.png"));
  qim::writeSnapshot(sheet, 460, true, snapshotPath("LinkSheet-dark.png"));
}

// The sheet opens with the keyboard in its field: the identifier is typed without a Tab first.
TEST_F(ViewFixture, TheLinkSheetOpensWithTheKeyboardInItsField) {
  std::unique_ptr<QMenu> menu(view->menuFor(projectOf(*model, "p-essais")));
  menu->actions().first()->trigger();
  LinkSheet* sheet = view->linkSheet();
  ASSERT_NE(sheet, nullptr);
  // The sheet is the window the keys go to, as on a desktop.
  QApplication::setActiveWindow(sheet);
  ASSERT_EQ(QApplication::activeWindow(), sheet);
  // The keys go to whatever widget has the focus, so the focus is asserted first. Otherwise the
  // typing could land elsewhere and the failure would show up only in the text.
  ASSERT_EQ(QApplication::focusWidget(), byName<QLineEdit>(sheet, "Identifiant"));
  QTest::keyClicks(QApplication::focusWidget(), "42");
  EXPECT_EQ(sheet->state().text, "42");
  EXPECT_TRUE(byName<QPushButton>(sheet, "Rattacher")->isEnabled());
}

// « Rattacher » pressed from the keyboard keeps the focus while the write runs (no other control
// takes it) and has it back after a failure, for a second try.
TEST_F(ViewFixture, RattacherKeepsTheKeyboardThroughAFailedWrite) {
  // The delay holds the answer back long enough for the focus to be examined while the write is
  // still running.
  h.orvo.on("PATCH", "/api/v1/projects/p-essais", FakeResponse::json(404, R"({"error":"mission inconnue"})").after(50));
  model->setLinking(projectOf(*model, "p-essais"));
  LinkSheet* sheet = view->linkSheet();
  ASSERT_NE(sheet, nullptr);
  QApplication::setActiveWindow(sheet);
  QTest::keyClicks(byName<QLineEdit>(sheet, "Identifiant"), "42");
  auto* attach = byName<QPushButton>(sheet, "Rattacher");
  attach->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), attach);
  // The key click is handled before the call returns, so the busy state can be asserted without
  // waiting.
  QTest::keyClick(attach, Qt::Key_Space);
  ASSERT_TRUE(sheet->state().busy);
  ASSERT_TRUE(QApplication::focusWidget());
  // Qt moves the focus on when the focused widget is disabled. It must then rest on a widget whose
  // policy is NoFocus, not on the next field or button, where a further key press would act. The
  // message names the holder if the check fails.
  EXPECT_EQ(QApplication::focusWidget()->focusPolicy(), Qt::NoFocus) << QApplication::focusWidget()->objectName().toStdString();
  ASSERT_TRUE(spinUntil([&] { return !sheet->state().busy; }));
  ASSERT_TRUE(sheet->state().error.has_value());
  EXPECT_EQ(QApplication::focusWidget(), attach);
}

TEST_F(ViewFixture, ARowDragsAsAStudioReference) {
  const QModelIndex row = find(tree(), "p:p-essais");
  // mimeData() gives its result to the caller to delete. The row key "p:p-essais" becomes the
  // reference "qim:pesk-project/p-essais", offered both as plain text and under the reference's
  // own type.
  std::unique_ptr<QMimeData> data(tree()->mimeData({row}));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(qim::QimRef::mimeType()));
  EXPECT_EQ(data->text(), "qim:pesk-project/p-essais");
  EXPECT_TRUE(tree()->flags(row).testFlag(Qt::ItemIsDragEnabled));
  // A group header is no reference.
  EXPECT_FALSE(tree()->flags(find(tree(), "g:jeux")).testFlag(Qt::ItemIsDragEnabled));
}

TEST_F(ViewFixture, PinThenUnpinRestoresThePins) {
  // Built on the same settings as the model's services, so it sees what the menu entry writes.
  Pins pins(model->services().defaults);
  // A pin that was there beforehand makes the final comparison meaningful: unpinning the product
  // must leave this one as it was, and not just empty the list.
  pins.toggle("qim:bug/12", "Un bug");
  const QList<Pin> before = pins.all();
  const Project atelier = projectOf(*model, "p-atelier");
  std::unique_ptr<QMenu> menu(view->menuFor(atelier));
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "Épingler au tableau de bord");
  menu->actions()[0]->trigger();
  EXPECT_TRUE(pins.isPinned("qim:pesk-project/p-atelier"));
  // The label is chosen when the menu is built, so a new menu is needed to see the other wording.
  menu.reset(view->menuFor(atelier));
  EXPECT_EQ(menu->actions()[0]->text(), "Désépingler du tableau de bord");
  menu->actions()[0]->trigger();
  EXPECT_EQ(pins.all(), before);
}

// A pin the settings file cannot take: a message says so, and the entry still offers to pin.
TEST(ProductsPins, APinThatCannotBeStoredIsToldInAMessage) {
  ProductsHarness h;
  // A plain file stands where the settings path needs a directory: "a-file/veldin.conf" cannot be
  // created under it. Unlike permission bits, this also stops a run with administrator rights.
  QFile blocker(h.dir.filePath("a-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  OrvoServices s = h.services();
  // The settings must be replaced before the model is built from these services, which is why this
  // test does without the fixture.
  s.defaults = Defaults::iniFile(h.dir.filePath("a-file/veldin.conf"));
  ProductsModel model(s, Calendar::paris());
  ProductsView view(&model);
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model.loaded() && !model.loading(); }));
  const Project atelier = projectOf(model, "p-atelier");
  std::unique_ptr<QMenu> menu(view.menuFor(atelier));
  QString told;
  // The message box is modal and blocks trigger() until it is closed. The timer is queued
  // beforehand and fires inside the box's own event loop, where it reads the text and accepts. If
  // no box opens, told stays empty and the comparison fails instead of hanging.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->text();
      box->accept();
    }
  });
  menu->actions()[0]->trigger();
  EXPECT_EQ(told, QString::fromUtf8("Les réglages n’ont pas pu être enregistrés (disque plein ou fichier protégé)."));
  // A new Pins reads the settings afresh, so a pin that had been kept in memory alone would not be
  // enough.
  EXPECT_FALSE(Pins(s.defaults).isPinned("qim:pesk-project/p-atelier"));
  menu.reset(view.menuFor(atelier));
  EXPECT_EQ(menu->actions()[0]->text(), "Épingler au tableau de bord");
}

TEST_F(ViewFixture, AReloadKeepsExpansionSelectionAndScroll) {
  // A low window gives the scroll bar room to move. With a maximum of 0, the scroll check at the
  // end would hold whatever the reload did.
  view->resize(900, 140);
  const QModelIndex atelier = find(tree(), "p:p-atelier");
  view->tree()->expand(atelier);
  view->tree()->setCurrentIndex(find(tree(), "p:p-tobrin"));
  // Scrolling comes after the selection, because making a row current can scroll it into view and
  // change the value.
  view->tree()->verticalScrollBar()->setValue(view->tree()->verticalScrollBar()->maximum());
  const int scroll = view->tree()->verticalScrollBar()->value();
  QTest::mouseClick(byName<QToolButton>(view.get(), "Actualiser"), Qt::LeftButton);
  // Both conditions are needed: loading() is also false before the reload begins, and the second
  // request is recorded before its answer has been taken in.
  ASSERT_TRUE(spinUntil([&] { return h.orvo.requestsTo("/api/v1/projects").size() == 2 && !model->loading(); }));
  EXPECT_TRUE(view->tree()->isExpanded(find(tree(), "p:p-atelier")));
  EXPECT_EQ(view->tree()->currentIndex().data(Qt::UserRole + 1).toString(), "p:p-tobrin");
  EXPECT_EQ(view->tree()->verticalScrollBar()->value(), scroll);
}

TEST_F(ViewFixture, AReloadKeepsTheResultsRowSelectionAndScroll) {
  view->resize(900, 140);
  QTest::keyClicks(byName<QLineEdit>(view.get(), "Chercher un produit"), "e");
  QTreeView* results = view->results();
  const QStringList rows = rowsUnder(results->model());
  ASSERT_GE(rows.size(), 4);
  // The last row but one, for example index 2 of 4: a reload that reset the selection to either
  // end of the list would be noticed.
  const QString chosen = rows[rows.size() - 2];
  results->setCurrentIndex(find(results->model(), chosen));
  // The tree view lays out its rows late, so the scroll range may still be 0 just after typing.
  // Setting the value then would leave it at 0.
  ASSERT_TRUE(spinUntil([&] { return results->verticalScrollBar()->maximum() > 0; }));
  results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
  const int scroll = results->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  QTest::mouseClick(byName<QToolButton>(view.get(), "Actualiser"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return h.orvo.requestsTo("/api/v1/projects").size() == 2 && !model->loading(); }));
  EXPECT_EQ(rowsUnder(results->model()), rows);
  // The current index may lie in any column, and the key is read from the first.
  EXPECT_EQ(results->currentIndex().siblingAtColumn(0).data(Qt::UserRole + 1).toString(), chosen);
  // Qt keeps the current row and the selected rows separately, so one can survive a reload without
  // the other.
  QStringList selected;
  for (const QModelIndex& i : results->selectionModel()->selectedRows()) selected << i.data(Qt::UserRole + 1).toString();
  EXPECT_EQ(selected, QStringList{chosen});
  EXPECT_EQ(results->verticalScrollBar()->value(), scroll);
}

TEST_F(ViewFixture, TheProgressIsACaptionWithEvenDigitsInTheSecondaryColour) {
  QModelIndex progress;
  // The loop does not stop at the first hit: the last of these rows with text in its second column
  // is used. Which products show progress depends on the sample.
  for (const QString id : {"p:p-pellory", "p:p-atelier", "p:p-tobrin", "p:p-wesk"}) {
    const QModelIndex name = find(tree(), id);
    if (name.isValid() && !name.siblingAtColumn(1).data().toString().isEmpty()) progress = name.siblingAtColumn(1);
  }
  ASSERT_TRUE(progress.isValid());
  EXPECT_TRUE(progress.data().toString().contains('/'));
  const QFont font = progress.data(Qt::FontRole).value<QFont>();
  EXPECT_EQ(font.pointSizeF(), styleFont(TextStyle::caption).pointSizeF());
  const QFontMetrics m(font);
  // Every digit must be as wide as 0, so that captions such as "1/4" and "3/8" line up from row to
  // row.
  for (char c = '1'; c <= '9'; ++c) EXPECT_EQ(m.horizontalAdvance(QLatin1Char(c)), m.horizontalAdvance('0')) << c;
  // Drawn in the secondary colour: no pixel of the caption is as dark as the primary text.
  view->tree()->clearSelection();
  // Clearing the selection leaves the current index set, so both are reset before the cell's
  // pixels are read.
  view->tree()->setCurrentIndex({});
  view->tree()->scrollTo(progress);
  const QRect cell = view->tree()->visualRect(progress);
  ASSERT_FALSE(cell.isEmpty());
  const QImage image = view->tree()->viewport()->grab(cell).toImage();
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  // The colours as they land on the list's base (the secondary colour may be translucent).
  const QColor base = view->tree()->viewport()->palette().color(QPalette::Base);
  // Weighs the colour's grey by its opacity and the base's grey by the rest. Black at half opacity
  // on white gives 0.5 × 0 + 0.5 × 255, cut to 127.
  const auto onBase = [&](const QColor& c) {
    return int(c.alphaF() * qGray(c.rgb()) + (1 - c.alphaF()) * qGray(base.rgb()));
  };
  const int primary = onBase(Look::of(view->tree()).primary);
  const int secondary = onBase(Look::of(view->tree()).secondary);
  EXPECT_LT(darkest, 250);  // something is drawn
  // The limit lies halfway between the two text colours: with primary 30 and secondary 130, the
  // darkest pixel must be above 80. Smoothed edges mix the text with the base and so come out
  // lighter, which leaves the darkest pixel to represent the text colour itself.
  EXPECT_GT(darkest, primary + (secondary - primary) / 2);
}

// The rightmost column of `row` (in the tree's viewport) that `test` finds in, from the left edge
// of its second column on; -1 when none.
int rightmostInk(QTreeView* tree, const QModelIndex& row, const std::function<bool(QColor)>& test) {
  // The strip runs from the second column to the viewport's edge, so it takes in the columns after
  // it too. The row must be laid out and in view, since the pixels come from a grab of the
  // viewport.
  QRect strip = tree->visualRect(row.siblingAtColumn(1));
  strip.setRight(tree->viewport()->width() - 1);
  const QImage image = tree->viewport()->grab(strip).toImage();
  const qreal dpr = image.devicePixelRatio();
  // Scans from the right, so the first hit is the answer. Image columns are device pixels and are
  // divided by the ratio: with the strip at 300, column 200 and a ratio of 2, the result is 400.
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = 0; y < image.height(); ++y)
      if (test(image.pixelColor(x, y))) return strip.left() + int(x / dpr);
  return -1;
}

TEST_F(ViewFixture, AFamilysAmountEndsWhereTheBadgesEnd) {
  // A selection fill reaches across the row and would be taken for ink.
  view->tree()->clearSelection();
  view->tree()->setCurrentIndex({});
  const QModelIndex family = find(tree(), "g:outils");
  const QModelIndex product = find(tree(), "p:p-atelier");
  ASSERT_TRUE(family.isValid() && product.isValid());
  const QColor base = view->tree()->viewport()->palette().color(QPalette::Base);
  // The two need different tests: the amount is dark text, found by grey below 128, while a badge
  // ends in a pale tint that such a limit would not see. For the badge the channel differences
  // from the base are added up: three channels off by 5 make 15 and count, off by 3 they make 9
  // and do not.
  const int amount = rightmostInk(view->tree(), family, [](QColor c) { return qGray(c.rgb()) < 128; });
  const int badge = rightmostInk(view->tree(), product, [&](QColor c) {
    return std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) + std::abs(c.blue() - base.blue()) > 12;
  });
  ASSERT_GT(amount, 0);
  ASSERT_GT(badge, 0);
  EXPECT_LE(std::abs(amount - badge), 4) << "amount ends at " << amount << ", badges at " << badge;
}

TEST_F(ViewFixture, TheHealthBadgeKeepsItsColourOnTheSelectedRow) {
  // The first row whose health is "En cours".
  std::function<QModelIndex(const QModelIndex&)> running = [&](const QModelIndex& parent) -> QModelIndex {
    // Declared as a std::function so that the lambda can call itself. The health is stored as a
    // number in the third column, and children are searched before the next sibling.
    for (int r = 0; r < tree()->rowCount(parent); ++r) {
      const QModelIndex i = tree()->index(r, 0, parent);
      if (i.siblingAtColumn(2).data(Qt::UserRole + 3).toInt() == int(Project::Health::running)) return i;
      if (const QModelIndex deeper = running(i); deeper.isValid()) return deeper;
    }
    return {};
  };
  const QModelIndex row = running({});
  ASSERT_TRUE(row.isValid());
  view->tree()->setCurrentIndex(row);
  view->tree()->scrollTo(row);
  const QRect cell = view->tree()->visualRect(row.siblingAtColumn(2));
  const QImage image = view->tree()->viewport()->grab(cell).toImage();
  // Inside the capsule, beside its text: the background under the tint, not the selection.
  const Look look = Look::of(view->tree());
  const QSize badge = HealthBadge::sizeFor(Project::Health::running);
  // The badge sits 4 pixels from the cell's right edge, and the sample is taken 3 pixels inside
  // its left edge. In a cell 100 wide with a badge of 60, that is 100 - 60 - 4 + 3 = 39, halfway
  // down.
  const QColor inside = image.pixelColor(image.width() - badge.width() - 4 + 3, image.height() / 2);
  const auto mix = [](const QColor& under, const QColor& over, double a) {
    return QColor(int(under.red() * (1 - a) + over.red() * a), int(under.green() * (1 - a) + over.green() * a),
                  int(under.blue() * (1 - a) + over.blue() * a));
  };
  // Expects 15 % green over the normal background although the row is selected. Had the tint been
  // laid over the selection colour, the distance would grow with the gap between the two
  // backgrounds.
  const QColor wanted = mix(look.background, look.green, 0.15);
  const auto distance = [](const QColor& x, const QColor& y) {
    return std::abs(x.red() - y.red()) + std::abs(x.green() - y.green()) + std::abs(x.blue() - y.blue());
  };
  // The limit applies to the sum of the three channels, an average of less than 8 each, which
  // leaves room for rounding.
  EXPECT_LT(distance(inside, wanted), 24) << inside.name().toStdString() << " " << wanted.name().toStdString();
}

TEST_F(ViewFixture, ActivatingARowPushesTheProduct) {
  view->tree()->setCurrentIndex(find(tree(), "p:p-pellory"));
  // Emits the signal directly, because which click or key activates a row depends on the
  // platform's style.
  emit view->tree()->activated(find(tree(), "p:p-pellory"));
  ASSERT_EQ(model->path().size(), 1);
  EXPECT_EQ(model->path()[0].id, "p-pellory");
  QTest::mouseClick(byName<QPushButton>(view.get(), "Produits"), Qt::LeftButton);
  EXPECT_TRUE(model->path().isEmpty());
}

TEST(ProductsView, ErrorAloneOnlyWithoutProjects) {
  ProductsHarness h;
  // Must be set before show(), which starts the load. With no project ever loaded, the placeholder
  // has to appear, with the model's error as its title and no description.
  h.noKey = true;
  auto model = h.model();
  ProductsView view(model.get());
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model->loaded(); }));
  auto* error = view.findChild<Placeholder*>("products.error");
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->iconName(), "bolt.horizontal.circle");
  EXPECT_EQ(error->title(), *model->error());
  EXPECT_EQ(error->description(), "");
}

TEST(ProductsView, Snapshots) {
  ProductsHarness h;
  auto model = h.model();
  ProductsView view(model.get());
  view.show();
  ASSERT_TRUE(spinUntil([&] { return model->loaded() && !model->loading(); }));
  view.tree()->expandAll();
  view.setMinimumHeight(520);
  qim::writeSnapshot(&view, 900, false, snapshotPath("Products.png"));
  qim::writeSnapshot(&view, 900, true, snapshotPath("Products-dark.png"));
}

// The sheet's decisions.
TEST(LinkSheet, WarningsAndAttach) {
  using K = ProjectLink::Kind;
  struct Case {
    QString text;
    K kind;
    std::optional<QString> warning;
  };
  const auto w = [](const QString& label) {
    return std::optional<QString>("Ce n’est pas un identifiant valable pour « " + label + " ».");
  };
  // Missions and companies take positive numbers; brands and products take identifiers, where 65
  // characters, ".." or a space are refused. A pasted reference overrides the chosen kind, so
  // "qim:company/abc" is judged as a client even with Mission selected. A reference that cannot be
  // linked is named by its raw kind. Empty text gives no warning.
  const QList<Case> cases{
      {"", K::mission, std::nullopt},
      {"  42  ", K::mission, std::nullopt},
      {"0", K::mission, w("Mission")},
      {"-3", K::company, w("Client")},
      {"abc", K::company, w("Client")},
      {"abc", K::brand, std::nullopt},
      {"abc", K::product, std::nullopt},
      {QString(65, 'a'), K::brand, w("Marque")},
      {"..", K::product, w("Produit")},
      {"ma marque", K::brand, w("Marque")},
      {"qim:company/17", K::mission, std::nullopt},
      {"qim:product/tobrin", K::mission, std::nullopt},
      // A reference is named by its own kind.
      {"qim:company/abc", K::mission, w("Client")},
      {"qim:pesk-project/p1", K::brand, w("pesk-project")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(LinkSheets::warning(c.text, c.kind), c.warning);
    // Empty text is the one case without a warning that still cannot be attached. The next check
    // passes true for the busy flag, which refuses even valid text.
    EXPECT_EQ(LinkSheets::canAttach(c.text, c.kind, false), !c.text.isEmpty() && !c.warning);
    EXPECT_FALSE(LinkSheets::canAttach(c.text, c.kind, true));
  }
  EXPECT_EQ(LinkSheets::placeholder(K::company), "Numéro, ou colle une référence qim:…");
  EXPECT_EQ(LinkSheets::placeholder(K::product), "Identifiant, ou colle une référence qim:…");
}

TEST(LinkSheet, TheFieldTakesReferencesOnly) {
  // Text that reads like a reference is not enough: the data must have the reference's own type.
  // The second case has that type with unreadable content and is refused as well.
  QMimeData plain;
  plain.setText("qim:mission/5");
  EXPECT_EQ(LinkSheets::dropped(plain), std::nullopt);
  QMimeData broken;
  broken.setData(qim::QimRef::mimeType(), "not a reference");
  EXPECT_EQ(LinkSheets::dropped(broken), std::nullopt);
  std::unique_ptr<QMimeData> ref(qim::QimRef::make(qim::QimRef::Kind::company, "17")->toMimeData());
  EXPECT_EQ(LinkSheets::dropped(*ref), "qim:company/17");
  // A dropped company reference links that company whatever kind is chosen.
  EXPECT_EQ(ProjectLink::parse(*LinkSheets::dropped(*ref), ProjectLink::Kind::mission), ProjectLink::company(17));
}

TEST(LinkSheet, TheFieldTakesDraggedReferencesAndRefusesPlainText) {
  RefField field;
  QMimeData plain;
  plain.setText("qim:mission/5");
  std::unique_ptr<QMimeData> ref(qim::QimRef::make(qim::QimRef::Kind::company, "17")->toMimeData());
  const std::pair<const QMimeData*, bool> cases[] = {{&plain, false}, {ref.get(), true}};
  // The refused case must run first: the field is shared, and text left by an accepted drop would
  // break the check for an empty field.
  for (const auto& [data, accepted] : cases) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &enter);
    EXPECT_EQ(enter.isAccepted(), accepted);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &move);
    EXPECT_EQ(move.isAccepted(), accepted);
    // The drop is sent even when the enter and move events were refused, so the drop handler has
    // to turn plain text away by itself.
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &drop);
    EXPECT_EQ(drop.isAccepted(), accepted);
    EXPECT_EQ(field.text(), accepted ? "qim:company/17" : "");
  }
}

TEST(HealthBadge, ColoursFollowTheHealth) {
  const Look light = Look::light();
  const Look dark = Look::darkLook();
  // The same expectations run on both looks, so the colours must come from the look passed in and
  // not from fixed values.
  for (const Look& look : {light, dark}) {
    EXPECT_EQ(HealthBadge::color(Project::Health::blocked, look), look.red);
    EXPECT_EQ(HealthBadge::color(Project::Health::running, look), look.green);
    EXPECT_EQ(HealthBadge::color(Project::Health::paused, look), look.orange);
    EXPECT_EQ(HealthBadge::color(Project::Health::planned, look), look.secondary);
    EXPECT_EQ(HealthBadge::color(Project::Health::done, look), look.blue);
  }
  // The flag outranks the status: a completed project with it set reads "Bloqué", while an
  // archived one without it falls back to "À planifier".
  Project p;
  p.status = "archived";
  EXPECT_EQ(rawValue(p.health(false)), "À planifier");
  p.status = "completed";
  EXPECT_EQ(rawValue(p.health(true)), "Bloqué");
  HealthBadge badge(Project::Health::paused);
  EXPECT_EQ(badge.accessibleName(), "En pause");
}

}  // namespace
}  // namespace veldin::test
