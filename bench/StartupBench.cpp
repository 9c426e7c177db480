// Start-up of the veldin window against the sample Orvo, next to two references, each spawned
// several times in one run on this platform, in turn:
//   - the minimal window: a bare Qt Widgets window (windows/StartupMinimalWindow);
//   - the floor: the same window which, once painted, does what the first dashboard load cannot
//     do without: one https request (to a loopback TLS server of this bench, its self-signed
//     certificate given as the CA), one French collation and one keychain read
//     (windows/StartupFloorWindow).
// For each: the median time from spawn to the end of the first finished frame, the processor
// time (user and system) spent until then, the resident memory then and 3 s later. The last three
// lines are for a script: "start ratio" and "cpu ratio" against the minimal window, "memory ratio"
// (3 s after the paint) against the floor.
//   StartupBench [runs]              (default 5)
//   StartupBench --self-check [runs] the minimal window against itself (25 runs by default, the
//                                    memory taken at the frame); fails unless every ratio, run by
//                                    run, is 1.00 ± 0.05
// STARTUP_BENCH_VELDIN names another veldin executable to measure (another build of it).
#include "support/Bench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// ---- The bench's TLS server, on a thread of its own so that the bench may block ----

class TlsServer final : public QObject {
 public:
  // The certificate and key are made with the openssl tool into `dir`; false when it failed.
  static bool makeCertificate(const QString& dir) {
    QProcess openssl;
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), QDir(dir).filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   QDir(dir).filePath(QStringLiteral("cert.pem"))});
    openssl.closeWriteChannel();
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
  }

  explicit TlsServer(const QString& dir) {
    QFile cert(QDir(dir).filePath(QStringLiteral("cert.pem")));
    QFile key(QDir(dir).filePath(QStringLiteral("key.pem")));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(cert.readAll()));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) answer(s);
    });
    server_.listen(QHostAddress::LocalHost, 0);
  }

  quint16 port() const { return server_.serverPort(); }

 private:
  static void answer(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
      const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
      socket->setProperty("head", head);
      if (!head.contains("\r\n\r\n")) return;
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n"
                    "Connection: close\r\n\r\n{\"releases\":[]}");
      socket->disconnectFromHost();
    });
  }

  QSslServer server_;
};

// ---- Measuring ----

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

// One start; `later` waits 3 s for the second memory figure.
std::optional<Sample> once(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                           bool later = true) {
  QProcess p;
  p.setProcessEnvironment(env);
  // What the windows print besides the probe's line is not kept: a full pipe would stall them.
  p.setStandardErrorFile(QProcess::nullDevice());
  p.setStandardInputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  p.start(program, args);
  if (!p.waitForStarted(10000)) return std::nullopt;
  // The probe's line: "painted" and the process's CPU seconds until then.
  QByteArray out;
  qsizetype at = -1;
  double arrived = 0;
  while (at < 0 || out.indexOf('\n', at) < 0) {
    if (!p.waitForReadyRead(20000)) {
      p.kill();
      p.waitForFinished();
      return std::nullopt;
    }
    arrived = double(clock.nsecsElapsed()) / 1e6;
    out += p.readAllStandardOutput();
    at = out.indexOf("painted");
  }
  Sample s;
  s.ms = arrived;
  const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
  s.cpuMs = line.mid(qsizetype(sizeof("painted"))).trimmed().toDouble() * 1000.0;
  s.rss = rssMiB(p.processId()).value_or(0);
  if (later) QThread::sleep(3);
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
  bench::row(name + ": spawn to first frame", f.ms);
  bench::row(name + ": CPU until first frame", f.cpuMs);
  std::printf("  %-40s %10.1f MiB\n", (name + ": memory at first frame").c_str(), f.rss);
  std::printf("  %-40s %10.1f MiB\n", (name + ": memory 3 s later").c_str(), f.later);
}

struct Program {
  std::string name;
  QString path;
  QStringList args;
};

// The programs in turn, so that a machine whose speed drifts weighs on all alike: after one
// start of each that is not counted (cold caches), forwards and backwards in alternate rounds, so
// that no program always follows the same one.
// `later` as for once().
std::optional<std::vector<Runs>> measure(int runs, const std::vector<Program>& programs,
                                         const QProcessEnvironment& env, bool later = true) {
  for (const Program& program : programs)
    if (!once(program.path, program.args, env, false)) {
      std::printf("  %s: no first frame (warm-up)\n", program.name.c_str());
      return std::nullopt;
    }
  std::vector<Runs> all(programs.size());
  for (int i = 0; i < runs; ++i) {
    for (size_t j = 0; j < programs.size(); ++j) {
      const size_t k = i % 2 ? programs.size() - 1 - j : j;
      const auto s = once(programs[k].path, programs[k].args, env, later);
      if (!s) {
        std::printf("  %s: no first frame (run %d)\n", programs[k].name.c_str(), i + 1);
        return std::nullopt;
      }
      all[k].add(*s);
    }
  }
  return all;
}

double ratio(double a, double b) { return a / std::max(0.001, b); }

// The median of the ratios a[i] / b[i], run by run: a drift of the machine's speed cancels.
double pairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ratios.push_back(ratio(a[i], b[i]));
  return bench::median(std::move(ratios));
}

bool listening(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), port);
  return s.waitForConnected(300);
}

// The windows run in a throwaway home and runtime folder (Orvo's key; no forwarding to a Veldin
// the user has open), but keep reaching the user's session as a desktop-launched program would:
// found through the old folders, the session bus and the display's authority would otherwise be
// missed, and each program would spend its start trying to launch a bus of its own.
void keepSessionReachable(QProcessEnvironment& env) {
  const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
  if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")) && !runtime.isEmpty() &&
      QFile::exists(runtime + QStringLiteral("/bus")))
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus"));
  const QString authority = QDir::homePath() + QStringLiteral("/.Xauthority");
  if (!env.contains(QStringLiteral("XAUTHORITY")) && QFile::exists(authority))
    env.insert(QStringLiteral("XAUTHORITY"), authority);
}

}  // namespace

int main(int argc, char** argv) {
  const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  QCoreApplication app(argc, argv);
  const bool selfCheck = mode == "--self-check";
  const char* count = selfCheck ? (argc > 2 ? argv[2] : nullptr) : (argc > 1 ? argv[1] : nullptr);
  const int runs = count ? std::max(1, atoi(count)) : (selfCheck ? 25 : 5);
  const QDir here(QCoreApplication::applicationDirPath());
  const Program minimal{"minimal Qt window", here.filePath(QStringLiteral("windows/StartupMinimalWindow")), {}};
  const QString floorWindow = here.filePath(QStringLiteral("windows/StartupFloorWindow"));
  for (const QString& program : {minimal.path, floorWindow})
    if (!QFile::exists(program)) {
      std::printf("StartupBench: %s is not built\n", qPrintable(program));
      return 1;
    }

  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELDIN_STARTUP_PROBE"), QStringLiteral("1"));
  if (env.value(QStringLiteral("DISPLAY")).isEmpty() && env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() &&
      env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  if (selfCheck) {
    bench::title("Self-check: the minimal window against itself (" + std::to_string(runs) + " runs each)");
    // The same program twice gives the same memory 3 s later as at the frame: the wait is skipped
    // here, so that many runs fit in a short check.
    const auto figures = measure(runs, {minimal, Program{"the same again", minimal.path, {}}}, env, false);
    if (!figures) return 1;
    const Runs& a = (*figures)[0];
    const Runs& b = (*figures)[1];
    print("minimal Qt window", a.medians());
    print("the same again", b.medians());
    bool fair = true;
    for (const auto& [name, value] : {std::pair{"start ratio", pairedRatio(a.ms, b.ms)},
                                      std::pair{"cpu ratio", pairedRatio(a.cpuMs, b.cpuMs)},
                                      std::pair{"memory ratio", pairedRatio(a.rss, b.rss)}}) {
      const bool ok = std::fabs(value - 1.0) <= 0.05;
      fair = fair && ok;
      std::printf("%s %.2f%s\n", name, value, ok ? "" : " (outside 1.00 ± 0.05)");
    }
    std::printf("self-check %s\n", fair ? "passed" : "FAILED");
    return fair ? 0 : 1;
  }

  const QString veldin = qEnvironmentVariable("STARTUP_BENCH_VELDIN", here.filePath(QStringLiteral("../src/app/veldin")));
  const QString fake = here.filePath(QStringLiteral("../tests/fake-orvo"));
  if (!QFile::exists(veldin)) {
    std::printf("StartupBench: %s is not built\n", qPrintable(veldin));
    return 1;
  }
  QTemporaryDir certs;
  if (!TlsServer::makeCertificate(certs.path())) {
    std::printf("StartupBench: the openssl tool could not make the TLS server's certificate\n");
    return 1;
  }
  QThread tlsThread;
  tlsThread.start();
  std::unique_ptr<TlsServer> tls;
  // Made and ended on its thread, so that it answers while this thread blocks on the windows.
  QObject anchor;
  anchor.moveToThread(&tlsThread);
  QMetaObject::invokeMethod(&anchor, [&tls, &certs] { tls = std::make_unique<TlsServer>(certs.path()); },
                            Qt::BlockingQueuedConnection);
  if (!tls->port()) {
    std::printf("StartupBench: the loopback TLS server does not listen\n");
    QMetaObject::invokeMethod(&anchor, [&tls] { tls.reset(); }, Qt::BlockingQueuedConnection);
    tlsThread.quit();
    tlsThread.wait();
    return 1;
  }
  const QString feed = QStringLiteral("https://127.0.0.1:%1/feed.json").arg(tls->port());
  const Program floor{"floor", floorWindow, {feed, QDir(certs.path()).filePath(QStringLiteral("cert.pem"))}};

  QProcess orvo;
  const bool taken = listening(18080);
  if (!taken && QFile::exists(fake)) {
    QDir(home.path()).mkpath(QStringLiteral(".config/pesk"));
    QFile key(home.filePath(QStringLiteral(".config/pesk/api_key")));
    if (key.open(QIODevice::WriteOnly)) key.write("bench-key\n");
    key.close();
    orvo.start(fake, {QStringLiteral("--port"), QStringLiteral("18080"), QStringLiteral("--key"), QStringLiteral("bench-key")});
    orvo.waitForReadyRead(5000);
    keepSessionReachable(env);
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
  const auto figures = measure(runs, {Program{"veldin", veldin, {}}, minimal, floor}, env);
  if (figures) {
    const Figures v = (*figures)[0].medians();
    const Figures m = (*figures)[1].medians();
    const Figures f = (*figures)[2].medians();
    print("veldin", v);
    print("minimal Qt window", m);
    print("floor", f);
    bench::ratio("first frame, floor / minimal", ratio(f.ms, m.ms));
    bench::ratio("memory 3 s later, floor / minimal", ratio(f.later, m.later));
    bench::ratio("memory at frame, veldin / minimal", ratio(v.rss, m.rss));
    const double start = ratio(v.ms, m.ms);
    const double cpu = ratio(v.cpuMs, m.cpuMs);
    const double memory = ratio(v.later, f.later);
    std::printf("start ratio %.2f\ncpu ratio %.2f\nmemory ratio %.2f\n", start, cpu, memory);
  }
  if (orvo.state() != QProcess::NotRunning) {
    orvo.kill();
    orvo.waitForFinished();
  }
  QMetaObject::invokeMethod(&anchor, [&tls] { tls.reset(); }, Qt::BlockingQueuedConnection);
  tlsThread.quit();
  tlsThread.wait();
  return figures ? 0 : 1;
}
