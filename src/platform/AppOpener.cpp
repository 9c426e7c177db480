/*
 * Hands addresses to the desktop's opener program, after checking that schemes other than http and
 * https have a registered handler. The process shares one opener, created by the factory in
 * sharedOpener unless setShared puts another in place.
 */
#include "platform/AppOpener.h"

#include "platform/ProcessWide.h"

#include <QProcess>
#include <QStandardPaths>

namespace veldin {

namespace {
ProcessWide<AppOpener>& sharedOpener() {
  static ProcessWide<AppOpener> opener([] { return std::make_shared<DesktopOpener>(); });
  return opener;
}
}  // namespace

std::shared_ptr<AppOpener> AppOpener::shared() { return sharedOpener().get(); }

void AppOpener::setShared(std::shared_ptr<AppOpener> opener) { sharedOpener().set(std::move(opener)); }

bool DesktopOpener::hasHandler(const QString& scheme) {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  // Without this tool the question cannot be answered, and the scheme counts as having no handler.
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (program.isEmpty()) return false;
  QProcess query;
  query.setStandardErrorFile(QProcess::nullDevice());
  query.start(program, {QStringLiteral("query"), QStringLiteral("default"),
                        QStringLiteral("x-scheme-handler/") + scheme});
  // Blocks the caller for up to 3 seconds. A query that overruns is killed, then waited for
  // briefly so that the QProcess is not destroyed while its program still runs.
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return false;
  }
  // The tool prints the handler's name, so empty output means none is registered, even with exit
  // code 0.
  return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
         !query.readAllStandardOutput().trimmed().isEmpty();
#else
  Q_UNUSED(scheme);
  return true;  // the system's own opener answers truthfully here
#endif
}

bool DesktopOpener::open(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme();
  const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
  if (!web && !hasHandler(scheme)) return false;
  // The desktop's own opener, as a process with the address as its one argument (no shell).
#if defined(Q_OS_MACOS)
  const QString program = QStringLiteral("/usr/bin/open");
#else
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (program.isEmpty()) return false;
#endif
  // True means only that the opener started. Encoding turns a space into %20.
  return QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)});
}

}  // namespace veldin
