#include "app/shell/VeldinApp.h"

#include "app/shell/Modes.h"
#include "app/shell/OrvoKeyShare.h"
#include "app/shell/RootWindow.h"
#include "app/shell/ShellServices.h"
#include "core/local/Shortcuts.h"

#include "app/shell/AppWindows.h"
#include "app/shell/OpenRef.h"
#include "app/shell/TessaretSession.h"
#include "app/shell/Updater.h"
#include "platform/AppOpener.h"

#include <QApplication>
#include <QMessageBox>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace veldin {

namespace {

// The modes speak on standard output only: Qt's own messages go nowhere.
void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

bool hasDisplay() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::optional<QString> after(const QStringList& arguments, const QString& flag) {
  const qsizetype at = arguments.indexOf(flag);
  if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
  return arguments.at(at + 1);
}

void identify() {
  QCoreApplication::setOrganizationName(QStringLiteral("qimco"));
  QCoreApplication::setOrganizationDomain(QStringLiteral("qimco.veldin"));
  QCoreApplication::setApplicationName(QStringLiteral("Veldin"));
}

// Runs a mode's task inside the event loop and ends the process with its status. The task starts
// once the loop runs, so one that ends at once still ends the loop.
int untilDone(QCoreApplication& app, std::function<QCoro::Task<int>()> make) {
  QTimer::singleShot(0, &app, [&app, make] {
    QCoro::connect(make(), &app, [](int status) { QCoreApplication::exit(status); });
  });
  return app.exec();
}

void bringToFront(QWidget* window) {
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
}

int launch(QApplication& app, const VeldinApp::Flags&, const LaunchServices& services) {
  // The launch work, in order: the key share in the background (its line is only kept), the
  // updater, then the windows.
  (void)QtConcurrent::run([] { OrvoKeyShare::shared().sync(); });
  Updater& updater = Updater::shared();

  ShellServices shell = ShellServices::standard();
  if (services.session) shell.session = services.session();
  AppWindows::Actions actions;
  actions.checkForUpdates = [&updater] { updater.checkForUpdates(); };
  actions.keyShareState = [] { return OrvoKeyShare::shared().state(); };
  actions.shareKey = [] { return OrvoKeyShare::shared().sync(); };
  AppWindows windows(shell, std::move(actions));
  RootWindow* root = windows.root();

  QObject::connect(&updater, &Updater::checked, root, [root](const QString& sentence) {
    QMessageBox::information(root, QStringLiteral("Mises à jour"), sentence);
  });
  OpenRef::Hooks hooks;
  hooks.checkForUpdates = [root, &updater] {
    bringToFront(root);
    updater.checkForUpdates();
  };
  hooks.finishSignIn = [root](const QString& answer) {
    bringToFront(root);
    QCoro::connect(TessaretSession::shared().finish(answer), root, [] {});
  };
  hooks.openApp = [](const QUrl& link) { return AppOpener::shared()->open(link); };
  hooks.beep = [] { QApplication::beep(); };
  OpenRef::shared().setHooks(std::move(hooks));

  root->show();
  return app.exec();
}

}  // namespace

VeldinApp::Flags VeldinApp::flags(const QStringList& arguments) {
  Flags f;
  if (arguments.contains(QStringLiteral("--shortcuts-json")))
    f.mode = Mode::shortcutsJson;
  else if (arguments.contains(QStringLiteral("--check")))
    f.mode = Mode::check;
  else if (arguments.contains(QStringLiteral("--share-orvo-key")))
    f.mode = Mode::shareKey;
  if (f.mode == Mode::shortcutsJson || f.mode == Mode::check) return f;
  // The snapshot only starts a task beside the launch, so the share-key mode still decides.
  f.snapshot = after(arguments, QStringLiteral("--snapshot"));
  if (f.snapshot) {
    f.family = after(arguments, QStringLiteral("--family"));
    f.dark = arguments.contains(QStringLiteral("--dark"));
  }
  return f;
}

int VeldinApp::main(int argc, char** argv, LaunchServices services) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const Flags f = flags(arguments);
  if (f.mode != Mode::launch || f.snapshot) qInstallMessageHandler(silent);

  switch (f.mode) {
    case Mode::shortcutsJson: {
      QCoreApplication app(argc, argv);
      identify();
      Modes::writeOut(ShortcutsFile::json());
      return 0;
    }
    case Mode::check: {
      QCoreApplication app(argc, argv);
      identify();
      auto session = services.session ? services.session() : HttpSession::shared();
      return untilDone(app, [session] { return Modes::check(session, Modes::printLine); });
    }
    case Mode::shareKey: {
      QCoreApplication app(argc, argv);
      identify();
      Modes::printLine(OrvoKeyShare::shared().sync());
      return 0;
    }
    case Mode::launch:
      break;
  }

  // A snapshot is drawn off-screen when there is no display to draw on.
  if (f.snapshot && !hasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  identify();
  return launch(app, f, services);
}

}  // namespace veldin
