/*
 * Gathers the dashboard's data from its services and the local settings into input_, and announces
 * changes by signals. load() lets one once() run at a time and folds requests made meanwhile into
 * one more. board(), morning() and pinned() compute from input_ at each call and give nothing
 * before a first load has stored it. The coroutines hold a QPointer and test it after waiting,
 * since the model may be destroyed while they are suspended. A failed bug or idea read becomes a
 * note; a failed main read sets the error and leaves the former input_ in place.
 */
#include "app/dashboard/DashboardModel.h"

#include "app/services/OrvoServices.h"
#include "app/services/TessaretSession.h"
#include "core/base/Async.h"
#include "core/dashboard/Budgets.h"
#include "core/dashboard/Gathering.h"
#include "core/hub/Forvale.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/reports/ReportWrites.h"
#include "platform/SecretStore.h"

#include <QPointer>

#include <stdexcept>

namespace veldin {

namespace {

// Works on its own copy of the list. remove_if() moves the kept families to the front in their
// order, and erase() cuts off what remains behind them.
QList<Family> withoutCreation(QList<Family> families) {
  families.erase(std::remove_if(families.begin(), families.end(),
                                [](const Family& f) { return f.slug == Family::creation; }),
                 families.end());
  return families;
}

}  // namespace

DashboardModel::DashboardModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Each of these services has a fallback, so a caller may leave it out.
  if (!services_.clock) services_.clock = [] { return QDateTime::currentDateTimeUtc(); };
  if (!services_.calendar) services_.calendar = [] { return Calendar::current(); };
  if (!services_.client) services_.client = [] { return PeskClient::local(); };
  if (!services_.defaults) services_.defaults = Defaults::standard();
  // The hub's session comes from the window's composition, never from a process-wide default.
  if (!services_.signedIn || !services_.signOut || !services_.token || !services_.send)
    throw std::logic_error("DashboardModel: the hub services have no session, token or send function");
  if (!services_.security) services_.security = [] { return Kestrom::alerts(Kestrom::folder()); };
  // Set directly, without the setters' signals: nobody can be connected to a model under
  // construction.
  seen_ = Morning::seen(defaults());
  pins_ = Pins(defaults()).all();
}

// ---- fields ------------------------------------------------------------------------------

void DashboardModel::setFamily(std::optional<QString> slug) {
  // Like the setters below, this one is silent when the value stays the same, so listeners do not
  // redraw for nothing.
  if (family_ == slug) return;
  family_ = std::move(slug);
  emit familyChanged();
}

void DashboardModel::setNotice(std::optional<QString> text) {
  if (notice_ == text) return;
  notice_ = std::move(text);
  emit noticeChanged();
}

void DashboardModel::setPins(QList<Pin> pins) {
  if (pins_ == pins) return;
  pins_ = std::move(pins);
  emit pinsChanged();
}

void DashboardModel::setError(std::optional<QString> error) {
  if (error_ == error) return;
  error_ = std::move(error);
  emit errorChanged();
}

// Shares notesChanged() with setIdeasNote(); a listener reads both notes together from
// sourceNotes().
void DashboardModel::setBugsNote(std::optional<QString> note) {
  if (bugsNote_ == note) return;
  bugsNote_ = std::move(note);
  emit notesChanged();
}

void DashboardModel::setIdeasNote(std::optional<QString> note) {
  if (ideasNote_ == note) return;
  ideasNote_ = std::move(note);
  emit notesChanged();
}

void DashboardModel::setLoading(bool loading) {
  if (loading_ == loading) return;
  loading_ = loading;
  emit loadingChanged();
}

// ---- derived values ----------------------------------------------------------------------

std::optional<Dashboard> DashboardModel::board() const {
  if (!input_) return std::nullopt;
  return Dashboard::compute(*input_, family_, services_.clock(), services_.calendar());
}

// Measured from seen_ and not narrowed by family_, so the digest covers the whole input.
std::optional<Morning> DashboardModel::morning() const {
  if (!input_) return std::nullopt;
  return Morning::compute(*input_, seen_, services_.clock(), services_.calendar());
}

QList<PinnedLine> DashboardModel::pinned() const {
  if (!input_) return {};
  return PinnedLine::of(pins_, *input_);
}

QStringList DashboardModel::sourceNotes() const {
  QStringList notes;
  if (bugsNote_) notes << *bugsNote_;
  if (ideasNote_) notes << *ideasNote_;
  return notes;
}

// Puts the stored budgets into the input already held, which updates the board without a load.
// Before the first load there is nothing to patch, and once() reads the budgets itself.
void DashboardModel::rereadBudgets() {
  if (!input_) return;
  input_->budgets = Budgets(defaults()).all();
  emit inputChanged();
}

void DashboardModel::rereadPins() { setPins(Pins(defaults()).all()); }

// The removal goes to the store first; rereadPins() then brings pins_ in line and signals if the
// list has changed.
void DashboardModel::unpin(const QString& ref) {
  // Only a removal: toggling a reference that is not pinned would pin it with an empty title.
  Pins pins(defaults());
  if (pins.isPinned(ref)) pins.toggle(ref, QString());
  rereadPins();
}

// The clock is read once, so that the moment in memory and the one the constructor reads back at
// the next start are the same.
void DashboardModel::allSeen() {
  const QDateTime now = services_.clock();
  seen_ = now;
  Defaults d = defaults();
  Morning::setSeen(d, now);
  emit seenChanged();
}

// ---- load --------------------------------------------------------------------------------

QCoro::Task<DashboardInput> DashboardModel::gatherWith(PeskClient client) {
  return Pesk::dashboardInput(std::move(client), QDateTime::currentDateTimeUtc(), Calendar::current());
}

// A call made during a load returns at once, before the new data is there: it only leaves a mark
// in again_.
QCoro::Task<void> DashboardModel::load() {
  if (loading_) {
    again_ = true;
    co_return;
  }
  QPointer<DashboardModel> self(this);
  setLoading(true);
  co_await once();
  if (!self) co_return;
  // This must come before the further load is started; with loading_ still true, that load would
  // just set again_ and end.
  setLoading(false);
  if (again_) {
    again_ = false;
    // Any number of requests during a load give exactly one more, in a task of its own.
    Async::spawn(this, load());
  }
}

// One complete pass. The updated time and the cleared error come at the very end, so they stand
// for a pass whose main read succeeded, even if the bugs, the ideas or the families were missing.
QCoro::Task<void> DashboardModel::once() {
  QPointer<DashboardModel> self(this);
  ++loads_;
  // Without a client there is no pass; the reason has then gone to setError() through the
  // callback.
  const std::optional<PeskClient> made = makeOrvoClient(services_.client, [this](auto line) { setError(line); });
  if (!made) co_return;
  const PeskClient client = *made;
  // A started load runs to its end: nothing here cancels it, so the hub and forum reads never
  // answer "unavailable" for a load that was merely outdated. A model gone meanwhile stores
  // nothing.
  Async::Group group(client.scope);
  const PeskClient child = client.within(group.scope());
  auto fetch = services_.fetch;
  // The main read and the families start together in the group, so the second does not wait for
  // the first. A fetch given in the services takes the place of the standard read.
  auto inputChild = group.start(fetch ? fetch()
                                      : Pesk::dashboardInput(child, services_.clock(), services_.calendar()));
  auto familiesTask = [](PeskClient c) -> QCoro::Task<std::optional<QList<Family>>> {
    co_return co_await Pesk::families(c);
  };
  auto familiesChild = group.start(familiesTask(child));
  DashboardInput input;
  try {
    input = co_await group.required(std::move(inputChild));
  } catch (...) {
    // The error is all that changes here: input_, families_ and the updated time stay as the last
    // good pass left them.
    if (!self) co_return;
    setError(PeskError::unreachable(std::current_exception()));
    co_return;
  }
  if (!self) co_return;

  // An absent value means the bugs could not be read, an empty list that there are none. Neither
  // ends the pass.
  input.bugs = co_await openBugs();
  if (!self) co_return;
  input = co_await Pesk::addCycle(client, Roadmap::cycle(input.bugs.value_or(QList<Bug>{})), std::move(input));
  if (!self) co_return;
  input.ideas = co_await newIdeas();
  if (!self) co_return;
  input.security = services_.security();
  input.budgets = Budgets(defaults()).all();
  // Stored and announced before the families are awaited, so a slow answer there does not hold the
  // board back.
  input_ = std::move(input);
  emit inputChanged();

  // The families are optional: if their read fails, value_or() falls back on the list already
  // held, which then compares equal and sends no signal.
  const auto families = co_await group.optional(std::move(familiesChild), std::optional<QList<Family>>{});
  if (!self) co_return;
  const QList<Family> kept = withoutCreation(families.value_or(families_));
  if (kept != families_) {
    families_ = kept;
    emit familiesChanged();
  }
  updated_ = services_.clock();
  emit updatedChanged();
  setError(std::nullopt);
}

// Each way out sets or clears the note to match its result, so an old note does not outlive a
// successful read.
QCoro::Task<std::optional<QList<Bug>>> DashboardModel::openBugs() {
  QPointer<DashboardModel> self(this);
  std::optional<QString> token;
  if (services_.signedIn()) token = co_await services_.token();
  if (!self) co_return std::nullopt;
  // No session, no token and an empty token end alike: a note, and no request sent.
  if (!token || token->isEmpty()) {
    setBugsNote(QString::fromUtf8("Bugs : Veldin n’est pas connecté à Tessaret (Réglages › Tessaret)."));
    co_return std::nullopt;
  }
  const auto answer = co_await TessaretAPI::bugs(false, std::nullopt, *token, services_.send);
  if (!self) co_return std::nullopt;
  switch (answer.kind) {
    case TessaretAPI::Answer<QList<Bug>>::Kind::ok:
      setBugsNote(std::nullopt);
      co_return answer.value;
    case TessaretAPI::Answer<QList<Bug>>::Kind::signedOut:
      // The hub refused the session, so it is closed here as well; the next load then stops at the
      // token test above instead of asking again.
      services_.signOut(TessaretAPI::reconnect());
      setBugsNote(QStringLiteral("Bugs : ") + TessaretAPI::reconnect());
      co_return std::nullopt;
    case TessaretAPI::Answer<QList<Bug>>::Kind::unavailable:
      break;
  }
  // Reached from the unavailable case, which leaves the switch. The session is kept, as the
  // failure says nothing about it.
  setBugsNote(QStringLiteral("Bugs : Tessaret (") + TessaretAPI::base().host() +
              QString::fromUtf8(") ne les donne pas : hors ligne, ou il lui faut com_interactions 1.30.0."));
  co_return std::nullopt;
}

QCoro::Task<std::optional<QList<CommunityTopic>>> DashboardModel::newIdeas() {
  QPointer<DashboardModel> self(this);
  // The forum is asked whatever the hub session says, with an empty token when there is none.
  const std::optional<QString> token = co_await services_.token();
  if (!self) co_return std::nullopt;
  const auto answer = co_await TessaretAPI::newIdeas(token.value_or(QString()), services_.send);
  if (!self) co_return std::nullopt;
  // Any other answer leads to the note below and leaves the session alone, unlike openBugs().
  if (answer.isOk()) {
    setIdeasNote(std::nullopt);
    co_return answer.value;
  }
  setIdeasNote(QString::fromUtf8("Idées : ") +
               Forvale::problem().value_or(QStringLiteral("Forvale (") + Forvale::base().host() +
                                           QString::fromUtf8(") ne répond pas pour l’instant.")));
  co_return std::nullopt;
}

// ---- missions ----------------------------------------------------------------------------

QCoro::Task<void> DashboardModel::createMissing() {
  QPointer<DashboardModel> self(this);
  const auto current = board();
  if (!current) co_return;
  QList<CardState> taken;
  for (const CardState& c : current->cards)
    if (c.status == CardState::Status::toCreate) taken << c;
  if (taken.isEmpty()) co_return;

  // The exception is kept and handled after the block, because a handler may not contain co_await.
  // It also covers a client that cannot be made.
  std::exception_ptr failure;
  int made = 0;
  try {
    const PeskClient client = services_.client();
    for (const CardState& c : taken) {
      if (!c.projectID) continue;
      // The missions as Orvo holds them now: a read that failed in the last load must not make a
      // second mission of a card.
      const ProjectDetail detail = co_await Pesk::project(client, *c.projectID);
      if (!self) co_return;
      // This check is what makes a retry harmless: a card whose mission exists is skipped and not
      // counted. If 3 cards are taken and one already has its mission, made ends at 2.
      if (Roadmap::mission(c.card, detail.missions)) continue;
      co_await Pesk::createMission(client, *c.projectID, c.card);
      if (!self) co_return;
      ++made;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    setNotice(QString::fromUtf8("Ça n’a pas marché : ") + PeskError::description(failure) +
              QString::fromUtf8(" Réessaie (les cartes déjà créées ne le seront pas deux fois)."));
  } else {
    // French takes the plural from 2 on: "1 carte créée", "2 cartes créées", and also "0 carte
    // créée".
    const QString s = made >= 2 ? QStringLiteral("s") : QString();
    setNotice(QString::number(made) + QStringLiteral(" carte") + s + QString::fromUtf8(" créée") + s +
              QStringLiteral(" dans Orvo."));
  }
  // Reloads after a failure too, since some missions may have been created before it.
  co_await load();
}

}  // namespace veldin
