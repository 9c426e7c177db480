#pragma once
// The command-line modes that scripts use: the Orvo smoke test and its printed lines. Every
// mode writes to standard output only; a failure is one "erreur:" line and status 1.
#include "core/base/Http.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace veldin::Modes {

// Receives one whole line, without its line end.
using Print = std::function<void(const QString& line)>;

// ["a", "b \"c\""]: each element quoted, quotes and backslashes escaped; [] when empty.
QString listForm(const QStringList& items);

// The smoke test of the local Orvo, step by step, each line printed as its step succeeds; gives
// the exit status (1 after the "erreur:" line of the first failure).
QCoro::Task<int> check(std::shared_ptr<HttpSession> session, Print print);

// Writes text to standard output as UTF-8 and flushes it.
void writeOut(const QByteArray& bytes);
void printLine(const QString& line);

}  // namespace veldin::Modes
