#pragma once
// The products screen's model: every Orvo project, the product tree grouped by family, the
// month's costs, the escalated and sandbox projects, and the screen's navigation. The root window
// owns one for the window's life; the tree, the link sheet and the product detail share it.
#include "app/services/OrvoServices.h"
#include "core/base/Calendar.h"
#include "core/orvo/models/CostReports.h"
#include "core/orvo/models/Projects.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veldin {

class CancelScope;

class ProductsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProductsModel)
 public:
  explicit ProductsModel(OrvoServices services, Calendar calendar = Calendar::current(),
                         QObject* parent = nullptr);
  ~ProductsModel() override;

  const QList<Project>& projects() const { return projects_; }
  const QList<FamilyGroup>& groups() const { return groups_; }
  const QList<Family>& families() const { return families_; }
  const QSet<QString>& escalated() const { return escalated_; }
  const QSet<QString>& sandbox() const { return sandbox_; }
  const std::optional<Project>& linking() const { return linking_; }
  const std::optional<CostReport>& costs() const { return costs_; }
  const std::optional<QString>& error() const { return error_; }
  bool loaded() const { return loaded_; }
  const QList<Project>& path() const { return path_; }
  const std::optional<QString>& docs() const { return docs_; }
  bool loading() const { return loading_; }

  void setLinking(std::optional<Project> project);
  void setPath(QList<Project> path);
  void setDocs(std::optional<QString> projectID);

  // The families a master product may move to: Orvo's, without the creative one.
  QList<Family> choosableFamilies() const;
  // No parent, or a parent that is not listed.
  bool isMaster(const Project& project) const;

  // Reads Orvo and refreshes the fields; never throws, the outcome is in error(). A call while
  // a load runs waits for it and for one more load started after the call (several such calls
  // share that one), so whoever awaits sees data read after its own call.
  QCoro::Task<void> load();
  // How many loads have started (the main window's reloads are counted in its tests).
  int loads() const { return started_; }

  const OrvoServices& services() const { return services_; }

 signals:
  void projectsChanged();
  void groupsChanged();
  void familiesChanged();
  void escalatedChanged();
  void sandboxChanged();
  void linkingChanged();
  void costsChanged();
  void errorChanged();
  void loadedChanged();
  void pathChanged();
  void docsChanged();
  void loadingChanged();
  // One load has ended (the internal hand-over to the callers waiting for it).
  void loadEnded();

 private:
  QCoro::Task<void> runLoads();
  QCoro::Task<void> loadOnce();
  void setError(std::optional<QString> error);
  void setLoading(bool loading);
  void setLoaded(bool loaded);

  OrvoServices services_;
  Calendar calendar_;
  QList<Project> projects_;
  QList<FamilyGroup> groups_;
  QList<Family> families_;
  QSet<QString> escalated_;
  QSet<QString> sandbox_;
  std::optional<Project> linking_;
  std::optional<CostReport> costs_;
  std::optional<QString> error_;
  bool loaded_ = false;
  QList<Project> path_;
  std::optional<QString> docs_;
  bool loading_ = false;
  bool queued_ = false;
  int started_ = 0;
  int finished_ = 0;
  std::shared_ptr<CancelScope> scope_;
};

}  // namespace veldin
