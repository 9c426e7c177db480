#pragma once
// The releases screen's model: every product's release state from Orvo, the check and publishing
// jobs it starts or finds running (polled every second until they end), and the hub's release
// history, into which it writes the published versions the hub lacks.
#include "app/services/HubServices.h"
#include "app/services/OrvoServices.h"
#include "core/hub/Tessaret.h"
#include "core/orvo/models/Releases.h"
#include "platform/SecretStore.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veldin {

class TessaretSession;

class ReleasesModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ReleasesModel)
 public:
  struct Services {
    OrvoServices orvo;
    // The hub session, the keychain with its token, the hub's (and forum's) send function.
    HubServices hub;
  };

  explicit ReleasesModel(Services services, QObject* parent = nullptr);
  ~ReleasesModel() override;

  const Services& services() const { return services_; }
  const std::optional<ReleasesState>& state() const { return state_; }
  const std::optional<QString>& error() const { return error_; }
  const QMap<QString, ReleaseJob>& jobs() const { return jobs_; }
  const std::optional<QString>& history() const { return history_; }

  // Reads the list, follows the unfinished jobs Orvo reports that no loop follows, then records
  // the missing releases in the hub. Of overlapping loads, the last started writes.
  QCoro::Task<void> load();
  // Asks Orvo to check or publish the product and follows the job it returns. The product counts
  // as running from the call until Orvo answers.
  QCoro::Task<void> start(ReleaseInfo info, bool publish);
  // A job of the project is being asked for or followed and has not ended.
  bool running(const QString& projectID) const;
  // The checks to show: the job's when it reported some (even none), else the info's.
  QList<ReleaseGate> gates(const ReleaseInfo& info) const;

  // The sentence of a refused start.
  static QString startFailure(std::exception_ptr error);
  // The history note of a recording answer; nothing for none.
  static std::optional<QString> historyNote(const TessaretAPI::Answer<QStringList>& answer);

 signals:
  void stateChanged();
  void errorChanged();
  void jobsChanged();
  void historyChanged();

 private:
  void follow(const QString& projectID, ReleaseJob job);
  QCoro::Task<void> poll(QString projectID);
  // A load that leaves one project's job alone (the reload after its loop gave up).
  QCoro::Task<void> loadSkipping(QString skipped);
  QCoro::Task<void> record(quint64 generation);
  void setJob(const QString& projectID, ReleaseJob job);
  void setError(std::optional<QString> error);
  void setHistory(std::optional<QString> history);

  Services services_;
  std::optional<ReleasesState> state_;
  std::optional<QString> error_;
  QMap<QString, ReleaseJob> jobs_;
  std::optional<QString> history_;
  QSet<QString> polling_;   // one loop per project
  QSet<QString> starting_;  // asked for, Orvo has not answered yet
  quint64 generation_ = 0;
};

}  // namespace veldin
