// Start-up of the veldin window against the sample Orvo, next to a minimal Qt Widgets window,
// each spawned several times in one run on this platform: the median time from spawn to the
// first painted window, the resident memory then and 3 s later, and the ratios.
//   StartupBench [runs]       (StartupBench --minimal-window is the reference window itself)
// The windows report their first paint on standard output when VELDIN_STARTUP_PROBE is set.
#include "support/Bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

class Probe final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QLabel::paintEvent(e);
    if (!painted_) {
      painted_ = true;
      std::printf("painted\n");
      std::fflush(stdout);
    }
  }

 private:
  bool painted_ = false;
};

// Resident memory of a process in MiB (Linux); nothing elsewhere.
std::optional<double> rssMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return std::nullopt;
}

struct Sample {
  double ms = 0;
  double rss = 0;
  double rssLater = 0;
};

std::optional<Sample> once(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  QElapsedTimer clock;
  clock.start();
  p.start(program, args);
  if (!p.waitForStarted(10000)) return std::nullopt;
  QByteArray out;
  while (!out.contains("painted\n")) {
    if (!p.waitForReadyRead(20000)) {
      p.kill();
      p.waitForFinished();
      return std::nullopt;
    }
    out += p.readAllStandardOutput();
  }
  Sample s;
  s.ms = double(clock.nsecsElapsed()) / 1e6;
  s.rss = rssMiB(p.processId()).value_or(0);
  QThread::sleep(3);
  s.rssLater = rssMiB(p.processId()).value_or(0);
  p.kill();
  p.waitForFinished();
  return s;
}

struct Figures {
  double ms, rss, later;
};

std::optional<Figures> measure(const char* name, int runs, const QString& program, const QStringList& args,
                               const QProcessEnvironment& env) {
  std::vector<double> ms, rss, later;
  for (int i = 0; i < runs; ++i) {
    const auto s = once(program, args, env);
    if (!s) {
      std::printf("  %s: no first paint (run %d)\n", name, i + 1);
      return std::nullopt;
    }
    ms.push_back(s->ms);
    rss.push_back(s->rss);
    later.push_back(s->rssLater);
  }
  Figures f{bench::median(ms), bench::median(rss), bench::median(later)};
  bench::row(std::string(name) + ": spawn to first paint", f.ms);
  std::printf("  %-40s %10.1f MiB\n", (std::string(name) + ": memory at first paint").c_str(), f.rss);
  std::printf("  %-40s %10.1f MiB\n", (std::string(name) + ": memory 3 s later").c_str(), f.later);
  return f;
}

bool listening(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), port);
  return s.waitForConnected(300);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "--minimal-window") {
    QApplication app(argc, argv);
    Probe window(QStringLiteral("Veldin"));
    window.resize(1180, 760);
    window.show();
    return app.exec();
  }
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const QString here = QCoreApplication::applicationDirPath();
  const QString veldin = QDir(here).filePath(QStringLiteral("../src/app/veldin"));
  const QString fake = QDir(here).filePath(QStringLiteral("../tests/fake-orvo"));
  if (!QFile::exists(veldin)) {
    std::printf("StartupBench: %s is not built\n", qPrintable(veldin));
    return 1;
  }

  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELDIN_STARTUP_PROBE"), QStringLiteral("1"));
  if (env.value(QStringLiteral("DISPLAY")).isEmpty() && env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() &&
      env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess orvo;
  if (!listening(18080) && QFile::exists(fake)) {
    QDir(home.path()).mkpath(QStringLiteral(".config/pesk"));
    QFile key(home.filePath(QStringLiteral(".config/pesk/api_key")));
    if (key.open(QIODevice::WriteOnly)) key.write("bench-key\n");
    key.close();
    orvo.start(fake, {QStringLiteral("--port"), QStringLiteral("18080"), QStringLiteral("--key"), QStringLiteral("bench-key")});
    orvo.waitForReadyRead(5000);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    bench::title("Start-up against the sample Orvo (" + std::to_string(runs) + " runs each)");
  } else {
    bench::title("Start-up against the Orvo on 127.0.0.1:18080 (" + std::to_string(runs) + " runs each)");
  }
  const auto app_ = measure("veldin", runs, veldin, {}, env);
  const auto minimal = measure("minimal Qt window", runs, QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--minimal-window")}, env);
  if (app_ && minimal && minimal->ms > 0 && minimal->rss > 0) {
    bench::ratio("first paint, veldin / minimal", app_->ms / minimal->ms);
    bench::ratio("memory at paint, veldin / minimal", app_->rss / minimal->rss);
    bench::ratio("memory 3 s later, veldin / minimal", app_->later / std::max(0.1, minimal->later));
  }
  if (orvo.state() != QProcess::NotRunning) {
    orvo.kill();
    orvo.waitForFinished();
  }
  return 0;
}
