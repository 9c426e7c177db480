#pragma once
// The application's windows and menus: the main window, the shortcuts window (Ctrl+/), the
// settings window (Ctrl+,) with its "Notifications" and "Tessaret" tabs, the "Veldin" menu
// (update check, automatic-install note, settings, shortcuts) and the help menu.
#include "app/services/ShellServices.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include <QDialog>
class QAction;
class QMenu;

namespace veldin {

class RootWindow;
class ShortcutsView;

class AppWindows final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AppWindows)
 public:
  struct Actions {
    std::function<void()> checkForUpdates;
    // The automatic installer's note, read each time the menu opens; empty: none.
    std::function<QString()> autoInstallNote;
    std::function<void()> whatsNew;
    std::function<QString()> keyShareState;
    std::function<QString()> shareKey;
  };

  AppWindows(ShellServices services, Actions actions, QObject* parent = nullptr);
  ~AppWindows() override;

  RootWindow* root() const { return root_.get(); }
  void showShortcuts();
  void showSettings();
  QDialog* settings() const { return settings_; }
  QWidget* shortcuts() const;

 protected:
  // Gives every window and sheet the program opens the quit key: a sheet is modal, so the main
  // window's menu does not hear its keys while it shows.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();

  ShellServices services_;
  Actions actions_;
  std::unique_ptr<RootWindow> root_;
  QPointer<QWidget> shortcutsWindow_;
  QPointer<QDialog> settings_;
  QAction* quit_ = nullptr;
};

}  // namespace veldin
