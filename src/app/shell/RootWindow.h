#pragma once
// The main window: the sidebar of the fifteen screens in five foldable groups, with their badges
// and the folded groups' totals, and the detail area that shows the selected screen.
#include "app/services/OrvoServices.h"
#include "app/services/ShellServices.h"
#include "app/shell/Screen.h"
#include "core/dashboard/Dashboard.h"
#include "core/insights/Search.h"
#include "core/insights/Timeline.h"
#include "core/local/Shortcuts.h"
#include "core/reports/Report.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>

#include <functional>
#include <optional>

class QShortcut;
class QDialog;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace veldin {

class BugsModel;
class CostsModel;
class DashboardModel;
class HealthModel;
class ProductsModel;
class ReleasesModel;
class RoadmapsModel;
class SecurityModel;
class Today;
class Wake;
class WeeklyModel;
class WindowModels;
class TimelineList;

class RootWindow final : public QMainWindow {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(RootWindow)
 public:
  explicit RootWindow(ShellServices services, QWidget* parent = nullptr);
  ~RootWindow() override;

  // The sidebar selection; empty shows the dashboard.
  std::optional<Screen> screen() const { return screen_; }
  void setScreen(std::optional<Screen> screen);
  // The screen the detail area shows.
  Screen shown() const { return screen_.value_or(Screen::dashboard); }
  // A screen's view, built on first use: the window builds the one it opens on, the others
  // when first shown or routed to.
  QWidget* page(Screen screen);
  bool built(Screen screen) const { return pages_.contains(screen); }

  // Whether a group is unfolded; stored under "sidebar.folded".
  bool isOpen(SidebarGroup group) const;
  void setOpen(SidebarGroup group, bool open);

  // The count shown on a screen's row, and a group's total when folded.
  int badge(Screen screen) const;
  int total(SidebarGroup group) const;

  const ShellServices& services() const { return services_; }

  // The release timeline's list, none until its first fetch; global search reads it.
  TimelineList* timelineList();

  // Binds a shortcut of the table to one screen: the action runs only while that screen is
  // shown. Several screens may share one key (the ten "Actualiser" share Ctrl+R): one window
  // shortcut per key hands the press to the screen on display, so no two actions of one key are
  // ever active together (Qt would then fire neither).
  void bindShortcut(Screen screen, const Shortcut& shortcut, std::function<void()> action);

  // The global search palette is open.
  bool searching() const { return searching_; }
  void setSearching(bool value);

  // The ten screen models, made with the window and kept for its life (see WindowModels).
  DashboardModel& dashboard() const;
  Today& today() const;
  ProductsModel& products() const;
  ReleasesModel& releases() const;
  RoadmapsModel& roadmaps() const;
  BugsModel& bugs() const;
  WeeklyModel& weekly() const;
  HealthModel& health() const;
  CostsModel& costs() const;
  SecurityModel& security() const;

  // The report of the report sheet; the release timeline once fetched.
  const std::optional<Report>& report() const { return report_; }
  void setReport(std::optional<Report> report);
  const std::optional<QList<TimelineRelease>>& timeline() const;

  // Goes where a dashboard line points, or shows a search hit.
  void open(const Blocker::Target& target);
  void open(const SearchHit& hit);
  // The global search index built from the models loaded so far.
  QList<SearchHit> searchIndex() const;
  // The Orvo screens' services, on the window's Orvo client (the settings window's too).
  OrvoServices orvoServices() const;

 signals:
  void screenChanged();
  void searchingChanged();
  void reportChanged();
  void timelineChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  // Reads the badges again and redraws the sidebar rows and headers.
  void refreshSidebar();

 private:
  void buildSidebar();
  void buildToolbar();
  void wireReactions();
  void runReactions();
  // The launch task and the first run of the reactions, once.
  void launch();
  QCoro::Task<void> launchTask();
  void reloadDashboard();
  QCoro::Task<void> dashboardReaction(quint64 generation, std::shared_ptr<Wake> wake);
  QCoro::Task<void> bugsReaction();
  QCoro::Task<void> takeSelected();
  QCoro::Task<void> takeDocs();
  void takeReport();
  QCoro::Task<void> searchReaction();
  QCoro::Task<void> openProject(QString id);
  void showSheets();
  QWidget* buildPage(Screen screen);
  QWidget* dashboardPage();
  QWidget* todayPage();
  QString folded() const;

  ShellServices services_;
  TimelineList* timeline_ = nullptr;
  std::optional<Screen> screen_ = Screen::dashboard;
  QTreeWidget* sidebar_ = nullptr;
  QStackedWidget* detail_ = nullptr;
  QHash<Screen, QWidget*> pages_;
  QHash<Screen, QTreeWidgetItem*> rows_;
  QHash<SidebarGroup, QTreeWidgetItem*> headers_;
  bool syncing_ = false;
  bool searching_ = false;
  bool launched_ = false;
  bool launchArmed_ = false;
  bool building_ = false;
  std::unique_ptr<WindowModels> models_;
  std::optional<Report> report_;
  // The dashboard reload keyed on the revision: a newer revision outdates the waiting one.
  quint64 dashboardGeneration_ = 0;
  std::shared_ptr<Wake> dashboardWake_;
  quint64 searchGeneration_ = 0;
  QDialog* searchSheet_ = nullptr;
  QDialog* reportSheet_ = nullptr;
  QDialog* runSheet_ = nullptr;
  QDialog* requestSheet_ = nullptr;
  QToolButton* searchButton_ = nullptr;
  QHash<QKeySequence, QShortcut*> keyShortcuts_;
  QHash<QKeySequence, QHash<Screen, std::function<void()>>> pageActions_;
};

}  // namespace veldin
