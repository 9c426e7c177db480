#pragma once
// Reading the small files other tools leave in the studio's folders (findings, manifests,
// changelogs, the journal). A file that is missing, not a regular file, unreadable or larger
// than the limit reads as nothing, so every reader falls back the same way.
#include <QByteArray>
#include <QString>

#include <optional>

namespace veldin::Files {

// 16 MiB: far above any file these readers expect, low enough that a stray file cannot exhaust
// memory.
inline constexpr qint64 maxSize = 16 * 1024 * 1024;

// The whole content of the regular file at `path` (symbolic links followed), or nothing.
std::optional<QByteArray> read(const QString& path, qint64 limit = maxSize);
// The same file as strict UTF-8 text (a leading byte-order mark dropped), or nothing when it
// reads as nothing or holds a byte sequence that is not UTF-8.
std::optional<QString> readUtf8(const QString& path, qint64 limit = maxSize);

}  // namespace veldin::Files
