#pragma once
// Small readers for assertions on lists of records.
#include <QList>
#include <QString>
#include <QStringList>

namespace veldin::test {

// One text member of every record, in order: pluck(runs, &Run::runID).
template <typename T, typename M>
QStringList pluck(const QList<T>& items, M T::*member) {
  QStringList out;
  for (const auto& item : items) out << QString(item.*member);
  return out;
}

// The `id` of every record, in order.
template <typename T>
QStringList ids(const QList<T>& items) {
  return pluck(items, &T::id);
}

}  // namespace veldin::test
