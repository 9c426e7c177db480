/*
 * Reads and rewrites the comma-separated text that lists the sidebar's folded groups.
 */
#include "app/shell/Folding.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace veldin::Folding {

QString initial() { return rawValue(SidebarGroup::more); }

bool isOpen(const QString& folded, SidebarGroup group) {
  return !folded.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(rawValue(group));
}

QString withOpen(const QString& folded, SidebarGroup group, bool open) {
  const QStringList pieces = folded.split(QLatin1Char(','), Qt::SkipEmptyParts);
  // The set removes duplicates: folding "a" in "b,a,b" gives "a,b". Unfolding the last group gives
  // an empty text, which isOpen reads as everything unfolded.
  QSet<QString> set(pieces.begin(), pieces.end());
  if (open)
    set.remove(rawValue(group));
  else
    set.insert(rawValue(group));
  QStringList sorted(set.begin(), set.end());
  // Plain code-point order, as the stored text has always been written.
  std::sort(sorted.begin(), sorted.end());
  return sorted.join(QLatin1Char(','));
}

}  // namespace veldin::Folding
