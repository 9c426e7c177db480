#pragma once
// The "--snapshot" mode: the dashboard drawn from Orvo's data into a PNG 1180 points wide.
#include "core/orvo/PeskClient.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veldin::Modes {

// Fetches the input, computes the board, draws it and writes the file; prints "snapshot: PATH"
// or the "erreur:" line; gives the exit status.
QCoro::Task<int> snapshot(std::function<PeskClient()> orvo, QString path, std::optional<QString> family,
                          bool dark, std::function<void(const QString&)> print);

// Why the path argument of "--snapshot", as the command line gave its bytes, cannot be written
// to: no path at all (missing or empty), bytes that are not UTF-8 (the file would get another name), or something other than a
// regular file already there. Nothing when the snapshot may go ahead.
std::optional<QString> snapshotTargetProblem(const QByteArray& argument);

}  // namespace veldin::Modes
