/*
 * Holds the bug list last fetched from the hub and lays a persistent queue of triage edits over it
 * for the counts and groups. An edit goes into the queue, is saved, is announced through
 * `changed`, and is then sent by `replay`, which folds the accepted updates back into the list.
 * `load` fetches bugs and projects, then replays what still waits in the queue. Both coroutines
 * can outlive the model, so they check a `QPointer` after their awaits before touching a member.
 */
#include "app/hub/BugsModel.h"

#include "core/base/InFlight.h"
#include "app/services/TessaretSession.h"
#include "core/orvo/PeskEndpoints.h"

#include <QPointer>

#include <algorithm>

namespace veldin {

namespace {

// Orvo's projects, or nothing when Orvo has no key file or does not answer.
QCoro::Task<std::optional<QList<Project>>> fetchProjects(std::function<PeskClient()> make) {
  // `make` is a by-value parameter, so the coroutine frame keeps its own copy across the
  // suspension. Catching everything here lets `load` await the task without a handler: a failure
  // arrives as `nullopt` and the earlier projects stay.
  try {
    const PeskClient client = make();
    co_return co_await Pesk::projects(client);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace

BugsModel::BugsModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  services_.hub.require("BugsModel");
  queue_ = TriageQueue::load(services_.defaults);
  connect(services_.hub.session, &TessaretSession::signedInChanged, this, &BugsModel::changed);
}

// Only stores the filter; fetching closed bugs when the new filter needs them is left to
// `filterChanged`.
void BugsModel::setFilter(BugFilter filter) {
  if (filter == filter_) return;
  filter_ = std::move(filter);
  emit changed();
}

void BugsModel::setTriageError(std::optional<QString> value) {
  if (value == triageError_) return;
  triageError_ = std::move(value);
  emit changed();
}

bool BugsModel::needsSignIn() const { return !services_.hub.session->signedIn() || tokenMissing_; }

// Counts after the queued edits: a bug fetched as "new" with a queued move to another status than
// these two is already out of the number. The filter plays no part.
int BugsModel::open() const {
  const QList<Bug> shown = queue_.applied(bugs_);
  return int(std::count_if(shown.begin(), shown.end(), [](const Bug& b) {
    return b.status == QLatin1String("new") || b.status == QLatin1String("in_progress");
  }));
}

QList<BugGroup> BugsModel::groups() const {
  QList<Bug> kept;
  for (const Bug& b : queue_.applied(bugs_))
    if (filter_.keep(b)) kept.append(b);
  return BugGroup::group(kept, projects_);
}

// Built from the unfiltered list, so choosing one project does not remove the others from the
// choices.
QList<BugsModel::Choice> BugsModel::projectChoices() const {
  QList<Choice> out;
  for (const BugGroup& g : BugGroup::group(bugs_, projects_)) out.append({g.id, g.title});
  return out;
}

QString BugsModel::title(const QString& id) const {
  for (const Bug& b : bugs_)
    if (b.id == id) return b.title;
  return QStringLiteral("#") + id;
}

QString BugsModel::lostNotes(const QStringList& titles) {
  QStringList quoted;
  for (const QString& t : titles) quoted << QStringLiteral("« ") + t + QStringLiteral(" »");
  return QStringLiteral("La note « Doublon de… » n’est pas partie pour ") + quoted.join(QStringLiteral(", ")) +
         QStringLiteral(". Veldin ne la renvoie pas tout seul : refais « Doublon de… ».");
}

void BugsModel::saveQueue() {
  // The edits still go to the hub; only their keeping across a restart failed, which the line says.
  if (const auto failure = queue_.save(services_.defaults)) setTriageError(*failure);
}

void BugsModel::signOut() { services_.hub.session->signOut(TessaretAPI::reconnect()); }

QCoro::Task<void> BugsModel::load() {
  ++loads_;
  QPointer<BugsModel> self(this);
  const Async::InFlight running(self, &BugsModel::inFlight_);
  // With two loads overlapping, the first holds 1 and the second raises the member to 2; the first
  // then stops at its next check and leaves the state to the second.
  const quint64 generation = ++generation_;
  const auto token = co_await TessaretSession::token(services_.hub.secrets);
  if (!self || generation != generation_) co_return;
  if (!services_.hub.session->signedIn() || !token) {
    // True only for a live session without a token; a plain sign-out leaves it false.
    tokenMissing_ = services_.hub.session->signedIn() && !token;
    bugs_.clear();
    note_.reset();
    loaded_ = true;
    emit changed();
    co_return;
  }
  tokenMissing_ = false;
  const bool all = !filter_.openOnly;
  // A QCoro task starts when called, so the projects are fetched while the bugs request runs; the
  // result is awaited only after the bugs are shown.
  auto projects = fetchProjects(services_.client);
  const auto answer = co_await TessaretAPI::bugs(all, std::nullopt, *token, services_.hub.send);
  if (!self || generation != generation_) co_return;
  switch (answer.kind) {
    case TessaretAPI::Answer<QList<Bug>>::Kind::signedOut:
      signOut();
      break;
    case TessaretAPI::Answer<QList<Bug>>::Kind::unavailable:
      // The bugs of an earlier load stay in the list beside this note.
      note_ = QStringLiteral("Tessaret ne donne pas encore les bugs (il faut com_interactions 1.30.0).");
      break;
    case TessaretAPI::Answer<QList<Bug>>::Kind::ok:
      bugs_ = *answer.value;
      hasAll_ = all;
      note_.reset();
      break;
  }
  emit changed();
  const auto list = co_await std::move(projects);
  if (!self || generation != generation_) co_return;
  if (list) projects_ = *list;
  emit changed();
  co_await replay();
  if (!self || generation != generation_) co_return;
  loaded_ = true;
  emit changed();
}

QCoro::Task<void> BugsModel::filterChanged() {
  // A list fetched with everything also serves the open-only filter, so only widening from an
  // open-only fetch costs a request.
  if (!filter_.openOnly && !hasAll_) co_await load();
}

void BugsModel::set(const QSet<QString>& ids, std::optional<QString> status, std::optional<QString> gravity) {
  if (!status && !gravity) return;
  // A `QSet` has no dependable order; sorting makes the queue order the same for the same ids.
  QStringList sorted(ids.begin(), ids.end());
  sorted.sort();
  queue_.set(sorted, status, gravity);
  saveQueue();
  emit changed();
  // The returned task is dropped, yet the coroutine runs on by itself. If a replay is already
  // under way this call returns at once, and the edit stays queued.
  replay();
}

void BugsModel::markDuplicate(const QSet<QString>& ids, const QString& of) {
  // Cleared before `saveQueue`, which may set a new error that must stay visible.
  triageError_.reset();
  QStringList sorted(ids.begin(), ids.end());
  sorted.sort();
  queue_.markDuplicate(sorted, of);
  saveQueue();
  emit changed();
  replay();
}

QCoro::Task<void> BugsModel::replay() {
  QPointer<BugsModel> self(this);
  if (replaying_ || queue_.isEmpty() || !services_.hub.session->signedIn()) co_return;
  // Set before the first suspension, so that a second call cannot send the same queue twice.
  replaying_ = true;
  const auto token = co_await TessaretSession::token(services_.hub.secrets);
  if (!self) co_return;
  if (!token) {
    replaying_ = false;
    co_return;
  }
  const TriageReplay result = co_await TriageQueue::replayCopy(queue_, *token, services_.hub.send);
  if (!self) co_return;
  // What the replay settled leaves the queue; what was queued meanwhile stays.
  queue_.absorb(result);
  // Saved again so that settled changes are not read back and sent anew after a restart.
  saveQueue();
  // An accepted change is the hub's value now: the list shows it until the next fetch.
  for (const TriageReplay::Settled& s : result.settled) {
    if (!s.accepted || s.change.kind != TriageChange::Kind::update) continue;
    for (Bug& b : bugs_) {
      if (b.id != s.change.bug) continue;
      if (s.change.status) b.status = *s.change.status;
      if (s.change.gravity) b.gravity = *s.change.gravity;
    }
  }
  // The sentences: the lost duplicate notes by title, then each other change given up.
  QStringList lines;
  QStringList lost = result.lostDuplicates;
  lost.sort();
  QStringList titles;
  for (const QString& id : std::as_const(lost)) titles << title(id);
  if (!titles.isEmpty()) lines << lostNotes(titles);
  qsizetype refusal = 0;
  for (const TriageReplay::Settled& s : result.settled) {
    if (s.accepted) continue;
    const bool duplicate = s.change.kind == TriageChange::Kind::duplicate;
    if (!duplicate && !s.change.status && !s.change.gravity) continue;  // nothing was sent
    if (refusal < result.refusals.size() && !duplicate) lines << result.refusals.at(refusal);
    // Refused duplicates advance the index too, though their sentence comes from `lostNotes`: with
    // a refused duplicate followed by a refused update, the update takes `refusals.at(1)`.
    ++refusal;
  }
  // Without new sentences the earlier error stays, including one `saveQueue` has just set.
  if (!lines.isEmpty()) triageError_ = lines.join(u' ');
  if (result.answer.kind == TessaretAPI::WriteAnswer::Kind::signedOut) signOut();
  replaying_ = false;
  emit changed();
}

}  // namespace veldin
