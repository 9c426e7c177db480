#include "core/base/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace veldin::Files {

namespace {
// What is read at a time past the size the file gave (a file that grows, or one whose size is
// not known, such as a pipe or a file of the proc folder).
constexpr qint64 kChunk = 64 * 1024;
}  // namespace

std::optional<QByteArray> read(const QString& path, qint64 limit) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read one byte past the limit: a file that grows while it is read is still refused. The
  // buffer is the size the file has (a key file is a few bytes), not the size of the limit: a
  // buffer of megabytes, even freed at once, leaves the process holding more memory for good.
  QByteArray data;
  qint64 filled = 0;
  const qint64 size = file.size();
  for (;;) {
    // What the file says it holds and one byte to find its end; past that (a file that grew, or
    // one whose size is not known), a chunk at a time.
    const qint64 want = filled <= size ? size + 1 : filled + kChunk;
    data.resize(std::min<qint64>(limit + 1, want));
    if (data.size() <= filled) break;
    const qint64 got = file.read(data.data() + filled, data.size() - filled);
    if (got <= 0) break;
    filled += got;
  }
  data.resize(filled);
  if (file.error() != QFileDevice::NoError || data.size() > limit) return std::nullopt;
  return data;
}

std::optional<QString> readUtf8(const QString& path, qint64 limit) {
  const auto data = read(path, limit);
  if (!data) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(*data);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

std::optional<QString> replace(const QString& path, const QByteArray& data,
                               std::optional<QFileDevice::Permissions> permissions) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (permissions && !file.setPermissions(*permissions)) {
    const QString why = file.errorString();
    file.cancelWriting();
    return why;
  }
  // A write may take only part of the bytes (a full disk, a size limit) without any error set:
  // the count is what tells.
  if (file.write(data) != data.size()) {
    const QString why =
        file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("écriture interrompue");
    file.cancelWriting();
    return why;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace veldin::Files
