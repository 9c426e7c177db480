#include "platform/OrvoKeySource.h"

#include <QProcess>

namespace veldin {

ToolKeySource::ToolKeySource(QString program, QStringList arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

std::optional<QByteArray> ToolKeySource::read() {
  QProcess tool;
  tool.setStandardErrorFile(QProcess::nullDevice());
  tool.start(program_, arguments_);
  if (!tool.waitForStarted()) return std::nullopt;
  // A keychain prompt may keep the tool waiting; it is given a generous but bounded time.
  if (!tool.waitForFinished(120'000)) {
    tool.kill();
    tool.waitForFinished(1000);
    return std::nullopt;
  }
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
  return tool.readAllStandardOutput();
}

std::shared_ptr<ToolKeySource> ToolKeySource::securityTool() {
  return std::make_shared<ToolKeySource>(
      QStringLiteral("/usr/bin/security"),
      QStringList{QStringLiteral("find-generic-password"), QStringLiteral("-s"), QStringLiteral("pesk"),
                  QStringLiteral("-a"), QStringLiteral("mailbox"), QStringLiteral("-w")});
}

std::shared_ptr<OrvoKeySource> OrvoKeySource::platform() {
#if defined(Q_OS_MACOS)
  return ToolKeySource::securityTool();
#else
  return std::make_shared<NoMailboxSource>();
#endif
}

}  // namespace veldin
