/*
 * Fills the releases screen's state through coroutines that check the model still exists before
 * they touch it after a wait. A load reads Orvo's list, hands unfinished jobs to follow, then lets
 * record deal with the hub. follow stores a job and starts a poll loop unless the project has one;
 * that loop ends in another load, so a finished job also refreshes the list. Loads are numbered,
 * and an overtaken load stops at its next check. running() is derived from jobs_, polling_ and
 * starting_, so inserting into either set emits jobsChanged too.
 */
#include "app/products/ReleasesModel.h"

#include "app/services/TessaretSession.h"
#include "core/base/Http.h"
#include "core/hub/FixLoop.h"
#include "core/orvo/Paths.h"
#include "core/orvo/PeskEndpoints.h"

#include <QPointer>

namespace veldin {

namespace {

bool unfinished(const ReleaseJob& job) { return !job.finished(); }

// Rethrowing is how an exception_ptr reveals its type. The pointer must not be null; the caller
// tests it first.
bool isCancelled(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Cancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

ReleasesModel::ReleasesModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  services_.hub.require("ReleasesModel");
}

ReleasesModel::~ReleasesModel() = default;


void ReleasesModel::setError(std::optional<QString> error) {
  if (error_ == error) return;
  error_ = std::move(error);
  emit errorChanged();
}

void ReleasesModel::setHistory(std::optional<QString> history) {
  if (history_ == history) return;
  history_ = std::move(history);
  emit historyChanged();
}

void ReleasesModel::setJob(const QString& projectID, ReleaseJob job) {
  // value() returns a default job for an unknown project, so contains() is asked first: a first
  // job is stored even when it equals that default.
  if (jobs_.contains(projectID) && jobs_.value(projectID) == job) return;
  jobs_.insert(projectID, std::move(job));
  emit jobsChanged();
}

bool ReleasesModel::running(const QString& projectID) const {
  if (starting_.contains(projectID)) return true;
  // A job whose loop ended without a final status no longer blocks the product.
  return jobs_.contains(projectID) && unfinished(jobs_.value(projectID)) && polling_.contains(projectID);
}

QList<ReleaseGate> ReleasesModel::gates(const ReleaseInfo& info) const {
  const auto job = jobs_.find(info.projectID);
  if (job != jobs_.end() && job->gates) return *job->gates;
  return info.gates;
}

QString ReleasesModel::startFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const PeskError& e) {
    // A PeskError of another kind leaves the try block and gets the general description below,
    // like any other exception.
    if (e.isUnknownEndpoint())
      return QStringLiteral("Cet Orvo ne sait pas encore faire les sorties. Mets Orvo à jour.");
  } catch (...) {
  }
  return PeskError::description(error);
}

std::optional<QString> ReleasesModel::historyNote(const TessaretAPI::Answer<QStringList>& answer) {
  using Kind = TessaretAPI::Answer<QStringList>::Kind;
  switch (answer.kind) {
    case Kind::signedOut:
      return TessaretAPI::reconnect() + QStringLiteral(" Les sorties seront inscrites dans Tessaret ensuite.");
    case Kind::unavailable: return std::nullopt;
    case Kind::ok: break;
  }
  // The answer's value lists what the hub still lacks: with "A 1.2" and "B 3.0" the note names "A
  // 1.2, B 3.0", and with an empty list the note goes away.
  if (!answer.value || answer.value->isEmpty()) return std::nullopt;
  return QStringLiteral("Pas encore dans l’historique de Tessaret : ") + answer.value->join(QStringLiteral(", ")) +
         QStringLiteral(". Veldin réessaie au prochain « Actualiser ».");
}

QCoro::Task<void> ReleasesModel::load() { return loadSkipping({}); }

QCoro::Task<void> ReleasesModel::loadSkipping(QString skipped) {
  QPointer<ReleasesModel> self(this);
  // With loads 4 and 5 under way generation_ is 5, so load 4 writes nothing, whichever answer
  // comes first.
  const quint64 generation = ++generation_;
  std::optional<ReleasesState> read;
  std::exception_ptr failed;
  try {
    read = co_await Pesk::releases(services_.orvo.client());
  } catch (...) {
    failed = std::current_exception();
  }
  // A load started after this one writes instead.
  if (!self || generation != generation_) co_return;
  if (failed) {
    if (isCancelled(failed)) co_return;  // a cancelled call writes nothing
    setError(PeskError::unreachable(failed));
  } else {
    if (state_ != read) {
      state_ = read;
      emit stateChanged();
    }
    if (state_->kind == ReleasesState::Kind::products) {
      for (const ReleaseItem& item : state_->items) {
        if (!item.info || !item.info->job || !unfinished(*item.info->job)) continue;
        const QString& id = item.info->projectID;
        // A loop or a pending start already brings newer news of the project. The skipped one has
        // just failed to poll: following it here would chain loop, failure and reload for as long
        // as polling fails.
        if (polling_.contains(id) || starting_.contains(id) || id == skipped) continue;
        // Known and ended, or left without a final status by a failed poll: Orvo's job is newer
        // news only when it is not the one already held as ended.
        if (jobs_.contains(id) && jobs_.value(id).id == item.info->job->id && !unfinished(jobs_.value(id)))
          continue;
        follow(id, *item.info->job);
      }
    }
    setError(std::nullopt);
  }
  // Also reached after a failed read; record then works on the list kept from an earlier load, if
  // there is one.
  co_await record(generation);
}

QCoro::Task<void> ReleasesModel::record(quint64 generation) {
  QPointer<ReleasesModel> self(this);
  if (!state_ || state_->kind != ReleasesState::Kind::products) co_return;
  const std::optional<QString> token = co_await TessaretSession::token(services_.hub.secrets);
  if (!self || generation != generation_) co_return;
  // Without a token the note on screen stays as it was.
  if (!token) co_return;
  QList<ReleaseInfo> releases;
  for (const ReleaseItem& item : state_->items)
    if (item.info) releases.append(*item.info);
  // Captured by value below, so the callback does not reach through this during the wait.
  const Defaults defaults = services_.orvo.defaults;
  TessaretAPI::ReleaseNotes notes = [defaults](const QString& product, const QString& version) -> std::optional<QString> {
    const std::optional<QString> text = Changelog::read(product, defaults);
    if (!text) return std::nullopt;
    return Changelog::entry(*text, version);
  };
  SendFunction send = services_.hub.send;
  const TessaretAPI::Answer<QStringList> answer =
      co_await TessaretAPI::recordMissingReleases(releases, notes, *token, send);
  if (!self || generation != generation_) co_return;
  setHistory(historyNote(answer));
}

QCoro::Task<void> ReleasesModel::start(ReleaseInfo info, bool publish) {
  QPointer<ReleasesModel> self(this);
  const QString id = info.projectID;
  starting_.insert(id);
  emit jobsChanged();
  std::optional<ReleaseJob> job;
  std::exception_ptr failed;
  try {
    // Made inside the try, so a failure here also ends as a refused start instead of leaving the
    // id in starting_.
    const PeskClient client = services_.orvo.client();
    if (publish) job = co_await Pesk::publishRelease(client, id);
    else job = co_await Pesk::checkRelease(client, id);
  } catch (...) {
    failed = std::current_exception();
  }
  if (!self) co_return;
  // Removed before either outcome is handled: an id left here would keep running() true for good.
  starting_.remove(id);
  if (failed) {
    setError(startFailure(failed));
    // setError is silent when the same sentence is already shown, and running() has changed in any
    // case.
    emit jobsChanged();
    co_return;
  }
  follow(id, *job);
}

void ReleasesModel::follow(const QString& projectID, ReleaseJob job) {
  setJob(projectID, std::move(job));
  // One loop per project: a running loop polls whatever job the entry now holds.
  if (polling_.contains(projectID)) return;
  polling_.insert(projectID);
  // setJob may have been silent for an unchanged job, yet running() now answers differently.
  emit jobsChanged();
  QCoro::connect(poll(projectID), this, [] {});
}

QCoro::Task<void> ReleasesModel::poll(QString projectID) {
  QPointer<ReleasesModel> self(this);
  while (true) {
    // Read from jobs_ on each turn, so a job that follow stored meanwhile is the one polled next.
    const ReleaseJob current = jobs_.value(projectID);
    if (!unfinished(current)) break;
    co_await services_.orvo.sleep(std::chrono::seconds(1));
    if (!self) co_return;
    std::optional<ReleaseJob> next;
    // C++ forbids co_await inside a catch handler, so the failure is carried out in a flag and the
    // reload happens below.
    bool read = true;
    try {
      next = co_await Pesk::job(services_.orvo.client(), jobs_.value(projectID).id);
    } catch (...) {
      read = false;
    }
    if (!self) co_return;
    if (!read) {
      // The entry keeps the last job read; it stops blocking the product, and the loads after
      // this loop's own reload follow Orvo's job again.
      polling_.remove(projectID);
      emit jobsChanged();
      co_await loadSkipping(projectID);
      co_return;
    }
    setJob(projectID, *next);
  }
  // Must precede the load, which passes over projects still in polling_ and would miss a new job
  // of this one.
  polling_.remove(projectID);
  emit jobsChanged();
  co_await load();
}

}  // namespace veldin
