#pragma once
// The main window: the sidebar of the fifteen screens in five foldable groups, with their badges
// and the folded groups' totals, and the detail area that shows the selected screen.
#include "app/hub/BugsModel.h"
#include "app/hub/ReportView.h"
#include "app/shell/Screen.h"
#include "app/shell/ShellServices.h"
#include "core/dashboard/Dashboard.h"
#include "core/local/Shortcuts.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>

#include <functional>
#include <optional>

class QShortcut;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace veldin {

class ProductsModel;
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
  QWidget* page(Screen screen) const;

  // Whether a group is unfolded; stored under "sidebar.folded".
  bool isOpen(SidebarGroup group) const;
  void setOpen(SidebarGroup group, bool open);

  // The count shown on a screen's row, and a group's total when folded.
  int badge(Screen screen) const;
  int total(SidebarGroup group) const;

  const ShellServices& services() const { return services_; }
  // The long-lived model of the products screen.
  ProductsModel* products() const { return products_; }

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

 signals:
  void screenChanged();
  void searchingChanged();

 public slots:
  // Reads the badges again and redraws the sidebar rows and headers.
  void refreshSidebar();

 private:
  void buildSidebar();
  void buildToolbar();
  void buildPages();
  QWidget* dashboardPage();
  QWidget* todayPage();
  // Goes where a dashboard line points.
  void openTarget(const Blocker::Target& target);
  QString folded() const;
  // The hub screens' services, from the window's.
  BugsModel::Services bugsServices() const;
  ReportView::Services reportServices() const;
  // A report link opens the report sheet over the window.
  void watchReports();

  ShellServices services_;
  BugsModel* bugs_ = nullptr;
  ProductsModel* products_ = nullptr;
  TimelineList* timeline_ = nullptr;
  std::optional<Screen> screen_ = Screen::dashboard;
  QTreeWidget* sidebar_ = nullptr;
  QStackedWidget* detail_ = nullptr;
  QHash<Screen, QWidget*> pages_;
  QHash<Screen, QTreeWidgetItem*> rows_;
  QHash<SidebarGroup, QTreeWidgetItem*> headers_;
  bool syncing_ = false;
  bool searching_ = false;
  QToolButton* searchButton_ = nullptr;
  QHash<QKeySequence, QShortcut*> keyShortcuts_;
  QHash<QKeySequence, QHash<Screen, std::function<void()>>> pageActions_;
};

}  // namespace veldin
