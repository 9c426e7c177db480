#pragma once
// The apps-health screen's model: one health row per family app (feed version, its age, open
// and severe hub bugs, the release checks' tests, alerts) and the dependency audit of the same
// apps, read from the local checkouts off the GUI thread.
#include "app/services/OrvoServices.h"
#include "core/hub/Bugs.h"
#include "core/insights/AppHealth.h"
#include "core/insights/Dependencies.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veldin {

class HealthModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(HealthModel)
 public:
  struct Services {
    OrvoServices orvo;
    // The open hub bugs and ideas of every product; nothing when they cannot be counted.
    std::function<QCoro::Task<std::optional<QList<Bug>>>()> openBugs;
    Dependencies::GitRunner git = Dependencies::systemGit();
    std::function<QString()> sites = [] { return Dependencies::sites(); };
  };

  explicit HealthModel(Services services, QObject* parent = nullptr);
  ~HealthModel() override;

  const QList<AppHealth>& apps() const { return apps_; }
  const QList<AppDependencies>& deps() const { return deps_; }
  const std::optional<QString>& error() const { return error_; }
  bool loading() const { return loading_; }
  bool noBugs() const { return noBugs_; }
  // Git could not be started for the audit: "Impossible de lancer git : …".
  const std::optional<QString>& auditProblem() const { return auditProblem_; }
  const Services& services() const { return services_; }

  // Of overlapping loads the last started writes; a load that does not finish stores nothing.
  QCoro::Task<void> load();

 signals:
  void changed();

 private:
  Services services_;
  QList<AppHealth> apps_;
  QList<AppDependencies> deps_;
  std::optional<QString> error_;
  std::optional<QString> auditProblem_;
  bool loading_ = false;
  bool noBugs_ = false;
  quint64 generation_ = 0;
};

}  // namespace veldin
