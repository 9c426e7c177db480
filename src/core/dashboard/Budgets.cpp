/*
 * Keeps budgets in user defaults without caching them. Reads go through all(), which filters the
 * stored map; set() changes that filtered map and writes it back whole.
 */
#include "core/dashboard/Budgets.h"

#include <QVariantMap>

#include <cmath>

namespace veldin {

namespace {
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}
}  // namespace

Budgets::Budgets(Defaults defaults) : defaults_(std::move(defaults)) {}

QMap<QString, double> Budgets::all() const {
  QMap<QString, double> out;
  const QVariant stored = defaults_.value(defaultsKey);
  if (stored.typeId() != QMetaType::QVariantMap) return out;
  const QVariantMap map = stored.toMap();
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    // One unreadable entry costs only itself: dropping the whole map here would let the next
    // `set` write the loss back.
    if (!isNumber(it.value())) continue;
    const double euros = it.value().toDouble();
    if (std::isfinite(euros)) out.insert(it.key(), euros);
  }
  return out;
}

std::optional<double> Budgets::budget(const CostTarget& target) const {
  const auto map = all();
  const auto it = map.constFind(target.key());
  if (it == map.cend()) return std::nullopt;
  return *it;
}

std::optional<QString> Budgets::set(const CostTarget& target, std::optional<double> euros) {
  // Starts from what all() could read, so entries it skipped are gone from the store once this
  // write succeeds.
  QMap<QString, double> map = all();
  // No amount, 0, a negative, NaN and infinity all lead to removal, which does nothing to the map
  // when the target has no budget.
  if (euros && std::isfinite(*euros) && *euros > 0)
    map.insert(target.key(), *euros);
  else
    map.remove(target.key());
  QVariantMap stored;
  for (auto it = map.cbegin(); it != map.cend(); ++it) stored.insert(it.key(), it.value());
  return defaults_.setValue(defaultsKey, stored);
}

}  // namespace veldin
