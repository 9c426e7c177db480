#pragma once
// The triage queue: status and gravity edits of hub bugs and duplicate marks, kept in user
// defaults and laid over the bug list at once, then replayed to the hub in order when the user
// is signed in.
//
// The queue is the user's pending work. A change leaves it only once the hub has taken it or
// refused it for good (the bug is unknown, or the hub says no); a lost answer, a signed-out hub
// or a busy one keep it, and its idempotency key, for the next replay. A stored queue is read as
// far as it is sound: an entry that does not read is dropped alone, and logged.
#include "core/base/Defaults.h"
#include "core/base/Json.h"
#include "core/hub/Bugs.h"
#include "core/hub/Tessaret.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace veldin {

struct TriageChange {
  enum class Kind { update, duplicate };

  Kind kind = Kind::update;
  QString bug;
  // update: what to set; at least one of the two in every change the queue makes.
  std::optional<QString> status;
  std::optional<QString> gravity;
  // duplicate: the bug `bug` duplicates.
  QString of;

  static TriageChange update(QString bug, std::optional<QString> status,
                             std::optional<QString> gravity);
  static TriageChange duplicate(QString bug, QString of);

  friend bool operator==(const TriageChange&, const TriageChange&) = default;

  // {"update": {"bug", "status"?, "gravity"?}} or {"duplicate": {"bug", "of"}}: exactly one of
  // the two members.
  static TriageChange decode(const JsonValue& v);
  QJsonObject toJson() const;
};

// What a replay did, change by change, so that the queue it was taken from can drop what the
// hub settled while keeping every edit made during the replay.
struct TriageReplay {
  struct Settled {
    TriageChange change;
    std::optional<QString> key;  // the stored key the change was sent under, if any
    bool accepted = true;        // false: refused for good, or (an update) nothing to send
  };

  // done when every change was sent and taken; else the answer that stopped the replay (a
  // transient one: the change stays first; or the refusal of a duplicate note), else the first
  // refusal for good.
  TessaretAPI::WriteAnswer answer = TessaretAPI::WriteAnswer::done();
  QList<Settled> settled;
  // One French line per change the hub refused for good, in queue order.
  QStringList refusals;
  // The bugs whose duplicate note the hub refused for good: their mark is dropped, the user
  // marks them again.
  QStringList lostDuplicates;

  bool allTaken() const { return answer == TessaretAPI::WriteAnswer::done(); }
};

struct TriageQueue {
  QList<TriageChange> changes{};
  QMap<QString, QString> duplicates{};         // bug → the bug it duplicates
  std::optional<QMap<QString, QString>> keys{};  // bug → key of its pending update

  static inline const QString defaultsKey = QStringLiteral("bugs.triage");

  friend bool operator==(const TriageQueue&, const TriageQueue&) = default;

  // Queues the edit for each bug: merged into the bug's pending update (keeping its place) or
  // appended, under a fresh random key. Nothing when both are absent.
  void set(const QStringList& bugs, const std::optional<QString>& status,
           const std::optional<QString>& gravity);
  // Records the bugs (but `of` itself) as duplicates of `of`: their note, then their closing.
  void markDuplicate(const QStringList& bugs, const QString& of);
  // The bugs with the queued status and gravity edits laid over them.
  QList<Bug> applied(const QList<Bug>& bugs) const;
  bool isPending(const QString& bug) const;
  bool isEmpty() const { return changes.isEmpty(); }
  std::optional<QString> key(const QString& bug) const;

  // Sends the changes of `queue`, strictly one after the other, in order, and says what became
  // of each. A transient answer (lost, failed, signed out, busy) stops it and keeps the change
  // first; a refusal for good drops the change with a French line and goes on, except for a
  // duplicate note: its mark goes too and the replay stops there, the bug's closing and the
  // changes behind it staying queued. Never throws.
  static QCoro::Task<TriageReplay> replayCopy(TriageQueue queue, QString token,
                                              SendFunction send = TessaretAPI::urlSession());
  // Takes a replay of an earlier copy of this queue into it: a change the hub settled leaves
  // unless it was edited since (an edit renews its key), so edits made during the replay stay.
  void absorb(const TriageReplay& replay);
  // `replayCopy` of this queue, then `absorb`. The queue must outlive the call; a holder that may go away
  // meanwhile calls the two itself.
  QCoro::Task<TriageReplay> replay(QString token, SendFunction send = TessaretAPI::urlSession());

  // The stored form: {"changes": [...], "duplicates": {...}, "keys"?: {...}}.
  QByteArray encoded() const;
  // Reads a stored form as far as it is sound; what had to be dropped is described in
  // `dropped` (nothing sound gives an empty queue).
  static TriageQueue read(const QByteArray& data, QStringList* dropped = nullptr);
  // The queue stored under "bugs.triage", or an empty one; dropped parts are logged. The stored
  // bytes stay as they are until the next save.
  static TriageQueue load(const Defaults& defaults);
  // The French sentence of a write that failed (the file keeps the queue it held).
  std::optional<QString> save(Defaults& defaults) const;
};

}  // namespace veldin
