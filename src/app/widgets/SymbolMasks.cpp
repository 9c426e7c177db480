/*
 * Looks a symbol's mask up by binary search in a constant table.
 */
#include "app/widgets/SymbolMasks.h"

#include <algorithm>
#include <cstring>

namespace veldin::SymbolMasks {

QImage find(const QString& name, int side) {
  const QByteArray key = name.toUtf8();
  // The table is sorted by name, then side.
  const Entry* end = kEntries + kCount;
  // The comparison follows strcmp, so the table must be in byte order of its names.
  const Entry* it = std::lower_bound(kEntries, end, std::pair(key.constData(), side), [](const Entry& e, const auto& k) {
    const int order = std::strcmp(e.name, k.first);
    return order < 0 || (order == 0 && e.side < k.second);
  });
  if (it == end || std::strcmp(it->name, key.constData()) != 0 || it->side != side) return {};
  // The image uses the table's bytes without copying; the stride is passed because rows have no
  // padding.
  return QImage(it->alpha, side, side, side, QImage::Format_Alpha8);
}

}  // namespace veldin::SymbolMasks
