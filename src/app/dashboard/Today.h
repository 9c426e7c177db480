#pragma once
// What waits for the user (approvals, escalations, failed runs) and the heartbeat of the whole
// application: one live connection to Orvo that publishes the revision of each state change at
// once, then re-reads the attention list.
#include "app/widgets/Wait.h"
#include "core/orvo/Models.h"
#include "core/orvo/PeskClient.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class Today final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(Today)
 public:
  struct Services {
    // Makes the Orvo client from the key file; throws PeskError::noKey without one.
    std::function<PeskClient()> client = [] { return PeskClient::local(); };
    Sleeper sleep = Waits::timer();
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
  };

  explicit Today(Services services, QObject* parent = nullptr);
  ~Today() override;

  const QList<AttentionItem>& items() const { return items_; }
  const QString& status() const { return status_; }
  bool live() const { return live_; }
  const std::optional<quint64>& revision() const { return revision_; }

  // The live loop; ends only when cancelled or when no client can be made.
  QCoro::Task<void> run();
  // Ends the loop within one pass: the pending call or wait ends early.
  void cancel();

 signals:
  void itemsChanged();
  void statusChanged();
  void liveChanged();
  void revisionChanged();

 private:
  QCoro::Task<bool> pass(PeskClient client, std::shared_ptr<CancelScope> scope);
  void setItems(QList<AttentionItem> items);
  void setStatus(const QString& status);
  void setLive(bool live);
  void setRevision(quint64 revision);
  void failed(std::exception_ptr error);

  Services services_;
  QList<AttentionItem> items_;
  QString status_;
  bool live_ = false;
  std::optional<quint64> revision_;
  QSet<QString> acting_;
  quint64 generation_ = 0;
  std::shared_ptr<CancelScope> scope_;
  std::shared_ptr<Wake> wake_;
};

}  // namespace veldin
