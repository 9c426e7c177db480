#pragma once
// Monthly budgets in euros per project or family, kept in user defaults as one map from budget
// key ("project:<id>", "family:<slug>") to euros. Every read goes to the store; every write
// replaces the stored map.
//
// One map under one key rather than one setting per budget: an Orvo identifier holding "/" would
// otherwise become a settings group.
#include "core/base/Defaults.h"
#include "core/dashboard/Costs.h"

#include <QMap>
#include <QString>

#include <optional>

namespace veldin {

class Budgets {
 public:
  static inline const QString defaultsKey = QStringLiteral("costs.budgets");

  explicit Budgets(Defaults defaults);

  // Every stored budget. An entry that is not a finite number is skipped, the others stay.
  QMap<QString, double> all() const;
  std::optional<double> budget(const CostTarget& target) const;
  // Stores the amount when it is finite and above 0; removes the target's budget otherwise.
  // The French sentence of a write that failed (the budgets stay as they were).
  std::optional<QString> set(const CostTarget& target, std::optional<double> euros);

 private:
  Defaults defaults_;
};

}  // namespace veldin
