#pragma once
// The dashboard's model: the input of the last successful load and the load itself, which
// coalesces: a load asked for while one runs runs once more after it.
#include "core/dashboard/Dashboard.h"
#include "core/orvo/PeskClient.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veldin {

class DashboardModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DashboardModel)
 public:
  struct Services {
    // Gathers the dashboard input from Orvo; throws what the client throws.
    std::function<QCoro::Task<DashboardInput>()> fetch;
    std::function<QDateTime()> clock;
  };

  explicit DashboardModel(Services services, QObject* parent = nullptr);

  const std::optional<DashboardInput>& input() const { return input_; }
  const std::optional<QString>& error() const { return error_; }
  const std::optional<QDateTime>& updated() const { return updated_; }
  bool loading() const { return loading_; }
  // How many loads went out, for the tests of the coalescing.
  int loads() const { return loads_; }

  QCoro::Task<void> load();

  // The input from Orvo with a client of the key file.
  static QCoro::Task<DashboardInput> gather();
  static QCoro::Task<DashboardInput> gatherWith(PeskClient client);

 signals:
  void inputChanged();
  void errorChanged();
  void loadingChanged();

 private:
  Services services_;
  std::optional<DashboardInput> input_;
  std::optional<QString> error_;
  std::optional<QDateTime> updated_;
  bool loading_ = false;
  bool again_ = false;
  int loads_ = 0;
};

}  // namespace veldin
