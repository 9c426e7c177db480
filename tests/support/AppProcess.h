#pragma once
// Runs the veldin executable (or its routed twin) as a process while the test's event loop keeps
// serving the fakes, and gives what it printed and its status.
#include <QByteArray>
#include <QString>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <ostream>

// Texts in failure messages as UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace veldin::test {

struct Finished {
  QByteArray out;
  QByteArray err;
  int status = -1;
  bool ended = false;  // false: still running after the time-out (it was killed)
};

inline Finished runApp(const QString& program, const QStringList& arguments,
                       QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                       int timeoutMs = 30000) {
  QProcess process;
  process.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  process.start(program, arguments);
  limit.start(timeoutMs);
  if (process.state() != QProcess::NotRunning || process.error() == QProcess::UnknownError)
    loop.exec();
  Finished f;
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(5000);
  } else {
    f.ended = process.exitStatus() == QProcess::NormalExit;
  }
  f.status = process.exitCode();
  f.out = process.readAllStandardOutput();
  f.err = process.readAllStandardError();
  return f;
}

}  // namespace veldin::test
