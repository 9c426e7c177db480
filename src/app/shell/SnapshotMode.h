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

}  // namespace veldin::Modes
