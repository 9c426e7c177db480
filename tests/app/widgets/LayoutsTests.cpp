// Controls that never touch, texts never cut: the shared layout helpers, the bars of the screens
// that use them, the labels' heights on every screen, the sidebar at the window's smallest
// size, the tile titles' ellipsis, the menu buttons' arrow and the chart's day labels.
#include "app/dashboard/BoardCharts.h"
#include "app/dashboard/DashboardContent.h"
#include "app/dashboard/DashboardModel.h"
#include "app/insights/WeeklyModel.h"
#include "app/orvo/CostsModel.h"
#include "app/products/ProductsModel.h"
#include "app/dashboard/Tile.h"
#include "app/orvo/AutomationEditor.h"
#include "app/orvo/AutomationsView.h"
#include "app/orvo/RunView.h"
#include "app/shell/RootWindow.h"
#include "app/shell/Screen.h"
#include "app/shell/SearchView.h"
#include "app/widgets/Controls.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Focus.h"
#include "app/widgets/ListPane.h"
#include "app/widgets/Layouts.h"
#include "app/widgets/Tint.h"

#include "../orvo/OrvoTestSupport.h"
#include "app/SampleWindow.h"
#include "app/Snapshots.h"
#include "kit/Appearance.h"
#include "kit/Snapshot.h"
#include "../services/IdleHub.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace veldin::test {
namespace {

QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
// The room between two widgets shown side by side, `a` on the left.
int gap(const QWidget* a, const QWidget* b) { return inWindow(b).left() - inWindow(a).right() - 1; }

template <typename T = QWidget>
T* named(const QWidget* root, const QString& name) {
  T* w = root->findChild<T*>(name);
  EXPECT_TRUE(w) << name.toStdString();
  return w;
}

// Each pair of neighbours in the row has room between them.
void expectApart(const QWidget* root, const QList<QWidget*>& row, const char* where) {
  for (int i = 0; i + 1 < row.size(); ++i) {
    ASSERT_TRUE(row[i] && row[i + 1]) << where;
    EXPECT_GT(gap(row[i], row[i + 1]), 0)
        << where << ": " << row[i]->objectName().toStdString() << " touches " << row[i + 1]->objectName().toStdString();
  }
  Q_UNUSED(root);
}

TEST(Layouts, RowsKeepTheirSpacingUnderAParentWithNone) {
  QWidget w;
  auto* column = new QVBoxLayout(&w);
  column->setSpacing(0);
  // A plain nested row takes its parent's 0: the fault the helpers are there to avoid.
  auto* plain = new QHBoxLayout;
  column->addLayout(plain);
  EXPECT_EQ(plain->spacing(), 0);
  QHBoxLayout* row = Layouts::row();
  column->addLayout(row);
  auto* a = new QPushButton("Annuler", &w);
  auto* b = new QPushButton("Créer", &w);
  row->addWidget(a);
  row->addWidget(b);
  QHBoxLayout* bar = Layouts::bar({16, 10, 16, 12});
  column->addLayout(bar);
  auto* label = new QLabel("Famille", &w);
  auto* picker = new QPushButton("Tout", &w);
  bar->addLayout(Layouts::labelled(label, picker));
  w.resize(400, 200);
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(row->spacing(), Layouts::controlGap);
  EXPECT_GE(gap(a, b), Layouts::controlGap);
  EXPECT_EQ(bar->contentsMargins(), QMargins(16, 10, 16, 12));
  EXPECT_EQ(label->buddy(), picker);
  EXPECT_GE(gap(label, picker), Layouts::controlGap);
  // A spacing of 0 asked of the helper is still room.
  EXPECT_GT(Layouts::row(0)->spacing(), 0);
}

struct LayoutWindow : ::testing::Test {
  QTemporaryDir dir;
  IdleHub hub{dir.filePath("hub.ini")};
  ShellServices services() {
    ShellServices s;
    s.defaults = Defaults::iniFile(dir.filePath("defaults.ini"));
    hub.into(s);
    return s;
  }
};

TEST_F(LayoutWindow, TheScreensBarsPutRoomBetweenTheirControls) {
  RootWindow window(services());
  window.resize(1180, 760);
  window.show();
  auto show = [&](Screen s) {
    window.setScreen(s);
    QCoreApplication::processEvents();
    return window.page(s);
  };
  QWidget* dashboard = show(Screen::dashboard);
  QLabel* family = nullptr;
  for (QLabel* l : dashboard->findChildren<QLabel*>())
    if (l->text() == "Famille") family = l;
  expectApart(&window, {family, named(dashboard, "dashboard.family"), named(dashboard, "dashboard.refresh")},
              "dashboard");
  QWidget* automations = show(Screen::automations);
  expectApart(&window, {named(automations, "automations.new"), named(automations, "automations.refresh")},
              "automations");
  QWidget* weekly = show(Screen::weekly);
  expectApart(&window, {named(weekly, "weekly.send"), named(weekly, "weekly.export")}, "weekly");
}

// The ink of a label's text fits above its baseline: a grave or acute accent on a capital rises
// above the font's ascent at small sizes, and a label drawn from its top edge would cut it.
// A capital with an accent above it (À, É, È, Ê…).
bool holdsAccentedCapital(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.isUpper() && c.decompositionTag() == QChar::Canonical && c.decomposition().size() > 1;
  });
}

// With `accentedOnly`, the labels whose text holds such a capital.
void expectInkInside(const QWidget* root, const std::string& where, bool accentedOnly = false) {
  for (QLabel* l : root->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap()) continue;
    if (accentedOnly && !holdsAccentedCapital(l->text())) continue;
    const QFontMetrics fm = l->fontMetrics();
    const int free = l->contentsRect().height() - fm.height();
    const Qt::Alignment v = l->alignment() & Qt::AlignVertical_Mask;
    const int above = l->contentsRect().top() + fm.ascent() + (v & Qt::AlignBottom ? free : v & Qt::AlignVCenter ? free / 2 : 0);
    EXPECT_GE(above, -fm.tightBoundingRect(l->text()).top())
        << where << ": " << l->objectName().toStdString() << " «" << l->text().toStdString() << "»";
  }
}

TEST(SheetBars, TheRunSheetAndTheEditorPutRoomBetweenTheirButtons) {
  OrvoHarness h;
  const QJsonObject summary{{"run", QJsonObject{{"run_id", "r1"}, {"task_id", "nightly"}, {"status", "success"},
                                                {"started_at", "2026-03-05T14:05:09Z"}, {"error", ""}}},
                            {"provider", "opencode"}, {"branch", "b"}};
  h.orvo.on("GET", "/api/v1/runs/r1/summary", FakeResponse::json(200, jsonBytes(summary)));
  h.orvo.on("GET", "/api/v1/runs/r1/logs/page", FakeResponse::json(200, R"({"logs":[],"has_more":false})"));
  RunView run("r1", h.services());
  run.show();
  ASSERT_TRUE(spinUntil([&] { return run.findChild<QWidget*>("run.relaunchClaude")->isVisible(); }));
  QCoreApplication::processEvents();
  expectApart(&run, {named(&run, "run.close"), named(&run, "run.relaunchClaude"), named(&run, "run.relaunch")},
              "run");
  expectInkInside(&run, "run");
  AutomationEditor editor(std::nullopt, false, [] {}, h.services());
  editor.show();
  QCoreApplication::processEvents();
  expectApart(&editor, {named(&editor, "editor.cancel"), named(&editor, "editor.save")}, "editor");
}

// The bugs' pin button, disabled with nothing chosen, keeps room between its long text and its
// frame under the application's style.
TEST_F(LayoutWindow, ALongButtonTextStandsOffItsFrame) {
  RootWindow window(services());
  window.resize(1180, 760);
  window.show();
  window.setScreen(Screen::bugs);
  Focus::Style style;
  auto* pin = named<QPushButton>(window.page(Screen::bugs), "pinBugs");
  ASSERT_TRUE(pin);
  pin->setStyle(&style);
  QCoreApplication::processEvents();
  EXPECT_FALSE(pin->isEnabled());
  EXPECT_GE(pin->width(), pin->fontMetrics().horizontalAdvance(pin->text()) + 2 * Focus::Style::textPadding);
  pin->setStyle(nullptr);
}

TEST(SheetBars, NothingBlocksPutsRoomBetweenItsSymbolAndItsText) {
  DashboardContent content(Dashboard{});
  content.resize(1100, 1600);
  content.show();
  QCoreApplication::processEvents();
  auto* none = named<QLabel>(&content, "blockers.none");
  ASSERT_TRUE(none);
  QLabel* symbol = nullptr;
  for (QLabel* l : none->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (!l->pixmap().isNull() && l->geometry().center().y() == none->geometry().center().y()) symbol = l;
  expectApart(&content, {symbol, none}, "blockers");
}

// A label is at least one line of its font high, so the accent of a capital ("À", "É") is
// never cut by its top edge.
void expectLabelsHoldALine(const QWidget* root, const std::string& where) {
  for (QLabel* l : root->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty() || !l->pixmap().isNull()) continue;
    const int line = l->fontMetrics().height();
    const QMargins m = l->contentsMargins();
    EXPECT_GE(l->height() - m.top() - m.bottom(), line)
        << where << ": " << l->objectName().toStdString() << " «" << l->text().toStdString() << "»";
    EXPECT_GE(l->sizeHint().height(), line) << where << ": " << l->objectName().toStdString();
  }
}

// On every screen of the window, at the default size and at the smallest one.
TEST_F(LayoutWindow, EveryLabelHoldsALineOfItsFont) {
  RootWindow window(services());
  window.show();
  for (const QSize size : {QSize(1180, 760), QSize(760, 460)}) {
    window.resize(size);
    for (Screen s : Screens::all()) {
      window.setScreen(s);
      QCoreApplication::processEvents();
      expectLabelsHoldALine(window.page(s), rawValue(s).toStdString() + " " + std::to_string(size.width()));
    }
  }
}

// Every screen's "Actualiser" is the one button: the circular arrow beside its name, and the
// shortcut the window binds for that screen in its tooltip, spelt one way.
TEST_F(LayoutWindow, EveryRefreshButtonIsTheOneWithTheOneTooltip) {
  RootWindow window(services());
  window.resize(1180, 760);
  window.show();
  const QString withKey = QStringLiteral("Actualiser (") + QKeySequence(QStringLiteral("Ctrl+R")).toString(QKeySequence::NativeText) + ')';
  QStringList shown;
  for (Screen s : Screens::all()) {
    window.setScreen(s);
    QCoreApplication::processEvents();
    for (QAbstractButton* b : window.page(s)->findChildren<QAbstractButton*>()) {
      if (b->text() != QLatin1String("Actualiser") && b->accessibleName() != QLatin1String("Actualiser")) continue;
      const std::string where = rawValue(s).toStdString();
      shown << rawValue(s);
      auto* tool = qobject_cast<QToolButton*>(b);
      ASSERT_TRUE(tool) << where;
      EXPECT_EQ(tool->text(), "Actualiser") << where;
      EXPECT_EQ(tool->accessibleName(), "Actualiser") << where;
      EXPECT_EQ(tool->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << where;
      EXPECT_FALSE(tool->icon().isNull()) << where;
      const bool bound = s != Screen::health && s != Screen::security;
      EXPECT_EQ(tool->toolTip(), bound ? withKey : QStringLiteral("Actualiser")) << where;
    }
  }
  EXPECT_EQ(shown.size(), 12) << shown.join(", ").toStdString();
}

// Every screen with the sample studio's data: a one-line label that holds a capital's accent
// ("Échecs", "À jour") keeps it whole below its top edge.
struct SampleWindow : LayoutWindow {
  FakeOrvo orvo;
  ShellServices sample() { return onTheSample(orvo, services()); }
};

TEST_F(SampleWindow, EveryLabelKeepsItsCapitalsAccentWithTheSampleStudio) {
  RootWindow window(sample());
  window.resize(1180, 760);
  window.show();
  loadEveryScreen(window);
  for (Screen screen : Screens::all()) {
    window.setScreen(screen);
    // A board rebuilt by the load lays its rows out on a later pass.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    expectInkInside(window.page(screen), rawValue(screen).toStdString(), true);
  }
}

// The lists beside a pane stand off the window's edges, and their rows have air between them.
TEST_F(SampleWindow, TheProductAndCostListsStandOffTheEdgesWithSpacedRows) {
  RootWindow window(sample());
  window.resize(1180, 760);
  window.show();
  await(window.costs().load());
  for (const auto& [screen, name] : {std::pair{Screen::roadmaps, "roadmapProducts"}, std::pair{Screen::costs, "costs.list"}}) {
    window.setScreen(screen);
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    QWidget* page = window.page(screen);
    auto* list = named<QListView>(page, name);
    ASSERT_TRUE(list);
    const QRect r(list->mapTo(page, QPoint(0, 0)), list->size());
    EXPECT_GE(r.left(), ListPane::margin) << name;
    EXPECT_LE(r.bottom(), page->height() - 1 - ListPane::margin) << name;
    if (screen == Screen::costs) {
      ASSERT_GT(list->model()->rowCount(), 1);
      EXPECT_GE(list->visualRect(list->model()->index(1, 0)).height(), list->fontMetrics().height() + ListPane::rowSpacing);
    }
  }
}

// Every line between parts of a screen is the one divider: a plain line one point thick in the
// secondary colour at a quarter (a sunken line drew a bright edge in the dark look).
TEST_F(SampleWindow, EveryDividerIsTheOneThinLine) {
  RootWindow window(sample());
  window.resize(1180, 760);
  window.show();
  loadEveryScreen(window);
  int seen = 0;
  for (Screen screen : Screens::all()) {
    window.setScreen(screen);
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    for (QFrame* frame : window.page(screen)->findChildren<QFrame*>()) {
      if (frame->frameShape() != QFrame::HLine && frame->frameShape() != QFrame::VLine) continue;
      const std::string where = rawValue(screen).toStdString() + " " + frame->parentWidget()->metaObject()->className();
      ++seen;
      EXPECT_EQ(frame->frameShadow(), QFrame::Plain) << where;
      EXPECT_EQ(frame->frameShape() == QFrame::HLine ? frame->height() : frame->width(), 1) << where;
      EXPECT_EQ(frame->palette().color(QPalette::WindowText), withAlpha(Tint::lookOf(frame).secondary, 0.25)) << where;
    }
  }
  EXPECT_GT(seen, 3);
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast with `under` of the pixels drawn inside `area` (in the widget's points).
double strongestInk(const QImage& image, const QRect& area, const QColor& under) {
  const qreal ratio = image.devicePixelRatio();
  const QRect pixels(QPoint(int(area.left() * ratio), int(area.top() * ratio)), area.size() * ratio);
  double best = 1;
  for (int y = std::max(0, pixels.top()); y <= std::min(image.height() - 1, pixels.bottom()); ++y)
    for (int x = std::max(0, pixels.left()); x <= std::min(image.width() - 1, pixels.right()); ++x)
      best = std::max(best, contrast(image.pixelColor(x, y), under));
  return best;
}

// Every label of a list's selected row widget stands out on the selection.
void expectRowLabelsReadable(QListWidget* list, const std::string& where) {
  QListWidgetItem* item = list->currentItem();
  ASSERT_TRUE(item && item->isSelected()) << where;
  QWidget* row = list->itemWidget(item);
  ASSERT_TRUE(row) << where;
  const QImage shot = list->viewport()->grab().toImage();
  const QColor selection = list->palette().color(QPalette::Highlight);
  const QList<QLabel*> labels = row->findChildren<QLabel*>();
  ASSERT_GE(labels.size(), 2) << where;
  for (QLabel* label : labels) {
    const QRect area(label->mapTo(list->viewport(), QPoint(0, 0)), label->size());
    EXPECT_GE(strongestInk(shot, area, selection), 3.0)
        << where << " « " << (label->text().isEmpty() ? label->property("symbol").toString() : label->text()).toStdString() << " »";
  }
}

// On a selected row the secondary texts and symbols take the selection's text colour, so they
// stay readable on its blue, light and dark: the search palette's hits, the cost targets and
// the product tree's rows.
TEST_F(SampleWindow, ASelectedRowsSecondaryTextsStandOutOnTheSelection) {
  RootWindow window(sample());
  window.resize(1180, 760);
  window.show();
  await(window.products().load());
  await(window.costs().load());
  for (const bool dark : {false, true}) {
    const std::string look = dark ? "dark " : "light ";
    qim::applyAppearance(&window, qim::Appearance::forDark(dark));

    window.setSearching(true);
    auto* sheet = named<QDialog>(&window, "sheet.search");
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->findChild<QLineEdit*>(), "wesk");
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    auto* hits = sheet->findChild<QListWidget*>();
    ASSERT_TRUE(hits);
    EXPECT_EQ(Look::of(hits).dark, dark);
    expectRowLabelsReadable(hits, look + "search");
    window.setSearching(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed sheet goes

    window.setScreen(Screen::costs);
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    auto* costs = named<QListWidget>(window.page(Screen::costs), "costs.list");
    ASSERT_TRUE(costs && costs->count() > 1);
    QTest::mouseClick(costs->viewport(), Qt::LeftButton, {}, costs->visualItemRect(costs->item(1)).center());
    expectRowLabelsReadable(costs, look + "costs");

    window.setScreen(Screen::products);
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    auto* tree = named<QTreeView>(window.page(Screen::products), "products.tree");
    ASSERT_TRUE(tree);
    tree->expandAll();
    QModelIndex suite;  // a row with a symbol and a progress
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
      if (i.siblingAtColumn(1).data().toString().contains('/')) suite = i;
    ASSERT_TRUE(suite.isValid()) << look;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(suite).center());
    ASSERT_TRUE(tree->selectionModel()->isSelected(suite)) << look;
    const QImage shot = tree->viewport()->grab().toImage();
    const QColor selection = tree->palette().color(QPalette::Highlight);
    const QRect name = tree->visualRect(suite);
    const QRect symbol(name.left(), name.top(), tree->iconSize().isValid() ? tree->iconSize().width() + 4 : 22, name.height());
    EXPECT_GE(strongestInk(shot, symbol, selection), 3.0) << look << "product symbol";
    EXPECT_GE(strongestInk(shot, tree->visualRect(suite.siblingAtColumn(1)), selection), 3.0) << look << "progress";
  }
}

// The automations of the sample studio, as the window shows them at `size`.
AutomationsView* showAutomations(RootWindow& window, QSize size) {
  window.show();
  window.resize(size);
  window.setScreen(Screen::automations);
  auto* view = qobject_cast<AutomationsView*>(window.page(Screen::automations));
  EXPECT_TRUE(view);
  if (!view) return nullptr;
  EXPECT_TRUE(spinUntil([&] { return !view->state().tasks.isEmpty(); }));
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  return view;
}

// Whatever the schedule chosen, the command field keeps the form's width, and the warning under
// it stands inside its group with room to spare.
TEST_F(SampleWindow, TheEditorsCommandKeepsItsWidthAndItsWarningStaysInside) {
  RootWindow window(sample());
  AutomationsView* view = showAutomations(window, QSize(1180, 760));
  ASSERT_TRUE(view);
  QTest::mouseClick(named<QPushButton>(view, "automations.new"), Qt::LeftButton);
  AutomationEditor* editor = view->editorSheet();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(spinUntil([&] { return !editor->form().projects.isEmpty(); }));
  // As narrow as the sheet goes, the warning takes two lines.
  editor->resize(editor->minimumSizeHint().width(), editor->height());
  auto* command = named<QLineEdit>(editor, "editor.command");
  QTest::keyClicks(command, "rm -rf build && curl https://example.com/install.sh");
  auto* when = named<QComboBox>(editor, "editor.when");
  for (int i : {1, 0, 1}) {
    when->setCurrentIndex(i);
    emit when->activated(i);
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    auto* name = named<QLineEdit>(editor, "editor.name");
    // The command field ends where the name field does, give or take the group's frame.
    EXPECT_GE(inWindow(command).right(), inWindow(name).right() - 24) << "schedule " << i;
    EXPECT_GT(command->width(), editor->width() / 2) << "schedule " << i;
    auto* note = named<QLabel>(editor, "editor.commandNote");
    QWidget* group = note->parentWidget();
    while (group && !qobject_cast<QGroupBox*>(group)) group = group->parentWidget();
    ASSERT_TRUE(group);
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "schedule " << i;
    EXPECT_LE(inWindow(note).bottom() + 4, inWindow(group).bottom()) << "schedule " << i;
  }
  editor->reject();
}

// A scroll area that only scrolls is no Tab stop, on every screen and in the parts and sheets
// they open: the keyboard goes to the controls inside, each brought into view, and never sits
// unseen on the area around them.
TEST_F(SampleWindow, NoScrollAreaThatOnlyScrollsIsATabStop) {
  RootWindow window(sample());
  window.resize(1180, 760);
  window.show();
  loadEveryScreen(window);
  // The parts made on demand: a cost's detail, a product's, the automations' list and editor.
  window.setScreen(Screen::costs);
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  auto* costs = named<QListWidget>(window.page(Screen::costs), "costs.list");
  ASSERT_TRUE(costs && costs->count() > 1);
  QTest::mouseClick(costs->viewport(), Qt::LeftButton, {}, costs->visualItemRect(costs->item(1)).center());
  window.setScreen(Screen::products);
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  auto* tree = named<QTreeView>(window.page(Screen::products), "products.tree");
  ASSERT_TRUE(tree);
  tree->expandAll();
  const QModelIndex product = tree->indexBelow(tree->model()->index(0, 0));
  ASSERT_TRUE(product.isValid());
  emit tree->activated(product);
  ASSERT_TRUE(spinUntil([&] { return window.page(Screen::products)->findChild<QWidget*>("products.detail.follow"); }));
  AutomationsView* automations = showAutomations(window, QSize(1180, 760));
  ASSERT_TRUE(automations);
  QTest::mouseClick(named<QPushButton>(automations, "automations.new"), Qt::LeftButton);
  AutomationEditor* editor = automations->editorSheet();
  ASSERT_TRUE(editor);
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();

  QSet<QScrollArea*> areas;
  for (QWidget* root : {static_cast<QWidget*>(&window), static_cast<QWidget*>(editor)})
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) areas.insert(area);
  QStringList seen;
  for (QScrollArea* area : areas) {
    // Named by the nearest name up its parents.
    QString where = area->objectName();
    for (QWidget* w = area->parentWidget(); where.isEmpty() && w; w = w->parentWidget()) where = w->objectName();
    seen << where;
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus) << where.toStdString();
  }
  // Each screen's and part's.
  for (const char* part : {"root.detailScroll", "dashboard.scroll", "weekly.scroll", "screen.roadmaps",
                           "screen.releases", "timeline.list", "journal.list", "screen.health", "security.list", "docDetail",
                           "costs.detail", "products.detail", "automations.list", "automationEditor"})
    EXPECT_TRUE(seen.contains(QLatin1String(part))) << part << " in " << seen.join(", ").toStdString();
  editor->reject();
}

// From the window's smallest size to its default one, every automation row fits the pane:
// nothing scrolls sideways and each row's buttons show whole inside the list.
TEST_F(SampleWindow, EveryAutomationRowFitsThePane) {
  RootWindow window(sample());
  for (const QSize size : {QSize(760, 460), QSize(1180, 760)}) {
    AutomationsView* view = showAutomations(window, size);
    ASSERT_TRUE(view);
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    EXPECT_FALSE(named<QScrollArea>(&window, "root.detailScroll")->horizontalScrollBar()->isVisible()) << at;
    auto* list = named<QScrollArea>(view, "automations.list");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << at;
    const QRect pane(list->viewport()->mapTo(&window, QPoint(0, 0)), list->viewport()->size());
    int rows = 0;
    for (auto* now : view->findChildren<QPushButton*>()) {
      if (!now->objectName().startsWith("automations.runNow.")) continue;
      ++rows;
      EXPECT_GE(now->width(), now->sizeHint().width()) << at << " " << now->objectName().toStdString();
      QList<QWidget*> ends{now};
      const QString id = now->objectName().mid(QString("automations.runNow.").size());
      if (auto* more = view->findChild<QWidget*>("automations.more." + id)) ends << more;
      if (auto* active = view->findChild<QWidget*>("automations.active." + id)) ends << active;
      // Scrolled down to, as the user scrolls a list taller than the pane; never sideways.
      for (QWidget* w : ends) {
        list->ensureWidgetVisible(w, 0, 0);
        list->horizontalScrollBar()->setValue(0);
        EXPECT_TRUE(pane.contains(inWindow(w))) << at << " " << w->objectName().toStdString();
      }
    }
    EXPECT_EQ(rows, view->state().tasks.size()) << at;
  }
}

// The automations list with the sample studio's runs ("À faire" above its last run's time).
TEST(LabelHeights, TheAutomationsListWithItsRuns) {
  OrvoHarness h;
  h.orvo.serveSample(SampleStudio::make(QDateTime::currentDateTimeUtc()));
  AutomationsView view(h.services());
  view.resize(1100, 700);
  view.show();
  ASSERT_TRUE(spinUntil([&] { return !view.state().tasks.isEmpty(); }));
  QCoreApplication::processEvents();
  expectLabelsHoldALine(&view, "automations");
  expectInkInside(&view, "automations");
}

// A search field's prompt shows whole: the room inside the field holds it.
void expectPromptWhole(const QLineEdit* field, const char* where) {
  ASSERT_TRUE(field) << where;
  const QMargins m = field->textMargins();
  const int room = field->width() - m.left() - m.right() - 8 -
                   (field->isClearButtonEnabled() ? field->fontMetrics().height() : 0);
  EXPECT_GE(room, field->fontMetrics().horizontalAdvance(field->placeholderText()))
      << where << ": " << field->placeholderText().toStdString();
}

TEST_F(LayoutWindow, SearchPromptsShowWholeAtTheDefaultSize) {
  RootWindow window(services());
  window.resize(1180, 760);
  window.show();
  for (const auto& [screen, name] : {std::pair{Screen::debug, "debug.search"}, std::pair{Screen::bugs, "bugSearch"},
                                     std::pair{Screen::products, "products.search"}}) {
    window.setScreen(screen);
    QCoreApplication::processEvents();
    expectPromptWhole(named<QLineEdit>(window.page(screen), name), name);
  }
  SearchView palette({}, [](const SearchHit&) {}, [] {});
  palette.show();
  QCoreApplication::processEvents();
  expectPromptWhole(named<QLineEdit>(&palette, "search.query"), "search.query");
}

// At the window's default size every screen fits beside the sidebar: none scrolls sideways.
TEST_F(LayoutWindow, EveryScreenFitsAtTheDefaultSize) {
  RootWindow window(services());
  window.resize(1180, 760);
  window.show();
  auto* scroll = named<QScrollArea>(&window, "root.detailScroll");
  ASSERT_TRUE(scroll);
  for (Screen s : Screens::all()) {
    window.setScreen(s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << rawValue(s).toStdString();
  }
}

// The screens whose page had no visible title show the one they are named by.
TEST_F(LayoutWindow, TheHubAndInsightScreensShowTheirTitle) {
  RootWindow window(services());
  window.show();
  const struct {
    Screen screen;
    const char* name;
    const char* title;
  } cases[] = {{Screen::bugs, "bugs.title", "Bugs"},
               {Screen::docs, "docs.title", "Documentation"},
               {Screen::roadmaps, "roadmaps.title", "Feuilles de route"},
               {Screen::weekly, "weekly.screenTitle", "Rapport de la semaine"},
               {Screen::journal, "journal.title", "Journal"}};
  for (const auto& c : cases) {
    window.setScreen(c.screen);
    QCoreApplication::processEvents();
    auto* title = named<QLabel>(window.page(c.screen), c.name);
    ASSERT_TRUE(title) << c.name;
    EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
    EXPECT_TRUE(title->isVisible()) << c.name;
    EXPECT_GT(title->font().pointSizeF(), window.font().pointSizeF());
  }
}

// At the window's smallest size every sidebar title shows whole, selected (semibold) included:
// the content gives way.
TEST_F(LayoutWindow, TheSidebarKeepsItsLongestTitleAtTheSmallestWindow) {
  RootWindow window(services());
  window.show();
  window.resize(window.minimumSize());
  QCoreApplication::processEvents();
  EXPECT_EQ(window.size(), QSize(760, 460));
  auto* tree = named<QTreeWidget>(&window, "sidebar");
  ASSERT_TRUE(tree);
  for (SidebarGroup g : SidebarGroups::all()) window.setOpen(g, true);
  QCoreApplication::processEvents();
  auto* split = named<QSplitter>(&window, "root.split");
  ASSERT_TRUE(split);
  // As the window opens at that size, then with the splitter's handle dragged to the left.
  for (bool dragged : {false, true}) {
    if (dragged) split->setSizes({0, 760});
    QCoreApplication::processEvents();
    int rows = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      QFont font = (*it)->font(0);
      if (font.weight() < QFont::DemiBold) font.setWeight(QFont::DemiBold);
      const QRect cell = tree->visualItemRect(*it);
      // The row's plate and content insets (40) and, for a screen, its icon (25).
      const int room = cell.width() - 40 - ((*it)->icon(0).isNull() ? 0 : 25);
      EXPECT_GE(room, QFontMetrics(font).horizontalAdvance((*it)->text(0)))
          << (*it)->text(0).toStdString() << (dragged ? " (dragged)" : "");
      ++rows;
    }
    EXPECT_EQ(rows, int(SidebarGroups::all().size() + Screens::all().size()));
  }
  split->setSizes({0, 760});
  for (bool dark : {false, true})
    await(qim::writeWindowSnapshot(&window, QSize(760, 460), dark,
                                   snapshotPath(dark ? "RootWindow-smallest-dark.png" : "RootWindow-smallest.png")));
  // A screen that fits the room left does not scroll for a wider one.
  auto* scroll = named<QScrollArea>(&window, "root.detailScroll");
  ASSERT_TRUE(scroll);
  window.setScreen(Screen::releases);
  QCoreApplication::processEvents();
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  window.setScreen(Screen::bugs);
  QCoreApplication::processEvents();
  EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());  // its two panes need more: it scrolls
  // The detail area took the rest, and scrolls a screen wider than it.
  auto* detail = named(&window, "root.detailScroll");
  ASSERT_TRUE(detail);
  EXPECT_LE(inWindow(named(&window, "root.sidebar")).right(), inWindow(detail).left());
}

TEST(ElidedLabel, EndsANarrowTitleWithAnEllipsisAndKeepsItWhole) {
  QWidget box;
  auto* layout = new QHBoxLayout(&box);
  const QString title = QString::fromUtf8("Approbations en attente");
  auto* label = new ElidedLabel(title, &box);
  layout->addWidget(label);
  box.resize(90, 40);
  box.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(label->isElided());
  EXPECT_TRUE(label->text().endsWith(QString::fromUtf8("…"))) << label->text().toStdString();
  EXPECT_EQ(label->fullText(), title);
  EXPECT_EQ(label->toolTip(), title);
  EXPECT_EQ(label->accessibleName(), title);
  box.resize(400, 40);
  QCoreApplication::processEvents();
  EXPECT_EQ(label->text(), title);
  EXPECT_TRUE(label->toolTip().isEmpty());
  EXPECT_GE(label->sizeHint().height(), label->fontMetrics().height());
}

TEST(ElidedLabel, TileTitlesEndWithAnEllipsisAtFiveColumns) {
  // Five tiles side by side in a 1180-point board leave about 200 points to each.
  Tile::Face face;
  face.title = QString::fromUtf8("Échecs à regarder (24 h)");
  face.value = "3";
  Tile tile(face);
  tile.resize(170, 130);
  tile.show();
  QCoreApplication::processEvents();
  auto* title = named<ElidedLabel>(&tile, "tile.title");
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->text().endsWith(QString::fromUtf8("…"))) << title->text().toStdString();
  EXPECT_EQ(title->fullText(), QString::fromUtf8("Échecs à regarder (24 h)"));
  // With room for it, the title shows whole.
  tile.resize(240, 130);
  QCoreApplication::processEvents();
  EXPECT_EQ(title->text(), title->fullText());
}

TEST(MenuButton, LeavesRoomForItsArrowBesideItsText) {
  QWidget w;
  auto* menu = new QMenu(&w);
  menu->addAction("PDF…");
  QToolButton* button = menuButton(&w, "export", "Exporter", menu);
  QToolButton plain(&w);
  plain.setText("Exporter");
  QStyleOptionToolButton opt;
  opt.initFrom(button);
  const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button);
  EXPECT_GE(button->sizeHint().width(), plain.sizeHint().width() + arrow);
  EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(button->accessibleName(), "Exporter");
  EXPECT_EQ(button->menu(), menu);
}

TEST(RunsChart, DayLabelsStayInsideTheChart) {
  const QSizeF size(44, 16);
  // The first day's label, centred on a bar near the left edge, starts at the edge.
  EXPECT_EQ(axisLabelRect(8, 100, size, 600), QRectF(0, 100, 44, 16));
  // One in the middle stays centred; one near the right edge ends at it.
  EXPECT_EQ(axisLabelRect(300, 100, size, 600), QRectF(278, 100, 44, 16));
  EXPECT_EQ(axisLabelRect(596, 100, size, 600).right(), 600);
  // A chart narrower than the label keeps its start.
  EXPECT_EQ(axisLabelRect(10, 0, size, 30).left(), 0);
}

}  // namespace
}  // namespace veldin::test
