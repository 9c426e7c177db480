#include "core/base/Files.h"

#include <QFile>
#include <QFileInfo>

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

}  // namespace veldin::Files
