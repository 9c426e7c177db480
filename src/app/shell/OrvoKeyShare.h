#pragma once
// Copies Orvo's mailbox key into the shared keychain item the phone companion reads, checks the
// copy and sums the outcome up in one French line ("Pas envoyée : …" on any failure). Runs one
// at a time: the launch's background share and the settings button never interleave.
#include "core/base/Defaults.h"
#include "platform/OrvoKeySource.h"

#include <QDateTime>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class OrvoKeyShare {
 public:
  // The shared copy of the key (the synchronised item of account "orvo-mailbox").
  struct SharedCopy {
    // The synchronised copy's value; the status is not used here.
    std::function<std::optional<QString>()> lookup;
    // Writes the key; the keychain status (0: done).
    std::function<int(const QString& key)> write;
    // Reads the copy back: nothing when it holds the key, else what is wrong.
    std::function<std::optional<QString>(const QString& key)> check;
    // A keychain status as a French sentence with its code.
    std::function<QString(int status)> explain;
  };

  static constexpr auto sentAtKey = "orvoKeySentAt";

  OrvoKeyShare(std::shared_ptr<OrvoKeySource> source, SharedCopy copy, Defaults defaults,
               std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

  // The process-wide share: this platform's source and shared item, the standard defaults.
  static OrvoKeyShare& shared();

  // Runs a share (blocking while the keychain tool runs) and gives its line; also kept in state.
  QString sync();
  // The line of the last run in this process; "pas encore vérifiée" before any.
  QString state() const;

  // The trimmed source when it must be written: nothing for no source, a blank one, or one equal
  // to the shared copy.
  static std::optional<QString> needsCopy(const std::optional<QString>& source,
                                          const std::optional<QString>& shared);

 private:
  QString run();
  QString sentLine();

  std::shared_ptr<OrvoKeySource> source_;
  SharedCopy copy_;
  Defaults defaults_;
  std::function<QDateTime()> now_;
  QMutex running_;
  mutable QMutex stateMutex_;
  QString state_;
};

}  // namespace veldin
