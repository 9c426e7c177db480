#pragma once
// What waits for the user (approvals, escalations, failed runs) and the heartbeat of the whole
// application: one live connection to Orvo that publishes the revision of each state change at
// once, then re-reads the attention list. Decisions are optimistic: the row leaves at once and
// comes back at its place when Orvo refuses.
#include "app/widgets/Wait.h"
#include "core/orvo/Models.h"
#include "core/orvo/PeskClient.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class Today;

// The items of `Today` as a list model: a decision removes its row, a roll-back inserts it
// again, a re-read that changes the list resets it.
class TodayItems final : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { idRole = Qt::UserRole + 1, kindRole, detailRole, dateRole };
  explicit TodayItems(Today* today);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QModelIndex indexOf(const QString& id) const;

 private:
  friend class Today;
  Today* today_;
};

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

  // The decision on one item.
  struct Action {
    enum class Kind { approve, refuse, resolve };
    Kind kind = Kind::approve;
    QString notes;  // resolve: the user's notes, as typed

    static Action approve() { return {Kind::approve, {}}; }
    static Action refuse() { return {Kind::refuse, {}}; }
    static Action resolve(QString notes) { return {Kind::resolve, std::move(notes)}; }
    friend bool operator==(const Action&, const Action&) = default;
  };

  struct Notice {
    QString text;
    bool ok = true;
    friend bool operator==(const Notice&, const Notice&) = default;
  };

  explicit Today(Services services, QObject* parent = nullptr);
  ~Today() override;

  const QList<AttentionItem>& items() const { return items_; }
  TodayItems* list() { return &list_; }
  const QString& status() const { return status_; }
  bool live() const { return live_; }
  const std::optional<quint64>& revision() const { return revision_; }
  const std::optional<Notice>& notice() const { return notice_; }
  const std::optional<QString>& selected() const { return selected_; }
  void setSelected(std::optional<QString> id);
  // The listed item with that identifier, if any.
  std::optional<AttentionItem> item(const QString& id) const;
  // Whether decisions can be sent (a client was made).
  bool connected() const { return client_.has_value(); }

  // The live loop; ends only when stopped or when no client can be made.
  QCoro::Task<void> run();
  // Ends the loop within one pass: the pending call or wait ends early.
  void stop() { cancel(); }
  void cancel();

  // Carries out one decision; reports it through `notice`. An approval or refusal acts on the
  // listed item equal to `item`; a resolution acts on the listed escalation of the same
  // identifier, so notes typed while a re-read refreshed the escalation are not lost.
  QCoro::Task<void> perform(Action action, AttentionItem item);

 signals:
  void itemsChanged();
  void statusChanged();
  void liveChanged();
  void revisionChanged();
  void noticeChanged();
  void selectedChanged();

 private:
  QCoro::Task<bool> pass(PeskClient client, std::shared_ptr<CancelScope> scope);
  void setItems(QList<AttentionItem> items);
  void removeAt(int index);
  void insertAt(int index, AttentionItem item);
  void setStatus(const QString& status);
  void setLive(bool live);
  void setRevision(quint64 revision);
  void failed(std::exception_ptr error);
  void show(const QString& text, bool ok);

  friend class TodayItems;
  Services services_;
  TodayItems list_;
  QList<AttentionItem> items_;
  QString status_;
  bool live_ = false;
  std::optional<quint64> revision_;
  std::optional<Notice> notice_;
  QSet<QString> acting_;
  std::optional<PeskClient> client_;
  std::optional<QString> selected_;
  quint64 generation_ = 0;
  std::shared_ptr<CancelScope> scope_;
  std::shared_ptr<Wake> wake_;
};

}  // namespace veldin
