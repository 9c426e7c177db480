#pragma once
// The model of the AI-costs screen: six months of Orvo's cost reports, the families and the
// project tree; the list's rows and names; and, for the selected family or project, the month's
// split by model and its dearest runs. A read that fails says so in a sentence, apart from a
// month or a family list Orvo simply does not have.
#include "app/services/OrvoServices.h"
#include "core/base/Calendar.h"
#include "core/dashboard/Costs.h"
#include "core/orvo/Models.h"

#include <QObject>

#include <optional>

namespace veldin {

class CostsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CostsModel)
 public:
  explicit CostsModel(OrvoServices services = {}, Calendar calendar = Calendar::current(),
                      QObject* parent = nullptr);

  const QStringList& months() const { return months_; }
  const QList<CostReport>& reports() const { return reports_; }
  const QList<Family>& families() const { return families_; }
  const ProjectTree& tree() const { return tree_; }
  const std::optional<CostTarget>& selected() const { return selected_; }
  void setSelected(std::optional<CostTarget> target);
  const std::optional<QList<RunCost>>& runs() const { return runs_; }
  const std::optional<QList<Ranked>>& models() const { return models_; }
  const std::optional<QString>& error() const { return error_; }
  // The sentence of a failed runs read; the runs stay not loaded.
  const std::optional<QString>& runsError() const { return runsError_; }
  bool loaded() const { return loaded_; }

  // The report of the current month, when Orvo gave it.
  std::optional<CostReport> current() const;
  bool hasModelSplit() const;
  // This month's project rows that cost something, dearest first.
  QList<ProjectCost> projects() const;
  QString name(const CostTarget& target) const;
  const OrvoServices& services() const { return services_; }

  QCoro::Task<void> load();
  QCoro::Task<void> loadRuns();

 signals:
  void changed();
  void selectedChanged();

 private:
  OrvoServices services_;
  Calendar calendar_;
  QStringList months_;
  QList<CostReport> reports_;
  QList<Family> families_;
  ProjectTree tree_;
  std::optional<CostTarget> selected_;
  std::optional<QList<RunCost>> runs_;
  std::optional<QList<Ranked>> models_;
  std::optional<QString> error_;
  std::optional<QString> runsError_;
  bool loaded_ = false;
  int loads_ = 0;
  int runLoads_ = 0;
};

}  // namespace veldin
