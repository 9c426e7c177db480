#pragma once
// The products screen's model: the projects and their family groups, whether a load has ended,
// and the screen's navigation (the path shown and the project whose documentation opens).
#include "core/orvo/Models.h"
#include "core/orvo/PeskClient.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veldin {

class ProductsModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProductsModel)
 public:
  struct Fetched {
    QList<Project> projects;
    QList<Family> families;
  };
  struct Services {
    std::function<QCoro::Task<Fetched>()> fetch;
  };

  explicit ProductsModel(Services services, QObject* parent = nullptr);

  // Returns at once while a load runs.
  QCoro::Task<void> load();
  bool loaded() const { return loaded_; }
  const QList<Project>& projects() const { return projects_; }
  const QList<FamilyGroup>& groups() const { return groups_; }
  const std::optional<QString>& error() const { return error_; }
  int loads() const { return loads_; }

  const QList<Project>& path() const { return path_; }
  void setPath(QList<Project> path);
  const std::optional<QString>& docs() const { return docs_; }
  void setDocs(std::optional<QString> docs);

  static QCoro::Task<Fetched> gather();
  static QCoro::Task<Fetched> gatherWith(PeskClient client);

 signals:
  void projectsChanged();
  void pathChanged();
  void docsChanged();

 private:
  Services services_;
  bool loading_ = false;
  bool loaded_ = false;
  int loads_ = 0;
  QList<Project> projects_;
  QList<FamilyGroup> groups_;
  std::optional<QString> error_;
  QList<Project> path_;
  std::optional<QString> docs_;
};

}  // namespace veldin
