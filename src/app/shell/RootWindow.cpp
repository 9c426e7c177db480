#include "app/shell/RootWindow.h"

#include "app/hub/BugsModel.h"
#include "app/hub/BugsScreen.h"
#include "app/hub/ReportView.h"
#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/DashboardView.h"
#include "app/dashboard/Today.h"
#include "app/dashboard/TodayView.h"
#include "app/orvo/AutomationsView.h"
#include "app/orvo/CostsView.h"

#include "app/products/ProductsModel.h"
#include "app/products/HealthModel.h"
#include "app/products/HealthView.h"
#include "app/products/ProductsView.h"
#include "app/products/ReleasesModel.h"
#include "app/products/ReleasesView.h"
#include "app/insights/DebugView.h"
#include "app/orvo/OrvoServices.h"
#include "app/insights/JournalView.h"
#include "app/insights/SecurityView.h"
#include "app/insights/TimelineView.h"
#include "app/insights/WeeklyModel.h"
#include "app/insights/WeeklyView.h"
#include "app/shell/Folding.h"
#include "app/shell/OpenRef.h"
#include "app/shell/TessaretSession.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Placeholder.h"

#include "app/widgets/Keys.h"

#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>

namespace veldin {

namespace {
constexpr auto kFolded = "sidebar.folded";
constexpr int kScreenRole = Qt::UserRole + 1;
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
  sidebar_ = new QTreeWidget(split);
  detail_ = new QStackedWidget(split);
  detail_->setObjectName(QStringLiteral("root.detail"));
  split->addWidget(sidebar_);
  split->addWidget(detail_);
  split->setStretchFactor(1, 1);
  split->setSizes({180, 1000});
  setCentralWidget(split);

  buildPages();
  buildSidebar();
  buildToolbar();
  watchReports();
  setScreen(Screen::dashboard);
}

RootWindow::~RootWindow() = default;

void RootWindow::buildPages() {
  for (Screen s : Screens::all()) {
    QWidget* page = nullptr;
    if (s == Screen::dashboard) {
      page = dashboardPage();
    } else if (s == Screen::today) {
      page = todayPage();
    } else if (s == Screen::automations) {
      auto* automations = new AutomationsView(OrvoServices::from(services_), detail_);
      bindShortcut(s, Shortcuts::newAutomation, [automations] { automations->newAutomation(); });
      bindShortcut(s, Shortcuts::refreshAutomations, [automations] { automations->load(); });
      page = automations;
    } else if (s == Screen::health) {
      HealthModel::Services health;
      health.orvo = OrvoServices::from(services_);
      TessaretSession* hub = services_.hub;
      auto secrets = services_.secrets;
      // Bugs are counted only while signed in with the token in the keychain.
      health.openBugs = [hub, secrets]() -> QCoro::Task<std::optional<QList<Bug>>> {
        QPointer<TessaretSession> session(hub);
        if (!session || !session->signedIn()) co_return std::nullopt;
        const std::optional<QByteArray> token = co_await secrets->read(QStringLiteral("tessaret"));
        if (!token || token->isEmpty()) co_return std::nullopt;
        const auto answer = co_await TessaretAPI::bugs(false, std::nullopt, QString::fromUtf8(*token));
        if (!answer.isOk()) co_return std::nullopt;
        co_return *answer.value;
      };
      auto* model = new HealthModel(std::move(health), this);
      auto* view = new HealthView(model, services_.clock, Calendar::current(), detail_);
      page = view;
    } else if (s == Screen::releases) {
      ReleasesModel::Services release;
      release.orvo = OrvoServices::from(services_);
      release.secrets = services_.secrets;
      auto* model = new ReleasesModel(std::move(release), this);
      auto* view = new ReleasesView(model, services_.defaults, detail_);
      bindShortcut(s, Shortcuts::refreshReleases, [view] { view->refresh(); });
      page = view;
    } else if (s == Screen::products) {
      products_ = new ProductsModel(OrvoServices::from(services_), Calendar::current(), this);
      auto* view = new ProductsView(products_, detail_);
      bindShortcut(s, Shortcuts::refreshProducts, [view] { view->refresh(); });
      page = view;
    } else if (s == Screen::costs) {
      // The costs model lives as long as the window, so its data and selection survive
      // switching screens.
      auto* model = new CostsModel(OrvoServices::from(services_), Calendar::current(), this);
      auto* costs = new CostsView(model, detail_);
      bindShortcut(s, Shortcuts::refreshCosts, [costs] { costs->refresh(); });
      page = costs;
    } else if (s == Screen::bugs) {
      // The bugs model lives as long as the window: its badge counts open bugs on every screen.
      bugs_ = new BugsModel(bugsServices(), this);
      connect(bugs_, &BugsModel::changed, this, &RootWindow::refreshSidebar);
      auto* screen = new BugsScreen(bugs_, reportServices(), services_.defaults, detail_);
      QPointer<BugsModel> model(bugs_);
      bindShortcut(s, Shortcuts::refreshBugs, [model] {
        if (model) model->load();
      });
      page = screen;
    } else if (s == Screen::debug) {
      page = new DebugView(&DebugModel::shared(), {NewBugForm::Services{services_.hub, services_.secrets, {}}, {}}, detail_);
    } else if (s == Screen::journal) {
      auto* journal = new JournalView(Journal::path, detail_);
      bindShortcut(s, Shortcuts::refreshJournal, [journal] { journal->load(); });
      page = journal;
    } else if (s == Screen::timeline) {
      // The list outlives the screen: global search reads it.
      auto session = services_.session;
      TimelineView::Services services;
      services.fetch = [session] { return TimelineView::fetch(session); };
      services.clock = services_.clock;
      auto* timeline = new TimelineView(timelineList(), std::move(services), detail_);
      bindShortcut(s, Shortcuts::refreshTimeline, [timeline] { QCoro::connect(timeline->reload(), timeline, [] {}); });
      page = timeline;
    } else if (s == Screen::security) {
      const OrvoServices orvo = OrvoServices::from(services_);
      auto* model = new SecurityModel(SecurityModel::Services{{}, orvo.client, orvo.sleep}, this);
      page = new SecurityView(model, {services_.clock, {}}, detail_);
    } else if (s == Screen::weekly) {
      const OrvoServices orvo = OrvoServices::from(services_);
      WeeklyModel::Services services;
      services.defaults = services_.defaults;
      services.client = orvo.client;
      services.clock = services_.clock;
      services.session = services_.hub;
      services.secrets = services_.secrets;
      auto* model = new WeeklyModel(std::move(services), this);
      page = new WeeklyView(model, detail_);
    } else {
      page = new Placeholder(rawValue(s), icon(s), detail_);
    }
    page->setObjectName(key(s));
    pages_.insert(s, page);
    detail_->addWidget(page);
  }
}

void RootWindow::buildSidebar() {
  sidebar_->setObjectName(QStringLiteral("sidebar"));
  sidebar_->setAccessibleName(QStringLiteral("Barre latérale"));
  sidebar_->setColumnCount(2);
  sidebar_->header()->hide();
  sidebar_->header()->setStretchLastSection(false);
  sidebar_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  sidebar_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  sidebar_->setRootIsDecorated(true);
  sidebar_->setMinimumWidth(160);
  sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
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
      row->setIcon(0, Icons::icon(icon(s)));
      row->setData(0, kScreenRole, int(s));
      row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
      rows_.insert(s, row);
    }
  }
  syncing_ = true;
  for (SidebarGroup g : SidebarGroups::all()) headers_[g]->setExpanded(isOpen(g));
  syncing_ = false;
  refreshSidebar();

  connect(sidebar_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    if (syncing_) return;
    for (SidebarGroup g : SidebarGroups::all())
      if (headers_[g] == item) setOpen(g, true);
  });
  connect(sidebar_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
    if (syncing_) return;
    for (SidebarGroup g : SidebarGroups::all())
      if (headers_[g] == item) setOpen(g, false);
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

int RootWindow::badge(Screen screen) const {
  if (screen == Screen::bugs && bugs_) return bugs_->open();
  // What waits in « Approbations ».
  if (screen == Screen::today)
    if (const auto* today = findChild<Today*>()) return int(today->items().size());
  return 0;
}

BugsModel::Services RootWindow::bugsServices() const {
  BugsModel::Services s;
  s.session = services_.hub;
  s.secrets = services_.secrets;
  if (services_.session) s.send = services_.session->sender();
  s.defaults = services_.defaults;
  return s;
}

ReportView::Services RootWindow::reportServices() const {
  ReportView::Services s;
  s.session = services_.hub;
  s.secrets = services_.secrets;
  if (services_.session) s.send = services_.session->sender();
  s.orvo = OrvoServices::from(services_);
  return s;
}

void RootWindow::watchReports() {
  OpenRef* router = services_.router ? services_.router : &OpenRef::shared();
  connect(router, &OpenRef::reportChanged, this, [this, router] {
    const std::optional<ReportRef> ref = router->report();
    if (!ref) return;
    router->setReport(std::nullopt);
    // A loaded bug opens with what the list knows; any other report loads its detail alone.
    Report report = Report::placeholder(*ref);
    if (bugs_ && ref->source == ReportRef::Source::tracker)
      for (const Bug& b : bugs_->queue().applied(bugs_->bugs()))
        if (b.id == ref->id) report = Report(b);
    QDialog* sheet = ReportView::sheet(report, reportServices(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<BugsModel> model(bugs_);
    connect(sheet, &QDialog::finished, this, [model] {
      if (model) model->load();
    });
    sheet->open();
  });
}

QWidget* RootWindow::dashboardPage() {
  const OrvoServices orvo = OrvoServices::from(services_);
  DashboardModel::Services d;
  d.client = orvo.client;
  d.clock = services_.clock;
  d.defaults = services_.defaults;
  if (TessaretSession* hub = services_.hub) {
    d.signedIn = [hub] { return hub->signedIn(); };
    d.signOut = [hub](const QString& reason) { hub->signOut(reason); };
  } else {
    d.signedIn = [] { return false; };
    d.signOut = [](const QString&) {};
  }
  auto secrets = services_.secrets;
  d.token = [secrets]() -> QCoro::Task<std::optional<QString>> {
    const auto bytes = co_await secrets->read(QString::fromLatin1(TessaretSession::account));
    if (!bytes) co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
  };
  // The model lives as long as the window: its input, filter and notes survive screen changes.
  auto* model = new DashboardModel(std::move(d), this);
  DashboardView::Services v;
  v.open = [this](const Blocker::Target& target) { openTarget(target); };
  v.ownShortcut = false;
  auto* view = new DashboardView(*model, std::move(v), detail_);
  bindShortcut(Screen::dashboard, Shortcuts::refreshDashboard, [view] { view->refresh(); });
  return view;
}

QWidget* RootWindow::todayPage() {
  const OrvoServices orvo = OrvoServices::from(services_);
  auto* today = new Today(Today::Services{orvo.client, Waits::timer(), services_.clock}, this);
  connect(today, &Today::itemsChanged, this, &RootWindow::refreshSidebar);
  TodayView::Services v;
  OpenRef* router = services_.router;
  v.openRun = [router](const QString& id) {
    if (router) router->setRun(RunLink{id});
  };
  v.clock = services_.clock;
  return new TodayView(*today, std::move(v), detail_);
}

void RootWindow::openTarget(const Blocker::Target& target) {
  if (std::holds_alternative<Blocker::Today>(target))
    setScreen(Screen::today);
  else if (std::holds_alternative<Blocker::Automations>(target))
    setScreen(Screen::automations);
  else if (std::holds_alternative<Blocker::Bugs>(target))
    setScreen(Screen::bugs);
  else if (std::holds_alternative<Blocker::Costs>(target))
    setScreen(Screen::costs);
  else if (const auto* report = std::get_if<Report>(&target)) {
    if (services_.router) services_.router->setReport(report->ref);
  } else {
    setScreen(Screen::products);  // a project or the sandbox
  }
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
  detail_->setCurrentWidget(pages_.value(shown()));
  syncing_ = true;
  sidebar_->setCurrentItem(rows_.value(shown()));
  syncing_ = false;
  if (changed) emit screenChanged();
}

QWidget* RootWindow::page(Screen screen) const { return pages_.value(screen); }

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
  auto* action = new QAction(Icons::icon(QStringLiteral("magnifyingglass")), search.title, this);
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
  pageActions_[keys][screen] = std::move(action);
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
