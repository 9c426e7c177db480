#include "app/shell/VeldinApp.h"

#include "app/shell/Modes.h"
#include "app/shell/OrvoKeyShare.h"
#include "app/shell/RootWindow.h"
#include "app/services/ShellServices.h"
#include "core/local/Shortcuts.h"

#include "app/insights/DebugModel.h"
#include "app/shell/AppWindows.h"
#include "app/services/OpenRef.h"
#include "app/shell/SnapshotMode.h"
#include "app/services/TessaretSession.h"
#include "app/services/TimeKeeper.h"
#include "app/shell/Updater.h"
#include "app/widgets/Focus.h"
#include "kit/AutoInstall.h"
#include "kit/FirstFrame.h"
#include "kit/WhatsNew.h"
#include "app/dashboard/DashboardModel.h"
#include "platform/FreedMemory.h"
#include "platform/FontConfig.h"
#include "platform/SingleInstance.h"
#include "core/base/Async.h"

#include <QApplication>
#include <QMessageBox>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <qcoro/qcorotask.h>

// The bundled icons and changelog live in the static library: their registration is asked for
// by name, outside any namespace.
static void initResources() { Q_INIT_RESOURCE(veldin); }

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
  QCoreApplication::setApplicationVersion(QStringLiteral(VELDIN_VERSION));
}

// Starts a mode's task once the loop runs and ends the process with its status when it ends. The
// task starts once the loop runs, so one that ends at once still ends the loop.
void untilDoneLater(QCoreApplication& app, std::function<QCoro::Task<int>()> make) {
  QTimer::singleShot(0, &app, [&app, make] {
    QCoro::connect(make(), &app, [](int status) { QCoreApplication::exit(status); });
  });
}

// Runs a mode's task inside the event loop and ends the process with its status.
int untilDone(QCoreApplication& app, std::function<QCoro::Task<int>()> make) {
  untilDoneLater(app, std::move(make));
  return app.exec();
}

void bringToFront(QWidget* window) {
  if (!window) return;
  window->show();
  window->raise();
  window->activateWindow();
}

// The address the process was started with (the desktop's "%u"): the first argument that is
// not a flag.
std::optional<QString> openedUrl(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (!arguments[i].startsWith(QLatin1Char('-'))) return arguments[i];
  return std::nullopt;
}

int launch(QApplication& app, const VeldinApp::Flags& f, const LaunchServices& services,
           const QStringList& arguments, FontConfig::Preload& fonts) {
  // One window per user: a later process hands its address over and ends. The snapshot is a
  // mode and neither forwards nor serves.
  const std::optional<QString> url = f.snapshot ? std::nullopt : openedUrl(arguments);
  SingleInstance instance;
  if (!f.snapshot) {
    if (instance.forward(url)) return 0;
    instance.listen();
  }

  // The launch work, in order: the restart gate, the updater, the windows; once the main window's
  // first frame is on the screen, the key share in the background (its line is only kept) and
  // the what's-new record, which the first picture waits for neither.
  // No update restarts the application over an open sheet or modal window: the automation
  // editor, a report or a request form alike.
  qim::AutoInstaller::shared().setCanRestartNow([] { return qim::AutoInstaller::noSheetOpen(); });
  Updater& updater = Updater::shared();

  ShellServices shell = ShellServices::standard(services.session ? services.session() : HttpSession::shared());
  // The time keeper, then the debug console's receiver; both start once per process.
  shell.startLocal = [] {
    TimeKeeper::shared().start();
    DebugModel::shared().start();
  };
  shell.debugErrors = [] {
    int n = 0;
    for (const DebugMessage& m : DebugModel::shared().messages())
      if (m.isError()) ++n;
    return n;
  };
  AppWindows::Actions actions;
  actions.checkForUpdates = [&updater] { updater.checkForUpdates(); };
  actions.autoInstallNote = [] { return qim::AutoInstall::note().value_or(QString()); };
  actions.whatsNew = [] { qim::WhatsNew::show(QStringLiteral("Veldin")); };
  actions.keyShareState = [] { return OrvoKeyShare::shared().state(); };
  actions.shareKey = [] { return OrvoKeyShare::shared().sync(); };
  // The windows draw text as they are made.
  fonts.wait();
  AppWindows windows(shell, std::move(actions));
  RootWindow* root = windows.root();
  QObject::connect(&DebugModel::shared(), &DebugModel::messagesChanged, root, &RootWindow::refreshSidebar);

  QObject::connect(&updater, &Updater::checked, root, [root](const QString& sentence) {
    QMessageBox::information(root, QString::fromUtf8("Mises à jour"), sentence);
  });
  OpenRef::Hooks hooks;
  hooks.checkForUpdates = [root, &updater] {
    bringToFront(root);
    updater.checkForUpdates();
  };
  hooks.finishSignIn = [root, hub = shell.hub](const QString& answer) {
    bringToFront(root);
    QCoro::connect(hub->finish(answer), root, [] {});
  };
  hooks.openApp = shell.open;
  hooks.beep = [] { QApplication::beep(); };
  OpenRef::shared().setHooks(std::move(hooks));
  QObject::connect(&instance, &SingleInstance::received, root, [root](const QString& received) {
    bringToFront(root);
    if (!received.isEmpty()) OpenRef::handle(received);
  });

  // The start-up benchmark's probe: one line once the main window's first frame is finished.
  qim::FirstFrame::afterFirstFrame(root, [] {
    (void)QtConcurrent::run(Async::backgroundPool(), [] { OrvoKeyShare::shared().sync(); });
    qim::WhatsNew::showIfUpdated(QStringLiteral("Veldin"));
  });
  // Once the dashboard's first load is over and its page built from it (a moment later), what
  // the start freed (the answers, decoded and dropped) is given back rather than kept for the
  // rest of the session.
  auto* firstLoad = new QObject(root);
  QObject::connect(&root->dashboard(), &DashboardModel::loadingChanged, firstLoad, [firstLoad, root] {
    if (root->dashboard().loading()) return;
    QTimer::singleShot(250, [] { FreedMemory::giveBack(); });
    firstLoad->deleteLater();
  });
  root->show();
  if (url) OpenRef::handle(*url);
  if (f.snapshot) {
    const auto orvo = shell.orvo;
    const QString path = *f.snapshot;
    const std::optional<QString> family = f.family;
    const bool dark = f.dark;
    QTimer::singleShot(0, root, [root, orvo, path, family, dark] {
      QCoro::connect(Modes::snapshot(orvo, path, family, dark, Modes::printLine), root, [root](int status) {
        // The window's own loads end first (closing it cancels them, and their requests end on
        // the next turns), then the process: nothing is left running into the teardown.
        root->close();
        QTimer::singleShot(0, qApp, [status] { QCoreApplication::exit(status); });
      });
    });
  }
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
  // A forgotten path reads as an empty one, which the start refuses.
  if (!f.snapshot && arguments.contains(QStringLiteral("--snapshot"))) f.snapshot = QString();
  if (f.snapshot) {
    f.family = after(arguments, QStringLiteral("--family"));
    f.dark = arguments.contains(QStringLiteral("--dark"));
  }
  return f;
}

bool VeldinApp::translateQt() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(qApp);
  // Qt's own texts are English: an English-speaking user, like any language Qt has no file for,
  // gets them in French, beside the application's.
  if ((QLocale().language() == QLocale::English ||
       !translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) &&
      !translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                        folder)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

int VeldinApp::main(int argc, char** argv, LaunchServices services) {
  initResources();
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

  // A missing path, or one the snapshot cannot be written to, is refused before anything starts or is written.
  if (f.snapshot) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--snapshot")) + 1;
    const QByteArray argument = at < argc ? QByteArray(argv[at]) : QByteArray();
    if (const auto problem = Modes::snapshotTargetProblem(argument)) {
      Modes::printLine(QStringLiteral("erreur: ") + *problem);
      return 1;
    }
  }
  // A snapshot is drawn off-screen when there is no display to draw on.
  if (f.snapshot && !hasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  FontConfig::Preload fonts;
  QApplication app(argc, argv);
  translateQt();
  // Qt's drawing spreads a large fill over the global thread pool, one thread per core: on a
  // many-core machine, starting them for the first frame costs more than it saves (the processor
  // time before the first picture falls by a quarter with two). The application's own slow work
  // has a pool of its own (Async::backgroundPool).
  QThreadPool::globalInstance()->setMaxThreadCount(2);
  // The platform's style, with a focus frame on the flat buttons it leaves bare.
  QApplication::setStyle(new Focus::Style);
  Focus::keepInView();
  identify();
  return launch(app, f, services, arguments, fonts);
}

}  // namespace veldin
