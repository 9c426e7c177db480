/*
 * Owns the main window and builds its menus, and creates the shortcuts and settings windows when
 * they are first asked for. Those two are kept after closing and shown again, so their content is
 * built once. The menu entries call either these methods or the optional callbacks in the actions.
 * An application-wide event filter adds the quit action to other windows as they appear, which is
 * why the menus are built before the filter is installed.
 */
#include "app/shell/AppWindows.h"

#include "app/orvo/NotificationsSettingsView.h"

#include "app/shell/RootWindow.h"
#include "app/shell/ShortcutsView.h"
#include "app/shell/TessaretSettingsView.h"
#include "app/widgets/Icons.h"
#include "app/widgets/Keys.h"
#include "app/widgets/Placeholder.h"
#include "core/local/Shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace veldin {

// The services are copied into the member first and then moved into the main window; the order of
// the member declarations guarantees this, and swapping them would leave the copy to be made from
// a moved-from value.
AppWindows::AppWindows(ShellServices services, Actions actions, QObject* parent)
    : QObject(parent), services_(services), actions_(std::move(actions)),
      root_(std::make_unique<RootWindow>(std::move(services))) {
  buildMenus();
  qApp->installEventFilter(this);
}

namespace {

// A window of ours that is no sheet closes on Escape, and every one on Ctrl+W.
void closesOnKeys(QWidget* window, bool escape) {
  auto* close = new QAction(QStringLiteral("Fermer"), window);
  close->setObjectName(QStringLiteral("window.close"));
  // Escape is optional because a QDialog already handles it through reject.
  QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_W)};
  if (escape) keys << QKeySequence(Qt::Key_Escape);
  close->setShortcuts(keys);
  QObject::connect(close, &QAction::triggered, window, &QWidget::close);
  // A shortcut only works once its action belongs to a widget; being a child of the window is not
  // enough.
  window->addAction(close);
}

}  // namespace

bool AppWindows::eventFilter(QObject* watched, QEvent* event) {
  // Runs for each event in the application, so the cheap tests come first. The cast below relies
  // on isWidgetType.
  if (event->type() == QEvent::Show && watched->isWidgetType() && quit_) {
    auto* window = static_cast<QWidget*>(watched);
    const Qt::WindowType type = window->windowType();
    // The type test leaves out menus, tooltips and other popups, which are top-level widgets too.
    // The main window already has the action in its menu, and the last test stops a window that is
    // shown repeatedly from collecting it again.
    if (window->isWindow() && window != root_.get() && (type == Qt::Window || type == Qt::Dialog) &&
        !window->actions().contains(quit_))
      window->addAction(quit_);
  }
  return QObject::eventFilter(watched, event);
}

AppWindows::~AppWindows() {
  // Neither window has a parent, so they are deleted here, while the main window still exists. A
  // pointer that is null, because the window was never opened, is harmless to delete.
  delete shortcutsWindow_;
  delete settings_;
}

QWidget* AppWindows::shortcuts() const { return shortcutsWindow_; }

void AppWindows::buildMenus() {
  QMenuBar* bar = root_->menuBar();
  // Alt and the underlined letter open a menu from the keyboard; the title reads without the
  // ampersand, for assistive technology too.
  QMenu* app = bar->addMenu(QStringLiteral("&Veldin"));
  app->setObjectName(QStringLiteral("menu.veldin"));
  app->setAccessibleName(QStringLiteral("Veldin"));
  auto* update = app->addAction(QString::fromUtf8("Rechercher les mises à jour…"));
  update->setObjectName(QStringLiteral("menu.updates"));
  // On macOS the role moves the entry into the application menu, as do the preferences and quit
  // roles below.
  update->setMenuRole(QAction::ApplicationSpecificRole);
  connect(update, &QAction::triggered, this, [this] {
    root_->raise();
    root_->activateWindow();
    // The callbacks are optional, and calling an empty std::function would throw.
    if (actions_.checkForUpdates) actions_.checkForUpdates();
  });
  auto* note = app->addAction(QString());
  note->setObjectName(QStringLiteral("menu.autoInstallNote"));
  // The entry is a line of information, so it cannot be chosen.
  note->setEnabled(false);
  note->setMenuRole(QAction::NoRole);
  // The text is fetched again before each opening, and an empty note hides the entry instead of
  // leaving a blank line.
  connect(app, &QMenu::aboutToShow, this, [this, note] {
    const QString text = actions_.autoInstallNote ? actions_.autoInstallNote() : QString();
    note->setText(text);
    note->setVisible(!text.isEmpty());
  });
  note->setVisible(actions_.autoInstallNote && !actions_.autoInstallNote().isEmpty());
  app->addSeparator();
  auto* settings = app->addAction(Shortcuts::settings.title);
  settings->setObjectName(QStringLiteral("menu.settings"));
  settings->setShortcut(Keys::sequence(Shortcuts::settings));
  settings->setMenuRole(QAction::PreferencesRole);
  connect(settings, &QAction::triggered, this, &AppWindows::showSettings);
  auto* cheat = app->addAction(Shortcuts::cheatSheet.title);
  cheat->setObjectName(QStringLiteral("menu.shortcuts"));
  cheat->setShortcut(Keys::sequence(Shortcuts::cheatSheet));
  connect(cheat, &QAction::triggered, this, &AppWindows::showShortcuts);
  app->addSeparator();
  // Also kept in a member, because the event filter shares this one action with the other windows.
  auto* quit = quit_ = app->addAction(QStringLiteral("Quitter Veldin"));
  quit->setObjectName(QStringLiteral("menu.quit"));
  quit->setMenuRole(QAction::QuitRole);
  // Spelt out: the standard quit key is empty where the platform gives no key bindings.
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quit, &QAction::triggered, qApp, &QApplication::quit);

  QMenu* help = bar->addMenu(QStringLiteral("&Aide"));
  help->setObjectName(QStringLiteral("menu.help"));
  help->setAccessibleName(QStringLiteral("Aide"));
  auto* whatsNew = help->addAction(QString::fromUtf8("Quoi de neuf…"));
  whatsNew->setObjectName(QStringLiteral("menu.whatsNew"));
  connect(whatsNew, &QAction::triggered, this, [this] {
    if (actions_.whatsNew) actions_.whatsNew();
  });
}

void AppWindows::showShortcuts() {
  if (!shortcutsWindow_) {
    auto* view = new ShortcutsView();
    // Closing must only hide the view, so that the next call shows the same one again.
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    view->setWindowFlag(Qt::Window);
    closesOnKeys(view, true);
    shortcutsWindow_ = view;
  }
  shortcutsWindow_->show();
  // Showing a window that is already visible does nothing; raise and activateWindow bring it
  // forward when it lies behind another.
  shortcutsWindow_->raise();
  shortcutsWindow_->activateWindow();
}

void AppWindows::showSettings() {
  if (!settings_) {
    auto* dialog = new QDialog();
    dialog->setObjectName(QStringLiteral("settings"));
    dialog->setWindowTitle(QString::fromUtf8("Réglages"));
    auto* layout = new QVBoxLayout(dialog);
    auto* tabs = new QTabWidget(dialog);
    tabs->setObjectName(QStringLiteral("settings.tabs"));
    tabs->addTab(new NotificationsSettingsView(root_->orvoServices(), tabs), QStringLiteral("Notifications"));
    // Read when the dialog is built; the view gets the state of that moment, and the callback to
    // share the key beside it.
    const QString share = actions_.keyShareState ? actions_.keyShareState() : QString();
    tabs->addTab(new TessaretSettingsView(services_.hub, share, actions_.shareKey, tabs), QStringLiteral("Tessaret"));
    // The tabs' symbols in the tabs' text colour, redrawn when the look changes.
    Tint::follow(tabs, [tabs](const Look&) {
      const QColor text = tabs->palette().color(QPalette::WindowText);
      // The indexes follow the order of the addTab calls above: 0 is Notifications, 1 is Tessaret.
      // A tab inserted before them shifts both.
      tabs->setTabIcon(0, Icons::tinted(QStringLiteral("bell.badge"), text));
      tabs->setTabIcon(1, Icons::tinted(QStringLiteral("person.crop.circle.badge.checkmark"), text));
    });
    layout->addWidget(tabs);
    // Escape rejects the dialog by itself.
    closesOnKeys(dialog, false);
    settings_ = dialog;
  }
  settings_->show();
  settings_->raise();
  settings_->activateWindow();
}

}  // namespace veldin
