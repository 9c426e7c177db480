#pragma once
// The main window: the sidebar of the fifteen screens in five foldable groups, with their badges
// and the folded groups' totals, and the detail area that shows the selected screen.
#include "app/shell/Screen.h"
#include "app/shell/ShellServices.h"

#include <QHash>
#include <QMainWindow>

#include <optional>

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace veldin {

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

 signals:
  void screenChanged();

 public slots:
  // Reads the badges again and redraws the sidebar rows and headers.
  void refreshSidebar();

 private:
  void buildSidebar();
  void buildPages();
  QString folded() const;

  ShellServices services_;
  std::optional<Screen> screen_ = Screen::dashboard;
  QTreeWidget* sidebar_ = nullptr;
  QStackedWidget* detail_ = nullptr;
  QHash<Screen, QWidget*> pages_;
  QHash<Screen, QTreeWidgetItem*> rows_;
  QHash<SidebarGroup, QTreeWidgetItem*> headers_;
  bool syncing_ = false;
};

}  // namespace veldin
