// The main window as composition root: its ten models, the launch task, the reactions keyed on
// the revision, the hub session and the router, the sheets, and the dashboard and search targets.
#include "app/shell/RootWindow.h"
#include "app/shell/WindowModels.h"

#include "app/dashboard/DashboardModel.h"
#include "app/dashboard/Today.h"
#include "app/hub/BugsModel.h"
#include "app/hub/RoadmapsModel.h"
#include "app/insights/SecurityModel.h"
#include "app/insights/TimelineView.h"
#include "app/hub/NewRequestForm.h"
#include "app/hub/ReportView.h"
#include "app/insights/WeeklyModel.h"
#include "app/services/OrvoServices.h"
#include "app/orvo/RunView.h"
#include "app/orvo/CostsModel.h"
#include "app/products/HealthModel.h"
#include "app/products/ProductsModel.h"
#include "app/products/ReleasesModel.h"
#include "app/services/OpenRef.h"
#include "app/shell/SearchView.h"
#include "app/services/TessaretSession.h"
#include "app/widgets/Wait.h"
#include "core/base/Async.h"
#include "core/base/Calendar.h"
#include "core/hub/Docs.h"
#include "core/insights/Weekly.h"

#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>

namespace veldin {

namespace {
constexpr std::chrono::milliseconds kDashboardDelay{2000};
constexpr std::chrono::milliseconds kLaunchFallback{250};

// Calls back once, on the first expose of the window it watches (the window paints as it is
// exposed), then goes.
class WhenExposed final : public QObject {
 public:
  WhenExposed(QWindow* window, std::function<void()> exposed)
      : QObject(window), window_(window), exposed_(std::move(exposed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && exposed_) {
      auto exposed = std::move(exposed_);
      exposed_ = nullptr;
      window_->removeEventFilter(this);
      deleteLater();
      exposed();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWindow* window_;
  std::function<void()> exposed_;
};
}  // namespace

void RootWindow::wireReactions() {
  connect(timelineList(), &TimelineList::changed, this, &RootWindow::timelineChanged);
  connect(&models_->today(), &Today::revisionChanged, this, [this] {
    Async::spawn(this, models_->security().load());
    reloadDashboard();
    // The products reload only once their screen has loaded them.
    if (models_->products().loaded()) Async::spawn(this, models_->products().load());
  });
  if (services_.hub)
    connect(services_.hub, &TessaretSession::signedInChanged, this, [this] { Async::spawn(this, bugsReaction()); });
  if (OpenRef* router = services_.router) {
    connect(router, &OpenRef::selectedChanged, this, [this] { Async::spawn(this, takeSelected()); });
    connect(router, &OpenRef::reportChanged, this, [this] { takeReport(); });
    connect(router, &OpenRef::docsChanged, this, [this] { Async::spawn(this, takeDocs()); });
    connect(router, &OpenRef::runChanged, this, &RootWindow::showSheets);
    connect(router, &OpenRef::requestChanged, this, &RootWindow::showSheets);
  }
  connect(this, &RootWindow::searchingChanged, this, [this] {
    Async::spawn(this, searchReaction());
    showSheets();
  });
  connect(this, &RootWindow::reportChanged, this, &RootWindow::showSheets);
  // Badges follow their models.
  connect(&models_->today(), &Today::itemsChanged, this, &RootWindow::refreshSidebar);
  connect(&models_->bugs(), &BugsModel::changed, this, &RootWindow::refreshSidebar);
  connect(&models_->security(), &SecurityModel::alertsChanged, this, &RootWindow::refreshSidebar);
  connect(&models_->weekly(), &WeeklyModel::lastSeenChanged, this, &RootWindow::refreshSidebar);
}

void RootWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (launched_ || launchArmed_) return;
  launchArmed_ = true;
  // The loads start once the window has painted: their requests, sockets and keychain reads do
  // nothing for the first picture. A window that is not put on screen starts them on the next
  // turn, one the desktop never exposes (started minimised) a moment later.
  QWindow* window = windowHandle();
  if (!window || testAttribute(Qt::WA_DontShowOnScreen)) {
    QTimer::singleShot(0, this, [this] { launch(); });
    return;
  }
  window->installEventFilter(new WhenExposed(window, [this] { QTimer::singleShot(0, this, [this] { launch(); }); }));
  QTimer::singleShot(kLaunchFallback, this, [this] { launch(); });
}

void RootWindow::launch() {
  if (launched_) return;
  // Hidden again before it started: the next show arms it anew.
  if (!isVisible()) {
    launchArmed_ = false;
    return;
  }
  launched_ = true;
  Async::spawn(this, launchTask());
  runReactions();
}

void RootWindow::closeEvent(QCloseEvent* event) {
  models_->today().cancel();
  if (dashboardWake_) dashboardWake_->wake();
  ++dashboardGeneration_;
  QMainWindow::closeEvent(event);
}

QCoro::Task<void> RootWindow::launchTask() {
  // The time keeper and the debug receiver first; both start once per process.
  if (services_.startLocal) services_.startLocal();
  co_await models_->today().run();
}

void RootWindow::runReactions() {
  // Each reaction runs once with the values of this moment, then on each change.
  Async::spawn(this, searchReaction());
  Async::spawn(this, bugsReaction());
  Async::spawn(this, models_->security().load());
  reloadDashboard();
  Async::spawn(this, takeSelected());
  takeReport();
  Async::spawn(this, takeDocs());
}

void RootWindow::reloadDashboard() {
  // A newer revision ends the waiting reload's 2 s wait and outdates it; a load that has begun
  // runs to its end (the model coalesces loads asked for meanwhile).
  if (dashboardWake_) dashboardWake_->wake();
  dashboardWake_ = std::make_shared<Wake>();
  Async::spawn(this, dashboardReaction(++dashboardGeneration_, dashboardWake_));
}

QCoro::Task<void> RootWindow::dashboardReaction(quint64 generation, std::shared_ptr<Wake> wake) {
  QPointer<RootWindow> self(this);
  if (models_->dashboard().input()) {
    const Sleeper sleep = services_.sleep;
    co_await sleep(kDashboardDelay, wake);
    if (!self || generation != dashboardGeneration_) co_return;
  }
  co_await models_->dashboard().load();
}

QCoro::Task<void> RootWindow::bugsReaction() { co_await models_->bugs().load(); }

QCoro::Task<void> RootWindow::openProject(QString id) {
  QPointer<RootWindow> self(this);
  if (!models_->products().loaded()) co_await models_->products().load();
  if (!self) co_return;
  for (const Project& project : models_->products().projects())
    if (project.id == id) {
      models_->products().setPath({project});
      co_return;
    }
}

QCoro::Task<void> RootWindow::takeSelected() {
  OpenRef* router = services_.router;
  if (!router || !router->selected()) co_return;
  // Taking the value empties the field; that change must not cancel this taker.
  const qim::QimRef ref = *router->selected();
  router->setSelected(std::nullopt);
  if (ref.kind() == qim::QimRef::Kind::release) {
    setScreen(Screen::timeline);
    co_return;
  }
  setScreen(Screen::products);
  co_await openProject(ref.id());
}

void RootWindow::takeReport() {
  OpenRef* router = services_.router;
  if (!router || !router->report()) return;
  const ReportRef ref = *router->report();
  router->setReport(std::nullopt);
  // A loaded bug opens with what the list knows; any other report loads its detail alone.
  Report report = Report::placeholder(ref);
  if (ref.source == ReportRef::Source::tracker)
    for (const Bug& b : models_->bugs().queue().applied(models_->bugs().bugs()))
      if (b.id == ref.id) report = Report(b);
  setReport(report);
}

QCoro::Task<void> RootWindow::takeDocs() {
  OpenRef* router = services_.router;
  if (!router || !router->docs()) co_return;
  const QString slug = *router->docs();
  router->setDocs(std::nullopt);
  QPointer<RootWindow> self(this);
  setScreen(Screen::products);
  if (!models_->products().loaded()) co_await models_->products().load();
  if (!self) co_return;
  const auto project = DocsLink::project(slug, models_->products().projects());
  if (!project) {
    if (services_.beep) services_.beep();
    co_return;
  }
  models_->products().setDocs(project->id);
  models_->products().setPath({*project});
}

const std::optional<QList<TimelineRelease>>& RootWindow::timeline() const {
  static const std::optional<QList<TimelineRelease>> none;
  return timeline_ ? timeline_->releases() : none;
}

QCoro::Task<void> RootWindow::searchReaction() {
  if (!searching_ || timeline()) co_return;
  const quint64 generation = ++searchGeneration_;
  QPointer<RootWindow> self(this);
  const auto fetch = services_.timeline;
  QList<TimelineRelease> releases = co_await fetch();
  if (!self || generation != searchGeneration_ || timeline()) co_return;
  // The same list the release timeline screen fills.
  timelineList()->setReleases(std::move(releases));
}

void RootWindow::setReport(std::optional<Report> report) {
  const bool was = report_.has_value();
  report_ = std::move(report);
  if (was || report_) emit reportChanged();
}

void RootWindow::open(const Blocker::Target& target) {
  if (const auto* project = std::get_if<Blocker::Project>(&target)) {
    setScreen(Screen::products);
    Async::spawn(this, openProject(project->id));
  } else if (const auto* report = std::get_if<Report>(&target)) {
    setReport(*report);
  } else if (std::holds_alternative<Blocker::Today>(target)) {
    setScreen(Screen::today);
  } else if (std::holds_alternative<Blocker::Automations>(target)) {
    setScreen(Screen::automations);
  } else if (std::holds_alternative<Blocker::Sandbox>(target)) {
    setScreen(Screen::products);
  } else if (std::holds_alternative<Blocker::Bugs>(target)) {
    setScreen(Screen::bugs);
  } else if (std::holds_alternative<Blocker::Costs>(target)) {
    setScreen(Screen::costs);
  }
}

void RootWindow::open(const SearchHit& hit) {
  switch (hit.kind) {
    case SearchHit::Kind::project:
      open(Blocker::Target{Blocker::Project{hit.id}});
      return;
    case SearchHit::Kind::bug: {
      for (const Bug& bug : models_->bugs().bugs())
        if (bug.id == hit.id) return setReport(Report(bug));
      if (models_->dashboard().input() && models_->dashboard().input()->bugs)
        for (const Bug& bug : *models_->dashboard().input()->bugs)
          if (bug.id == hit.id) return setReport(Report(bug));
      return;
    }
    case SearchHit::Kind::run:
      if (services_.router) services_.router->setRun(RunLink{hit.id});
      return;
    case SearchHit::Kind::automation:
      setScreen(Screen::automations);
      return;
    case SearchHit::Kind::release:
      setScreen(Screen::timeline);
      return;
    case SearchHit::Kind::card:
      setScreen(Screen::roadmaps);
      return;
  }
}

QList<SearchHit> RootWindow::searchIndex() const {
  static const DashboardInput none;
  const DashboardInput& input = models_->dashboard().input() ? *models_->dashboard().input() : none;
  QList<Project> projects = models_->products().projects();
  projects += input.projects;
  QList<Bug> bugs = models_->bugs().bugs();
  if (input.bugs) bugs += *input.bugs;
  QList<RoadmapCard> cards;
  for (const QString& product : models_->roadmaps().products()) cards += models_->roadmaps().byProduct().value(product);
  cards += input.cards;
  return Search::index(projects, bugs, input.runs, input.tasks, timeline().value_or(QList<TimelineRelease>{}), cards);
}

int RootWindow::badge(Screen screen) const {
  switch (screen) {
    case Screen::weekly:
      return WeeklyReport::isDue(services_.clock(), models_->weekly().lastSeen(), Calendar::current()) ? 1 : 0;
    case Screen::today:
      return int(models_->today().items().size());
    case Screen::bugs:
      return models_->bugs().open();
    case Screen::security:
      return models_->security().urgent();
    case Screen::debug:
      return services_.debugErrors ? services_.debugErrors() : 0;
    default:
      return 0;
  }
}

namespace {

// The run a run sheet was opened for. A relaunch inside the sheet follows the new run while the
// router keeps the first, so the sheet is compared with the router by this, not by what it shows.
constexpr auto kRunLink = "runLink";

QDialog* sheet(QWidget* parent, const QString& name, const QString& title, QWidget* content) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(name);
  dialog->setWindowTitle(title);
  dialog->setWindowModality(Qt::WindowModal);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return dialog;
}

// Hides a sheet whose value is gone and forgets it; it is deleted once its events are done. Its
// value is already cleared (or replaced): the close must not clear it a second time.
void closeSheet(QDialog*& sheet) {
  QDialog* gone = std::exchange(sheet, nullptr);
  QObject::disconnect(gone, &QDialog::finished, nullptr, nullptr);
  gone->hide();
  gone->deleteLater();
}

// A request sheet has just closed on a launch: the run's sheet shows a moment later.
QCoro::Task<void> showRunSoon(QPointer<OpenRef> router,
                              std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep, QString runID) {
  try {
    const std::chrono::milliseconds wait(400);
    co_await sleep(wait);
  } catch (...) {
    // A cut-short wait still shows the run.
  }
  if (router) router->setRun(RunLink{runID});
}

}  // namespace

void RootWindow::showSheets() {
  // Global search.
  if (searching_ && !searchSheet_) {
    auto* view = new SearchView(searchIndex(), [this](const SearchHit& hit) { open(hit); },
                                [this] { setSearching(false); });
    searchSheet_ = sheet(this, QStringLiteral("sheet.search"), QStringLiteral("Recherche globale"), view);
    connect(this, &RootWindow::timelineChanged, view, [this, view] { view->setIndex(searchIndex()); });
    connect(searchSheet_, &QDialog::finished, this, [this] { setSearching(false); });
    searchSheet_->show();
  } else if (!searching_ && searchSheet_) {
    closeSheet(searchSheet_);
  }
  // Report.
  if (report_ && !reportSheet_) {
    reportSheet_ = ReportView::sheet(*report_, models_->reportServices(), this);
    connect(reportSheet_, &QDialog::finished, this, [this] {
      setReport(std::nullopt);
      // The dashboard first, then the bugs, whatever the sheet did.
      Async::spawn(this, [](QPointer<RootWindow> self) -> QCoro::Task<void> {
        if (!self) co_return;
        co_await self->dashboard().load();
        if (!self) co_return;
        co_await self->bugs().load();
      }(this));
    });
    reportSheet_->show();
  } else if (!report_ && reportSheet_) {
    closeSheet(reportSheet_);
  }
  // Run.
  OpenRef* router = services_.router;
  const bool run = router && router->run();
  // A run sheet whose value is gone goes; so does one when another run is asked for (a link
  // from outside while it shows): the new run gets a sheet of its own.
  if (runSheet_ && (!run || runSheet_->property(kRunLink).toString() != router->run()->id)) closeSheet(runSheet_);
  if (run && !runSheet_) {
    OrvoServices orvo;
    orvo.client = services_.orvo;
    orvo.clock = services_.clock;
    orvo.defaults = services_.defaults;
    orvo.openRun = [router](const QString& id) { router->setRun(RunLink{id}); };
    // The run view is the sheet itself: its "Fermer", Escape and the window's close all end it.
    runSheet_ = new RunView(router->run()->id, orvo, this);
    runSheet_->setProperty(kRunLink, router->run()->id);
    connect(runSheet_, &QDialog::finished, this, [router] { router->setRun(std::nullopt); });
    runSheet_->show();
  }
  // Request: the form for the link; once launched, the run sheet follows on the new run.
  const bool request = router && router->request();
  if (request && !requestSheet_) {
    const ReportView::Services report = models_->reportServices();
    QPointer<OpenRef> to(router);
    const auto sleep = report.orvo.sleep;
    requestSheet_ = new NewRequestForm(
        NewRequestForm::Origin::link(*router->request()),
        [to, sleep](QString, QString runID, std::optional<QString>) { return showRunSoon(to, sleep, runID); },
        ReportView::requestServices(report), this);
    connect(requestSheet_, &QDialog::finished, this, [router] { router->setRequest(std::nullopt); });
    requestSheet_->show();
  } else if (!request && requestSheet_) {
    closeSheet(requestSheet_);
  }
}

}  // namespace veldin
