#include "core/base/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace veldin::Files {

std::optional<QByteArray> read(const QString& path, qint64 limit) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read one byte past the limit: a file that grows while it is read is still refused.
  QByteArray data;
  while (data.size() <= limit) {
    const QByteArray chunk = file.read(std::min<qint64>(limit + 1 - data.size(), 1 << 20));
    if (chunk.isEmpty()) break;
    data += chunk;
  }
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
