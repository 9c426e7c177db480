/*
 * Follows Orvo's stream of updates to keep the list of waiting items current, and sends the user's
 * decisions back. run() makes the client and repeats pass() with a pause in between; pass() checks
 * the health, then re-reads the items on each update. perform() takes an item out before its call
 * and puts it back if the call throws, while acting_ keeps a re-read from listing it meanwhile.
 * The object can be destroyed while a coroutine waits, so the coroutines hold a QPointer and test
 * it before they use members again.
 */
#include "app/dashboard/Today.h"

#include "app/services/OrvoServices.h"
#include "core/base/Async.h"
#include "core/base/Backoff.h"
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/SSE.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace veldin {

namespace {
constexpr std::chrono::milliseconds kNoticeTime{5000};
}  // namespace

// ---- TodayItems --------------------------------------------------------------------------

TodayItems::TodayItems(Today* today) : QAbstractListModel(today), today_(today) {}

int TodayItems::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : int(today_->items_.size());
}

QVariant TodayItems::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= today_->items_.size()) return {};
  const AttentionItem& item = today_->items_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return item.title;
    case idRole: return item.id;
    case kindRole: return rawValue(item.kind);
    case detailRole: return item.detail;
    // An item with no date gives an invalid variant rather than an empty date.
    case dateRole: return item.date ? QVariant(*item.date) : QVariant();
    default: return {};
  }
}

QModelIndex TodayItems::indexOf(const QString& id) const {
  for (int i = 0; i < today_->items_.size(); ++i)
    if (today_->items_.at(i).id == id) return index(i);
  return {};
}

// ---- Today -------------------------------------------------------------------------------

Today::Today(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), list_(this), status_(QString::fromUtf8("Connexion à Orvo…")) {}

Today::~Today() { cancel(); }

void Today::cancel() {
  // The new number makes a running loop fail its comparison, the scope reaches the pending call
  // and the wake reaches the pause. Both pointers are null until the loop has got that far.
  ++generation_;
  if (scope_) scope_->cancel();
  if (wake_) wake_->wake();
}

QCoro::Task<void> Today::run() {
  QPointer<Today> self(this);
  const std::optional<PeskClient> made =
      makeOrvoClient(services_.client, [this](std::optional<QString> line) { setStatus(line.value_or(status_)); });
  if (!made) co_return;
  client_ = made;
  // A later run() takes over from an earlier one: if the first holds 1 and the second sets 2, the
  // first ends at its next check.
  const quint64 generation = ++generation_;
  // Again 2 seconds after a pass that saw a change, otherwise twice as long each time, up to a minute.
  Backoff backoff(2, 60);
  while (self && generation == generation_) {
    scope_ = CancelScope::make();
    const std::shared_ptr<CancelScope> scope = scope_;
    const bool changed = co_await pass(made->within(scope), scope);
    // Tested before wake_ is replaced: a cancel during the pass has woken the old one, and a pause
    // on a new one would run its full time.
    if (!self || generation != generation_) co_return;
    const double wait = backoff.next(changed);
    wake_ = std::make_shared<Wake>();
    // Copied into the coroutine, as the object and its services may be gone before the pause ends.
    const Sleeper sleep = services_.sleep;
    co_await sleep(std::chrono::milliseconds(qint64(wait * 1000)), wake_);
  }
}

void Today::failed(std::exception_ptr error) {
  // An error that is not about reaching Orvo leaves the status text as it was, but the live flag
  // drops in both cases.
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
      // Set before the re-read, so an update whose re-read fails still counts as a change and the
      // next pass comes soon. The revision is likewise published even if that read fails.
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
      // Orvo can still list an item whose decision is under way; leaving it in would bring back
      // the row perform() has just removed.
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

std::optional<AttentionItem> Today::item(const QString& id) const {
  for (const AttentionItem& i : items_)
    if (i.id == id) return i;
  return std::nullopt;
}

void Today::setSelected(std::optional<QString> id) {
  if (selected_ == id) return;
  selected_ = std::move(id);
  emit selectedChanged();
}

// Both arguments are taken by value, since the coroutine outlives the call that started it.
QCoro::Task<void> Today::perform(Action action, AttentionItem item) {
  QPointer<Today> self(this);
  if (!client_) co_return;
  int index = -1;
  for (int i = 0; i < items_.size(); ++i) {
    // A resolution takes the escalation as it is listed now: a re-read while the notes were
    // typed may have refreshed its fields, and the notes must not be lost for that.
    const bool same = action.kind == Action::Kind::resolve
                          ? items_.at(i).id == item.id && items_.at(i).kind == AttentionItem::Kind::escalation
                          : items_.at(i) == item;
    if (same) {
      index = i;
      break;
    }
  }
  // No match ends quietly, with no notice. A second click on the same item ends here, because the
  // first one removed it before its call.
  if (index < 0) co_return;
  item = items_.at(index);
  // The next choice is worked out while the item is still listed, and so before removeAt().
  if (selected_ == item.id) setSelected(Attention::next(item.id, items_));
  acting_.insert(item.id);
  removeAt(index);

  const PeskClient client = *client_;
  QString done;
  std::exception_ptr failure;
  try {
    switch (action.kind) {
      case Action::Kind::approve:
        co_await Pesk::resolveApproval(client, item.sourceID(), true);
        done = QStringLiteral("Approuvé");
        break;
      case Action::Kind::refuse:
        co_await Pesk::resolveApproval(client, item.sourceID(), false);
        done = QStringLiteral("Refusé");
        break;
      case Action::Kind::resolve:
        co_await Pesk::resolveEscalation(client, item.sourceID(), action.notes);
        done = QString::fromUtf8("Escalade résolue");
        break;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    show(done + QString::fromUtf8(" : « ") + item.title + QString::fromUtf8(" »."), true);
  } else {
    // The list may have shrunk during the call: an item taken from index 4 goes back at 2 if two
    // items are left.
    insertAt(std::min(index, int(items_.size())), item);
    show(QString::fromUtf8("Ça n’a pas marché : ") + PeskError::description(failure) + QStringLiteral(" Réessaie."),
         false);
  }
  // Released after the insert: until then re-reads leave the item out, so putting it back cannot
  // list it twice.
  acting_.remove(item.id);
}

void Today::show(const QString& text, bool ok) {
  notice_ = Notice{text, ok};
  emit noticeChanged();
  // The lambda captures nothing and takes what it needs as parameters, which the coroutine copies;
  // captures would die with the lambda before the pause ends. Comparing the text keeps this timer
  // from clearing a later notice with other words.
  auto clear = [](QPointer<Today> self, Sleeper sleep, QString text) -> QCoro::Task<void> {
    co_await sleep(kNoticeTime, nullptr);
    if (self && self->notice_ && self->notice_->text == text) {
      self->notice_.reset();
      emit self->noticeChanged();
    }
  };
  Async::spawn(this, clear(QPointer<Today>(this), services_.sleep, text));
}

void Today::setItems(QList<AttentionItem> items) {
  // An equal list returns early, which spares the views a reset and the making of all their rows.
  if (items_ == items) return;
  list_.beginResetModel();
  items_ = std::move(items);
  list_.endResetModel();
  emit itemsChanged();
}

void Today::removeAt(int index) {
  // The begin and end calls must enclose the change, with the same index, for attached views to
  // stay in step. itemsChanged() follows once the model is consistent.
  list_.beginRemoveRows({}, index, index);
  items_.removeAt(index);
  list_.endRemoveRows();
  emit itemsChanged();
}

void Today::insertAt(int index, AttentionItem item) {
  list_.beginInsertRows({}, index, index);
  items_.insert(index, std::move(item));
  list_.endInsertRows();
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
