/*
 * Holds the debug console's messages and, when keeping is on, writes them to disk after a short
 * wait. Batches come in on the receiver's thread and are queued to the model's, where they either
 * wait in held_ or are merged into messages_. Merges and clears ask for a save, and only the
 * latest request still standing after its wait writes, so a burst ends in one write. The model's
 * state is touched on its own thread alone; the background job gets copies.
 */
#include "app/insights/DebugModel.h"

#include "core/base/Text.h"
#include "core/base/Async.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace veldin {

namespace {
// Written off the main thread; a failure is left for the next change to try again. (Built outside
// the coroutine: g++ 12 mishandles lambda captures inside a co_await expression.)
QFuture<void> writeInBackground(DebugModel::Saver save, QList<DebugMessage> list, QString file) {
  // The job owns all that it uses, so it may finish after the model is gone. An exception stops
  // here; otherwise the future would carry it into the coroutine that awaits the write.
  return QtConcurrent::run(Async::backgroundPool(), [save = std::move(save), list = std::move(list), file = std::move(file)] {
    try {
      save(list, file);
    } catch (...) {
    }
  });
}
}  // namespace

DebugModel::DebugModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  keep_ = services_.defaults.value(keepKey).toBool();
}

DebugModel::~DebugModel() {
  // The receiver's thread stops before the model goes: no callback reaches a dead model.
  receiver_.reset();
}

QString DebugModel::defaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/debug.json");
}

DebugModel::Services DebugModel::standardServices() {
  return {Defaults::standard(),
          defaultFile(),
          [](DebugReceiver::Received received, DebugReceiver::State state) {
            return std::make_unique<DebugReceiver>(std::move(received), std::move(state));
          },
          DebugWire::port,
          [](std::chrono::milliseconds delay) -> QCoro::Task<void> { co_await QCoro::sleepFor(delay); },
          [](const QList<DebugMessage>& messages, const QString& path) { DebugLog::save(messages, path); }};
}

DebugModel& DebugModel::shared() {
  // The application object has to exist at the first call: as the parent, it deletes the model and
  // with it the receiver.
  static DebugModel* model = new DebugModel(standardServices(), QCoreApplication::instance());
  return *model;
}

void DebugModel::start() {
  if (receiver_) return;
  // Loaded before the receiver starts, so the first batch is merged into the kept list.
  if (keep_) setMessages(DebugLog::load(services_.file));
  // The receiver calls back on its own thread; each call hops to this object's thread, in order.
  receiver_ = services_.makeReceiver(
      [this](QList<DebugMessage> batch) {
        QMetaObject::invokeMethod(this, [this, batch = std::move(batch)] { receive(batch); }, Qt::QueuedConnection);
      },
      [this](bool listening, std::optional<QString> problem) {
        QMetaObject::invokeMethod(
            this, [this, listening, problem = std::move(problem)] { setState(listening, problem); },
            Qt::QueuedConnection);
      });
  receiver_->start(services_.port);
}

void DebugModel::receive(const QList<DebugMessage>& batch) {
  if (paused_) {
    held_.append(batch);
    // The oldest are at the front, as batches are appended. With 4,990 held and 30 arriving there
    // are 5,020: the first 20 go and dropped_ grows by 20.
    if (held_.size() > maxHeld) {
      const qsizetype extra = held_.size() - maxHeld;
      held_.remove(0, extra);
      dropped_ += extra;
    }
    emit heldChanged();
    return;
  }
  setMessages(DebugLog::apply(batch, messages_));
  save();
}

void DebugModel::togglePause() {
  paused_ = !paused_;
  emit pausedChanged();
  if (paused_ || held_.isEmpty()) return;
  // held_ is emptied before the signal, so listeners find nothing waiting. paused_ is already
  // false, so receive() merges the batch instead of holding it again.
  const QList<DebugMessage> batch = std::exchange(held_, {});
  emit heldChanged();
  receive(batch);
}

void DebugModel::clear() {
  QList<DebugMessage> rest;
  for (const DebugMessage& m : messages_)
    if (!filter_.keep(m)) rest.append(m);
  setMessages(std::move(rest));
  save();
}

void DebugModel::setFilter(DebugFilter filter) {
  if (filter == filter_) return;
  filter_ = std::move(filter);
  emit filterChanged();
}

QList<DebugMessage> DebugModel::shown() const {
  QList<DebugMessage> out;
  for (const DebugMessage& m : messages_)
    if (filter_.keep(m)) out.append(m);
  return out;
}

QStringList DebugModel::projects() const {
  QStringList out;
  for (const DebugMessage& m : messages_)
    if (!out.contains(m.project)) out.append(m.project);
  Text::sortLikeFileBrowser(out, [](const QString& p) { return p; });
  return out;
}

QStringList DebugModel::levels() const {
  QStringList out;
  for (const DebugMessage& m : messages_)
    if (!out.contains(m.kind)) out.append(m.kind);
  std::sort(out.begin(), out.end());
  return out;
}

void DebugModel::setKeep(bool keep) {
  if (keep == keep_) return;
  keep_ = keep;
  services_.defaults.setValue(keepKey, keep);
  emit keepChanged();
  if (keep_) {
    save();
  } else {
    ++saveGeneration_;
    QFile::remove(services_.file);
  }
}

void DebugModel::setMessages(QList<DebugMessage> messages) {
  // A list equal to the present one stops here and emits nothing.
  if (messages == messages_) return;
  messages_ = std::move(messages);
  emit messagesChanged();
}

void DebugModel::setState(bool listening, std::optional<QString> problem) {
  if (listening != listening_) {
    listening_ = listening;
    emit listeningChanged();
  }
  if (problem != problem_) {
    problem_ = std::move(problem);
    emit problemChanged();
  }
}

void DebugModel::save() {
  if (!keep_) return;
  saveLater(++saveGeneration_);
}

// Each request carries its own number. If three come within a second as 5, 6 and 7, the first two
// wake to find saveGeneration_ at 7 and stop; the third writes the list as it stands then.
QCoro::Task<void> DebugModel::saveLater(quint64 generation) {
  QPointer<DebugModel> self(this);
  co_await services_.sleep(std::chrono::seconds(1));
  // `self` is tested first: the model may have been destroyed during the wait, and the other two
  // tests read its members.
  if (!self || generation != saveGeneration_ || !keep_) co_return;
  co_await writeInBackground(services_.save, messages_, services_.file);
}

}  // namespace veldin
