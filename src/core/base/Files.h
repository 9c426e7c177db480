#pragma once
// Reading the small files other tools leave in the studio's folders (findings, manifests,
// changelogs, the journal). A file that is missing, not a regular file, unreadable or larger
// than the limit reads as nothing, so every reader falls back the same way. And the one way
// this application replaces a file of its own.
#include <QByteArray>
#include <QFileDevice>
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

// Writes `data` as the whole file at `path`: written aside, then moved over whatever file was
// there, so a reader never sees half of it and the old file stays whole when anything fails (a
// write cut short by a full disk included). With `permissions`, the new file gets them. The
// file system's error text, or nothing when the file is in place.
std::optional<QString> replace(const QString& path, const QByteArray& data,
                               std::optional<QFileDevice::Permissions> permissions = std::nullopt);

}  // namespace veldin::Files
