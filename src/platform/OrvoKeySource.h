#pragma once
// Where Orvo keeps the key of its cloud mailbox. On macOS it is Orvo's login-keychain item
// (service "pesk", account "mailbox"), read with the system's keychain tool; no such item is
// known on Linux, so the source there never has a key.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace veldin {

class OrvoKeySource {
 public:
  virtual ~OrvoKeySource() = default;
  // The tool's output as it printed it; nothing when it cannot start or exits non-zero.
  virtual std::optional<QByteArray> read() = 0;

  // The source of this platform.
  static std::shared_ptr<OrvoKeySource> platform();
};

// Runs a program and gives its standard output when it exits with status 0; its standard error
// goes to the null device, and it never goes through a shell.
class ToolKeySource final : public OrvoKeySource {
 public:
  ToolKeySource(QString program, QStringList arguments);
  std::optional<QByteArray> read() override;

  // "/usr/bin/security find-generic-password -s pesk -a mailbox -w".
  static std::shared_ptr<ToolKeySource> securityTool();

 private:
  QString program_;
  QStringList arguments_;
};

class NoMailboxSource final : public OrvoKeySource {
 public:
  std::optional<QByteArray> read() override { return std::nullopt; }
};

}  // namespace veldin
