#include "app/shell/VeldinApp.h"

#include "app/shell/Modes.h"
#include "app/shell/RootWindow.h"
#include "app/shell/ShellServices.h"

#include <QApplication>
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
      return 0;
    }
    case Mode::launch:
      break;
  }

  // A snapshot is drawn off-screen when there is no display to draw on.
  if (f.snapshot && !hasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  identify();
  ShellServices shell = ShellServices::standard();
  if (services.session) shell.session = services.session();
  RootWindow window(std::move(shell));
  window.show();
  return app.exec();
}

}  // namespace veldin
