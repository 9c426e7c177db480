// Start-up of the veldin window against the sample Orvo, next to a minimal Qt Widgets window,
// each spawned several times in one run on this platform, in turn: the median time from spawn to
// the first painted window, the processor time (user and system) each process spent until then,
// the resident memory then and 3 s later, and the ratios. The last three lines give the ratios
// alone for a script: "start ratio", "cpu ratio", "memory ratio" (3 s after the paint).
//   StartupBench [runs]       (StartupBench --minimal-window is the reference window itself)
// The windows report their first paint, with their processor time so far, on standard output
// when VELDIN_STARTUP_PROBE is set.
#include "support/Bench.h"

#include "platform/ProcessTime.h"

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
      std::printf("%s\n", veldin::ProcessTime::paintedLine().constData());
      std::fflush(stdout);
      veldin::ProcessTime::endIfAsked();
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
  double cpuMs = 0;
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
  // The probe's line: "painted" and the process's CPU seconds until then.
  qsizetype at = -1;
  while (at < 0 || out.indexOf('\n', at) < 0) {
    if (!p.waitForReadyRead(20000)) {
      p.kill();
      p.waitForFinished();
      return std::nullopt;
    }
    out += p.readAllStandardOutput();
    at = out.indexOf("painted");
  }
  Sample s;
  s.ms = double(clock.nsecsElapsed()) / 1e6;
  const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
  s.cpuMs = line.mid(qsizetype(sizeof("painted"))).trimmed().toDouble() * 1000.0;
  s.rss = rssMiB(p.processId()).value_or(0);
  QThread::sleep(3);
  s.rssLater = rssMiB(p.processId()).value_or(0);
  p.kill();
  p.waitForFinished();
  return s;
}

struct Figures {
  double ms, cpuMs, rss, later;
};

struct Runs {
  std::vector<double> ms, cpuMs, rss, later;
  void add(const Sample& s) {
    ms.push_back(s.ms);
    cpuMs.push_back(s.cpuMs);
    rss.push_back(s.rss);
    later.push_back(s.rssLater);
  }
  Figures medians() const {
    return {bench::median(ms), bench::median(cpuMs), bench::median(rss), bench::median(later)};
  }
};

void print(const std::string& name, const Figures& f) {
  bench::row(name + ": spawn to first paint", f.ms);
  bench::row(name + ": CPU until first paint", f.cpuMs);
  std::printf("  %-40s %10.1f MiB\n", (name + ": memory at first paint").c_str(), f.rss);
  std::printf("  %-40s %10.1f MiB\n", (name + ": memory 3 s later").c_str(), f.later);
}

struct Program {
  const char* name;
  QString path;
  QStringList args;
};

// The two programs in turn, so that a machine whose speed drifts weighs on both alike.
std::optional<std::pair<Figures, Figures>> measure(int runs, const Program& a, const Program& b,
                                                   const QProcessEnvironment& env) {
  Runs ra, rb;
  for (int i = 0; i < runs; ++i) {
    for (auto [program, into] : {std::pair{&a, &ra}, std::pair{&b, &rb}}) {
      const auto s = once(program->path, program->args, env);
      if (!s) {
        std::printf("  %s: no first paint (run %d)\n", program->name, i + 1);
        return std::nullopt;
      }
      into->add(*s);
    }
  }
  return std::pair{ra.medians(), rb.medians()};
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
  const bool taken = listening(18080);
  if (!taken && QFile::exists(fake)) {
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
  } else if (taken) {
    bench::title("Start-up against the Orvo on 127.0.0.1:18080 (" + std::to_string(runs) + " runs each)");
  } else {
    // Veldin then finds no Orvo and shows what it shows without one: fewer loads than a user sees.
    bench::title("Start-up without Orvo: nothing on 127.0.0.1:18080 and the sample Orvo (tests/fake-orvo) "
                 "is not built (" + std::to_string(runs) + " runs each)");
  }
  const auto figures = measure(runs, {"veldin", veldin, {}},
                                {"minimal Qt window", QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--minimal-window")}},
                                env);
  if (figures) {
    const auto& [app_, minimal] = *figures;
    print("veldin", app_);
    print("minimal Qt window", minimal);
    const double start = app_.ms / std::max(0.001, minimal.ms);
    const double cpu = app_.cpuMs / std::max(0.001, minimal.cpuMs);
    const double memory = app_.later / std::max(0.1, minimal.later);
    bench::ratio("first paint, veldin / minimal", start);
    bench::ratio("CPU until paint, veldin / minimal", cpu);
    bench::ratio("memory at paint, veldin / minimal", app_.rss / std::max(0.1, minimal.rss));
    bench::ratio("memory 3 s later, veldin / minimal", memory);
    std::printf("start ratio %.2f\ncpu ratio %.2f\nmemory ratio %.2f\n", start, cpu, memory);
  }
  if (orvo.state() != QProcess::NotRunning) {
    orvo.kill();
    orvo.waitForFinished();
  }
  return 0;
}
