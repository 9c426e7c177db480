#pragma once
// The debug console's state: the messages the local receiver hands over, the receiver's
// listening state, the pause that holds new messages back, and the optional keeping of the list
// on disk between launches. One process-wide instance owns the one receiver.
#include "core/base/Defaults.h"
#include "core/local/Debug.h"
#include "core/local/DebugReceiver.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veldin {

class DebugModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(DebugModel)

 public:
  static inline const QString keepKey = QStringLiteral("debugKeep");
  // While paused, at most this many messages wait; past it the oldest held are dropped.
  static constexpr qsizetype maxHeld = 5'000;

  using ReceiverFactory =
      std::function<std::unique_ptr<DebugReceiver>(DebugReceiver::Received, DebugReceiver::State)>;
  using Sleeper = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
  using Saver = std::function<void(const QList<DebugMessage>&, const QString& path)>;

  struct Services {
    Defaults defaults;
    QString file;  // the kept log
    ReceiverFactory makeReceiver;
    quint16 port = DebugWire::port;
    Sleeper sleep;
    Saver save;  // runs off the main thread
  };

  explicit DebugModel(Services services, QObject* parent = nullptr);
  ~DebugModel() override;

  // The process's model: the standard defaults, debug.json in the application's data folder,
  // a receiver on 127.0.0.1:23517.
  static DebugModel& shared();
  static Services standardServices();
  static QString defaultFile();

  // Once: restores the kept list when keeping is on, then starts the receiver.
  void start();
  // One batch from the receiver: held while paused, merged into the list otherwise.
  void receive(const QList<DebugMessage>& batch);
  // Pauses, or resumes and applies everything held as one batch.
  void togglePause();
  // Removes what the filter shows (everything with the empty filter); the held stay.
  void clear();

  const DebugFilter& filter() const { return filter_; }
  void setFilter(DebugFilter filter);
  // The messages the filter keeps, newest first.
  QList<DebugMessage> shown() const;
  // The distinct projects, sorted like file names; the distinct kinds, in code order.
  QStringList projects() const;
  QStringList levels() const;

  const QList<DebugMessage>& messages() const { return messages_; }
  bool listening() const { return listening_; }
  const std::optional<QString>& problem() const { return problem_; }
  bool paused() const { return paused_; }
  const QList<DebugMessage>& held() const { return held_; }
  // Held messages dropped because the pause outlasted `maxHeld`.
  qsizetype droppedWhilePaused() const { return dropped_; }
  bool keep() const { return keep_; }
  // Stored at once; on: the list is written a second later; off: the kept file is deleted.
  void setKeep(bool keep);
  bool started() const { return receiver_ != nullptr; }

 signals:
  void messagesChanged();
  void listeningChanged();
  void problemChanged();
  void pausedChanged();
  void heldChanged();
  void keepChanged();
  void filterChanged();

 private:
  void setMessages(QList<DebugMessage> messages);
  void setState(bool listening, std::optional<QString> problem);
  void save();
  QCoro::Task<void> saveLater(quint64 generation);

  Services services_;
  QList<DebugMessage> messages_;
  bool listening_ = false;
  std::optional<QString> problem_;
  bool paused_ = false;
  QList<DebugMessage> held_;
  DebugFilter filter_;
  qsizetype dropped_ = 0;
  bool keep_ = false;
  std::unique_ptr<DebugReceiver> receiver_;
  quint64 saveGeneration_ = 0;  // a newer save, or turning keep off, cancels a waiting one
};

}  // namespace veldin
