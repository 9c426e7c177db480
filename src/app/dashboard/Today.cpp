#include "app/dashboard/Today.h"

#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/SSE.h"

#include <QPointer>

#include <algorithm>

namespace veldin {

Today::Today(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), status_(QString::fromUtf8("Connexion à Orvo…")) {}

Today::~Today() { cancel(); }

void Today::cancel() {
  ++generation_;
  if (scope_) scope_->cancel();
  if (wake_) wake_->wake();
}

QCoro::Task<void> Today::run() {
  QPointer<Today> self(this);
  std::optional<PeskClient> made;
  try {
    made = services_.client();
  } catch (const PeskError& e) {
    setStatus(e.errorDescription());
    co_return;
  } catch (...) {
    setStatus(PeskError::unreachable(std::current_exception()).value_or(status_));
    co_return;
  }
  const quint64 generation = ++generation_;
  double delay = 2;
  while (self && generation == generation_) {
    scope_ = CancelScope::make();
    const std::shared_ptr<CancelScope> scope = scope_;
    const bool changed = co_await pass(made->within(scope), scope);
    if (!self || generation != generation_) co_return;
    double wait;
    if (changed) {
      delay = 2;
      wait = 2;
    } else {
      delay = std::min(delay * 2, 60.0);
      wait = delay;
    }
    wake_ = std::make_shared<Wake>();
    const Sleeper sleep = services_.sleep;
    co_await sleep(std::chrono::milliseconds(qint64(wait * 1000)), wake_);
  }
}

void Today::failed(std::exception_ptr error) {
  if (const auto line = PeskError::unreachable(error)) setStatus(*line);
  setLive(false);
}

QCoro::Task<bool> Today::pass(PeskClient client, std::shared_ptr<CancelScope> scope) {
  QPointer<Today> self(this);
  bool changed = false;
  try {
    const Health health = co_await client.health();
    if (!self) co_return changed;
    setStatus(health.status == QLatin1String("ok") ? QStringLiteral("Orvo répond")
                                                   : QStringLiteral("Orvo : ") + health.status);
  } catch (...) {
    if (self) failed(std::current_exception());
    co_return changed;
  }
  if (scope->isCancelled()) co_return changed;
  try {
    auto stream = client.updates();
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
      if (!self) co_return changed;
      changed = true;
      setLive(true);
      setRevision((*it).revision);
      QList<AttentionItem> fresh;
      try {
        fresh = co_await Pesk::attention(client, services_.clock());
      } catch (...) {
        if (self) failed(std::current_exception());
        co_return changed;  // dropping the stream closes its connection
      }
      if (!self) co_return changed;
      fresh.erase(std::remove_if(fresh.begin(), fresh.end(),
                                 [this](const AttentionItem& i) { return acting_.contains(i.id); }),
                  fresh.end());
      setItems(std::move(fresh));
      setStatus(QStringLiteral("En direct"));
    }
    if (self) setLive(false);
  } catch (...) {
    if (self) failed(std::current_exception());
  }
  co_return changed;
}

void Today::setItems(QList<AttentionItem> items) {
  if (items_ == items) return;
  items_ = std::move(items);
  emit itemsChanged();
}

void Today::setStatus(const QString& status) {
  if (status_ == status) return;
  status_ = status;
  emit statusChanged();
}

void Today::setLive(bool live) {
  if (live_ == live) return;
  live_ = live;
  emit liveChanged();
}

void Today::setRevision(quint64 revision) {
  if (revision_ == revision) return;
  revision_ = revision;
  emit revisionChanged();
}

}  // namespace veldin
