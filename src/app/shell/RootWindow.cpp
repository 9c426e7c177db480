#include "app/shell/RootWindow.h"
#include "app/shell/WindowModels.h"

#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/DashboardView.h"
#include "app/dashboard/Today.h"
#include "app/dashboard/TodayView.h"
#include "app/hub/BugsModel.h"
#include "app/hub/BugsScreen.h"
#include "app/hub/DocsScreen.h"
#include "app/hub/ReportView.h"
#include "app/hub/RoadmapsModel.h"
#include "app/hub/RoadmapsView.h"
#include "app/insights/DebugView.h"
#include "app/insights/JournalView.h"
#include "app/insights/SecurityModel.h"
#include "app/insights/SecurityView.h"
#include "app/insights/TimelineView.h"
#include "app/insights/WeeklyModel.h"
#include "app/insights/WeeklyView.h"
#include "app/orvo/AutomationsView.h"
#include "app/orvo/CostsModel.h"
#include "app/orvo/CostsView.h"
#include "app/services/OrvoServices.h"
#include "app/products/HealthModel.h"
#include "app/products/HealthView.h"
#include "app/products/ProductsModel.h"
#include "app/products/ProductsView.h"
#include "app/products/ReleasesModel.h"
#include "app/products/ReleasesView.h"
#include "app/shell/Folding.h"
#include "app/services/OpenRef.h"
#include "app/services/TessaretSession.h"
#include "app/services/TimeKeeper.h"
#include "app/widgets/Clickable.h"
#include "app/widgets/Focus.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Placeholder.h"
#include "kit/AppSidebar.h"
#include "kit/Appearance.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace veldin {

namespace {
constexpr auto kFolded = "sidebar.folded";

// The kit draws a row's icon and title; the second column holds the row's badge (or a folded
// group's total), drawn as a plain count beside the selection plate.
class SidebarRowDelegate final : public qim::AppSidebarRowDelegate {
 public:
  using qim::AppSidebarRowDelegate::AppSidebarRowDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 1) {
      qim::AppSidebarRowDelegate::paint(painter, option, index);
      // The kit draws no focus: the row the keyboard is on gets the frame (a group header too).
      if (Focus::shows(option)) Focus::paintRing(*painter, QRectF(option.rect), option.widget);
      return;
    }
    const QString count = index.data(Qt::DisplayRole).toString();
    if (count.isEmpty()) return;
    painter->save();
    QFont font = option.font;
    font.setWeight(qim::semiboldWeight(font));
    painter->setFont(font);
    painter->setPen(appearance().secondary);
    painter->drawText(QRectF(option.rect).adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, count);
    painter->restore();
  }
};
constexpr int kScreenRole = Qt::UserRole + 1;


// The width at which every row of the sidebar shows its title whole, selected (semibold) or
// not, folded groups included: the indentation of its depth, the row's own width, the badge
// column, the frame and room for a vertical scroll bar (a short window scrolls the list).
int sidebarWidth(QTreeWidget* tree) {
  QStyleOptionViewItem option;
  option.initFrom(tree);
  option.font = tree->font();
  option.decorationSize = QSize(16, 16);
  option.features |= QStyleOptionViewItem::HasDecoration;
  int widest = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    int depth = tree->rootIsDecorated() ? 1 : 0;
    for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
    const QModelIndex index = tree->indexFromItem(*it, 0);
    widest = std::max(widest, depth * tree->indentation() + tree->itemDelegate()->sizeHint(option, index).width());
  }
  return widest + tree->header()->sectionSize(1) + 2 * tree->frameWidth() +
         tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
}

// Only the page shown counts in the stack's size: the others are ignored.
void sizeByShown(QStackedWidget* stack, int shown) {
  for (int i = 0; i < stack->count(); ++i) {
    const QSizePolicy::Policy policy = i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    stack->widget(i)->setSizePolicy(policy, policy);
  }
}
// A note's detail opens the notes app and the web through the window's opener.
DocDetail::Services docDetail(const ShellServices& shell) {
  DocDetail::Services s;
  s.openApp = shell.open;
  s.openLink = shell.open;
  return s;
}

}  // namespace

RootWindow::RootWindow(ShellServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("root"));
  setWindowTitle(QStringLiteral("Veldin"));
  setMinimumSize(760, 460);
  resize(1180, 760);

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->setObjectName(QStringLiteral("root.split"));
  split->setChildrenCollapsible(false);
  sidebar_ = new QTreeWidget();
  // The kit's chrome: the app's header and footer around the list, its rows in the accent.
  auto* chrome = new qim::AppSidebar(qim::AppIdentity::veldin(), sidebar_, qim::Appearance::light(), split);
  chrome->setObjectName(QStringLiteral("root.sidebar"));
  sidebar_->setItemDelegate(new SidebarRowDelegate(qim::AppIdentity::veldin(), qim::Appearance::light(), sidebar_));
  detail_ = new QStackedWidget;
  detail_->setObjectName(QStringLiteral("root.detail"));
  // A screen wider than the room left beside the sidebar scrolls rather than squeezing the
  // sidebar's titles.
  auto* detailScroll = new QScrollArea(split);
  detailScroll->setObjectName(QStringLiteral("root.detailScroll"));
  detailScroll->setFrameShape(QFrame::NoFrame);
  detailScroll->setWidgetResizable(true);
  detailScroll->setWidget(detail_);
  // It only scrolls: no Tab stop of its own, where the keyboard would sit unseen between the
  // sidebar and the screen.
  detailScroll->setFocusPolicy(Qt::NoFocus);
  // Only the screen shown says how narrow the detail may get (a stack otherwise takes the widest
  // of all its pages, and every screen would scroll for the widest one).
  connect(detail_, &QStackedWidget::currentChanged, this, [this](int shown) { sizeByShown(detail_, shown); });
  split->addWidget(chrome);
  split->addWidget(detailScroll);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);

  models_ = std::make_unique<WindowModels>(services_);
  // Only the screen the window opens on is built before the first paint; the others when
  // first shown.
  buildSidebar();
  const int sidebar = sidebarWidth(sidebar_);
  chrome->setMinimumWidth(sidebar);
  sizeByShown(detail_, detail_->currentIndex());
  split->setSizes({std::max(250, sidebar), 930});
  buildToolbar();
  setScreen(Screen::dashboard);
  wireReactions();
  // The look of the desktop at start: a dark desktop palette opens the window in the dark look.
  qim::applyAppearance(this, qim::Appearance::forDark(Look::of(nullptr).dark));
  qim::dressNewWindows(this);
}

RootWindow::~RootWindow() {
  models_->today().cancel();
  // The woken dashboard wait resumes at once: as an old generation, it loads nothing.
  ++dashboardGeneration_;
  if (dashboardWake_) dashboardWake_->wake();
  // The screens go before the models they show: hidden first, so that a screen that cancels its
  // loads when hidden does it with its model still there, then deleted.
  hide();
  delete takeCentralWidget();
}

QWidget* RootWindow::buildPage(Screen s) {
  QWidget* page = nullptr;
  if (s == Screen::dashboard) {
    page = dashboardPage();
  } else if (s == Screen::today) {
    page = todayPage();
  } else if (s == Screen::automations) {
    auto* automations = new AutomationsView(orvoServices(), detail_);
    bindShortcut(s, Shortcuts::newAutomation, [automations] { automations->newAutomation(); });
    bindShortcut(s, Shortcuts::refreshAutomations, [automations] { automations->load(); });
    page = automations;
  } else if (s == Screen::health) {
    page = new HealthView(&models_->health(), services_.clock, Calendar::current(), detail_);
  } else if (s == Screen::releases) {
    auto* view = new ReleasesView(&models_->releases(), services_.defaults, detail_);
    bindShortcut(s, Shortcuts::refreshReleases, [view] { view->refresh(); });
    page = view;
  } else if (s == Screen::products) {
    ProductDetailView::Services pages;
    pages.keeper = &TimeKeeper::shared();
    pages.hub = models_->reportServices();
    const DocsModel::Services docs = models_->docsServices();
    const DocDetail::Services detail = docDetail(services_);
    pages.docs = [docs, detail](const Project& project, QWidget* parent) -> QWidget* {
      return new ProductDocsView(project, docs, detail, parent);
    };
    auto* view = new ProductsView(&models_->products(), std::move(pages), detail_);
    bindShortcut(s, Shortcuts::refreshProducts, [view] { view->refresh(); });
    page = view;
  } else if (s == Screen::costs) {
    // The costs model lives as long as the window, so its data and selection survive
    // switching screens.
    auto* costs = new CostsView(&models_->costs(), detail_);
    bindShortcut(s, Shortcuts::refreshCosts, [costs] { costs->refresh(); });
    page = costs;
  } else if (s == Screen::roadmaps) {
    auto* roadmaps = new RoadmapsView(&models_->roadmaps(), {}, detail_);
    bindShortcut(s, Shortcuts::refreshRoadmaps, [roadmaps] { roadmaps->refresh(); });
    page = roadmaps;
  } else if (s == Screen::docs) {
    auto* docs = new DocsScreen(models_->docsServices(), docDetail(services_), detail_);
    bindShortcut(s, Shortcuts::refreshDocs, [docs] { docs->refresh(); });
    page = docs;
  } else if (s == Screen::bugs) {
    // The bugs model lives as long as the window: its badge counts open bugs on every screen.
    auto* screen = new BugsScreen(&models_->bugs(), models_->reportServices(), services_.defaults, detail_);
    QPointer<BugsModel> model(&models_->bugs());
    bindShortcut(s, Shortcuts::refreshBugs, [model] {
      if (model) model->load();
    });
    page = screen;
  } else if (s == Screen::debug) {
    page = new DebugView(&DebugModel::shared(), {NewBugForm::Services{models_->hubServices()}, {}}, detail_);
  } else if (s == Screen::journal) {
    auto* journal = new JournalView(Journal::path, detail_);
    bindShortcut(s, Shortcuts::refreshJournal, [journal] { journal->load(); });
    page = journal;
  } else if (s == Screen::timeline) {
    // The list outlives the screen: global search reads it.
    auto session = services_.session;
    TimelineView::Services services;
    services.fetch = [session] { return ShellServices::fetchTimeline(session); };
    services.clock = services_.clock;
    auto* timeline = new TimelineView(timelineList(), std::move(services), detail_);
    bindShortcut(s, Shortcuts::refreshTimeline, [timeline] { QCoro::connect(timeline->reload(), timeline, [] {}); });
    page = timeline;
  } else if (s == Screen::security) {
    // The window's model: its urgent alerts are the sidebar's badge.
    page = new SecurityView(&models_->security(), {services_.clock, services_.open}, detail_);
  } else if (s == Screen::weekly) {
    // The window's model: its last seen week is the sidebar's badge.
    page = new WeeklyView(&models_->weekly(), detail_);
  } else {
    page = new Placeholder(rawValue(s), icon(s), detail_);
  }
  page->setObjectName(key(s));
  pages_.insert(s, page);
  detail_->addWidget(page);
  return page;
}

void RootWindow::buildSidebar() {
  sidebar_->setObjectName(QStringLiteral("sidebar"));
  sidebar_->setAccessibleName(QStringLiteral("Barre latérale"));
  sidebar_->setColumnCount(2);
  sidebar_->header()->hide();
  sidebar_->header()->setStretchLastSection(false);
  sidebar_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  sidebar_->header()->setMinimumSectionSize(8);
  sidebar_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  sidebar_->header()->resizeSection(1, 28);
  sidebar_->setIndentation(10);
  sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sidebar_->setRootIsDecorated(true);
  sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every row, header or screen, is one plate high: the list measures one row, not each icon.
  sidebar_->setUniformRowHeights(true);
  for (SidebarGroup g : SidebarGroups::all()) {
    auto* header = new QTreeWidgetItem(sidebar_);
    header->setText(0, rawValue(g));
    header->setFlags(Qt::ItemIsEnabled);
    QFont font = header->font(0);
    font.setBold(true);
    header->setFont(0, font);
    headers_.insert(g, header);
    for (Screen s : screens(g)) {
      auto* row = new QTreeWidgetItem(header);
      row->setText(0, rawValue(s));
      row->setData(0, kScreenRole, int(s));
      row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      rows_.insert(s, row);
    }
  }
  // The rows' symbols in the sidebar's text colour, the selected row's in the accent as its
  // title, redrawn when the look changes.
  Tint::follow(sidebar_, [this](const Look&) {
    const QColor text = sidebar_->palette().color(QPalette::Text);
    const QColor accent = qim::AppIdentity::veldin().accent;
    for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it)
      it.value()->setIcon(0, Icons::tinted(icon(it.key()), text, accent));
  });
  syncing_ = true;
  for (SidebarGroup g : SidebarGroups::all()) headers_[g]->setExpanded(isOpen(g));
  syncing_ = false;
  refreshSidebar();

  // A group header folds and unfolds on a click anywhere on it, or Return or Space while it is the
  // current row, not only on its small arrow (which folds it by itself and sends no click).
  sidebar_->setExpandsOnDoubleClick(false);
  // The group whose header the item is, if it is one.
  auto groupOf = [this](const QTreeWidgetItem* item) -> std::optional<SidebarGroup> {
    for (SidebarGroup g : SidebarGroups::all())
      if (headers_[g] == item) return g;
    return std::nullopt;
  };
  auto toggle = [this, groupOf](QTreeWidgetItem* item) {
    const auto group = groupOf(item);
    if (group) setOpen(*group, !isOpen(*group));
    return group.has_value();
  };
  connect(sidebar_, &QTreeWidget::itemClicked, this, [toggle](QTreeWidgetItem* item) { toggle(item); });
  // A header taken as the current row selects nothing: the shown screen's row keeps its plate.
  connect(sidebar_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (QTreeWidgetItem* row = rows_.value(shown()); row && sidebar_->selectedItems().isEmpty()) row->setSelected(true);
  });
  Keys::onPress(sidebar_, [this, toggle](QKeyEvent* key) { return isClickKey(key) && toggle(sidebar_->currentItem()); });
  connect(sidebar_, &QTreeWidget::itemExpanded, this, [this, groupOf](QTreeWidgetItem* item) {
    if (const auto group = groupOf(item); group && !syncing_) setOpen(*group, true);
  });
  connect(sidebar_, &QTreeWidget::itemCollapsed, this, [this, groupOf](QTreeWidgetItem* item) {
    if (const auto group = groupOf(item); group && !syncing_) setOpen(*group, false);
  });
  connect(sidebar_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (syncing_ || !item || !item->data(0, kScreenRole).isValid()) return;
    setScreen(Screen(item->data(0, kScreenRole).toInt()));
  });
}

QString RootWindow::folded() const {
  return services_.defaults.string(QString::fromLatin1(kFolded)).value_or(Folding::initial());
}

bool RootWindow::isOpen(SidebarGroup group) const { return Folding::isOpen(folded(), group); }

void RootWindow::setOpen(SidebarGroup group, bool open) {
  services_.defaults.setString(QString::fromLatin1(kFolded), Folding::withOpen(folded(), group, open));
  syncing_ = true;
  headers_[group]->setExpanded(isOpen(group));
  syncing_ = false;
  refreshSidebar();
}

OrvoServices RootWindow::orvoServices() const { return models_->orvoServices(); }

DashboardModel& RootWindow::dashboard() const { return models_->dashboard(); }
Today& RootWindow::today() const { return models_->today(); }
ProductsModel& RootWindow::products() const { return models_->products(); }
ReleasesModel& RootWindow::releases() const { return models_->releases(); }
RoadmapsModel& RootWindow::roadmaps() const { return models_->roadmaps(); }
BugsModel& RootWindow::bugs() const { return models_->bugs(); }
WeeklyModel& RootWindow::weekly() const { return models_->weekly(); }
HealthModel& RootWindow::health() const { return models_->health(); }
CostsModel& RootWindow::costs() const { return models_->costs(); }
SecurityModel& RootWindow::security() const { return models_->security(); }

QWidget* RootWindow::dashboardPage() {
  // The window's own model: its input, filter and notes survive screen changes, and the
  // revision reactions reload it.
  DashboardView::Services v;
  v.open = [this](const Blocker::Target& target) { open(target); };
  v.ownShortcut = false;
  auto* view = new DashboardView(dashboard(), std::move(v), detail_);
  bindShortcut(Screen::dashboard, Shortcuts::refreshDashboard, [view] { view->refresh(); });
  return view;
}

QWidget* RootWindow::todayPage() {
  TodayView::Services v;
  OpenRef* router = services_.router;
  v.openRun = [router](const QString& id) {
    if (router) router->setRun(RunLink{id});
  };
  v.clock = services_.clock;
  v.openLink = services_.open;
  return new TodayView(today(), std::move(v), detail_);
}

int RootWindow::total(SidebarGroup group) const {
  int sum = 0;
  for (Screen s : screens(group)) sum += badge(s);
  return sum;
}

void RootWindow::refreshSidebar() {
  for (Screen s : Screens::all()) {
    const int n = badge(s);
    rows_[s]->setText(1, n > 0 ? QString::number(n) : QString());
  }
  for (SidebarGroup g : SidebarGroups::all()) {
    const int n = total(g);
    headers_[g]->setText(1, !isOpen(g) && n > 0 ? QString::number(n) : QString());
  }
}

void RootWindow::setScreen(std::optional<Screen> screen) {
  const bool changed = screen != screen_;
  screen_ = screen;
  detail_->setCurrentWidget(page(shown()));
  syncing_ = true;
  sidebar_->setCurrentItem(rows_.value(shown()));
  syncing_ = false;
  if (changed) emit screenChanged();
}

QWidget* RootWindow::page(Screen screen) {
  if (QWidget* built = pages_.value(screen)) return built;
  // A screen built late keeps what was bound to its keys before it existed.
  const bool was = building_;
  building_ = true;
  QWidget* made = buildPage(screen);
  building_ = was;
  return made;
}

TimelineList* RootWindow::timelineList() {
  if (!timeline_) timeline_ = new TimelineList(this);
  return timeline_;
}

void RootWindow::buildToolbar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("root.toolbar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  addToolBar(Qt::TopToolBarArea, bar);
  auto* spacer = new QWidget(bar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  const Shortcut& search = Shortcuts::search;
  auto* action = new QAction(search.title, this);
  Tint::follow(bar, [action = QPointer<QAction>(action), bar](const Look&) {
    if (action) action->setIcon(Icons::tinted(QStringLiteral("magnifyingglass"), bar->palette().color(QPalette::ButtonText)));
  });
  action->setObjectName(QStringLiteral("root.search"));
  action->setShortcut(Keys::sequence(search));
  action->setShortcutContext(Qt::WindowShortcut);
  action->setToolTip(search.title + QStringLiteral(" (") + Keys::label(search) + QLatin1Char(')'));
  connect(action, &QAction::triggered, this, [this] { setSearching(true); });
  bar->addAction(action);
  searchButton_ = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  if (searchButton_) {
    searchButton_->setObjectName(QStringLiteral("root.searchButton"));
    searchButton_->setAccessibleName(search.title);
  }
}

void RootWindow::setSearching(bool value) {
  if (searching_ == value) return;
  searching_ = value;
  emit searchingChanged();
}

void RootWindow::bindShortcut(Screen screen, const Shortcut& shortcut, std::function<void()> action) {
  const QKeySequence keys = Keys::sequence(shortcut);
  if (!building_ || !pageActions_[keys].contains(screen)) pageActions_[keys][screen] = std::move(action);
  if (keyShortcuts_.contains(keys)) return;
  auto* press = new QShortcut(keys, this);
  press->setContext(Qt::WindowShortcut);
  connect(press, &QShortcut::activated, this, [this, keys] {
    const auto& actions = pageActions_[keys];
    if (auto it = actions.constFind(shown()); it != actions.constEnd() && *it) (*it)();
  });
  keyShortcuts_.insert(keys, press);
}

}  // namespace veldin
