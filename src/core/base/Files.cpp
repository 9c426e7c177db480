#include "core/base/Files.h"

#include <QFile>
#include <QFileInfo>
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

}  // namespace veldin::Files
