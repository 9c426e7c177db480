#include "core/hub/Triage.h"

#include "core/reports/ReportWrites.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <memory>

namespace veldin {

namespace {

Q_LOGGING_CATEGORY(lcTriage, "qimco.veldin.triage", QtWarningMsg)

using TessaretAPI::WriteAnswer;

QString duplicateNote(const QString& of) { return QStringLiteral("Doublon de qim:bug/") + of; }

// Sends through `send` and notes the HTTP status of the answer, which tells a busy hub (429)
// from one that refuses for good.
QCoro::Task<HttpResult> sendNoting(SendFunction send, std::shared_ptr<int> status, HttpRequest request) {
  HttpResult result = co_await send(std::move(request));
  *status = result.isHttp ? result.status : 0;
  co_return result;
}

SendFunction noting(SendFunction send, std::shared_ptr<int> status) {
  return [send = std::move(send), status = std::move(status)](HttpRequest request) {
    return sendNoting(send, status, std::move(request));
  };
}

// A refusal that will not change by sending again: the hub does not know the bug, or says no.
// A busy hub (429) is asked again at the next replay. A status or gravity change refused so
// leaves the queue with its line: kept first, it would hold back every later triage for good.
bool refusedForGood(const WriteAnswer& answer, int status) {
  if (answer.kind == WriteAnswer::Kind::missing) return true;
  return answer.kind == WriteAnswer::Kind::refused && status != 429;
}

QString refusalLine(const TriageChange& change, const WriteAnswer& answer) {
  const bool note = change.kind == TriageChange::Kind::duplicate;
  if (answer.kind == WriteAnswer::Kind::missing)
    return note ? QStringLiteral("Tessaret ne connaît pas le bug %1 : sa note de doublon est retirée "
                                 "de la file, marque-le à nouveau.")
                      .arg(change.bug)
                : QStringLiteral("Tessaret ne connaît pas le bug %1 : son changement est retiré de la file.")
                      .arg(change.bug);
  return note ? QStringLiteral("Tessaret a refusé la note de doublon du bug %1 (« %2 ») : marque-le à "
                               "nouveau.")
                    .arg(change.bug, answer.text)
              : QStringLiteral("Tessaret a refusé le changement du bug %1 (« %2 ») : il est retiré de la "
                               "file.")
                    .arg(change.bug, answer.text);
}

}  // namespace

// Changes ----------------------------------------------------------------------------------------

TriageChange TriageChange::update(QString bug, std::optional<QString> status,
                                  std::optional<QString> gravity) {
  TriageChange c;
  c.kind = Kind::update;
  c.bug = std::move(bug);
  c.status = std::move(status);
  c.gravity = std::move(gravity);
  return c;
}

TriageChange TriageChange::duplicate(QString bug, QString of) {
  TriageChange c;
  c.kind = Kind::duplicate;
  c.bug = std::move(bug);
  c.of = std::move(of);
  return c;
}

TriageChange TriageChange::decode(const JsonValue& v) {
  const bool isUpdate = v.has(QStringLiteral("update"));
  if (isUpdate == v.has(QStringLiteral("duplicate")))
    v.fail(DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));
  if (isUpdate) {
    const JsonValue inner = v.member(QStringLiteral("update"));
    return update(inner.get<QString>("bug"), inner.opt<QString>("status"), inner.opt<QString>("gravity"));
  }
  const JsonValue inner = v.member(QStringLiteral("duplicate"));
  return duplicate(inner.get<QString>("bug"), inner.get<QString>("of"));
}

QJsonObject TriageChange::toJson() const {
  QJsonObject inner{{QStringLiteral("bug"), bug}};
  if (kind == Kind::duplicate) {
    inner.insert(QStringLiteral("of"), of);
    return {{QStringLiteral("duplicate"), inner}};
  }
  if (status) inner.insert(QStringLiteral("status"), *status);
  if (gravity) inner.insert(QStringLiteral("gravity"), *gravity);
  return {{QStringLiteral("update"), inner}};
}

// Edits ------------------------------------------------------------------------------------------

void TriageQueue::set(const QStringList& bugs, const std::optional<QString>& status,
                      const std::optional<QString>& gravity) {
  if (!status && !gravity) return;
  for (const QString& bug : bugs) {
    const auto pending = std::find_if(changes.begin(), changes.end(), [&](const TriageChange& c) {
      return c.kind == TriageChange::Kind::update && c.bug == bug;
    });
    if (pending != changes.end())
      *pending = TriageChange::update(bug, status ? status : pending->status,
                                      gravity ? gravity : pending->gravity);
    else
      changes.append(TriageChange::update(bug, status, gravity));
    // Every edit is a new action: the merged change goes out under a new key.
    if (!keys) keys.emplace();
    keys->insert(bug, TessaretAPI::randomKey());
  }
}

void TriageQueue::markDuplicate(const QStringList& bugs, const QString& of) {
  for (const QString& bug : bugs) {
    if (bug == of) continue;
    duplicates.insert(bug, of);
    changes.removeIf([&](const TriageChange& c) {
      return c.kind == TriageChange::Kind::duplicate && c.bug == bug;
    });
    changes.append(TriageChange::duplicate(bug, of));
    set({bug}, QStringLiteral("closed"), std::nullopt);
  }
}

QList<Bug> TriageQueue::applied(const QList<Bug>& bugs) const {
  QList<Bug> out = bugs;
  for (Bug& bug : out)
    for (const TriageChange& c : changes) {
      if (c.kind != TriageChange::Kind::update || c.bug != bug.id) continue;
      if (c.status) bug.status = *c.status;
      if (c.gravity) bug.gravity = *c.gravity;
    }
  return out;
}

bool TriageQueue::isPending(const QString& bug) const {
  return std::any_of(changes.begin(), changes.end(), [&](const TriageChange& c) { return c.bug == bug; });
}

std::optional<QString> TriageQueue::key(const QString& bug) const {
  if (!keys) return std::nullopt;
  const auto it = keys->find(bug);
  if (it == keys->end()) return std::nullopt;
  return *it;
}

// Replay -----------------------------------------------------------------------------------------

QCoro::Task<TriageReplay> TriageQueue::replayCopy(TriageQueue queue, QString token, SendFunction send) {
  TriageReplay out;
  std::optional<WriteAnswer> firstRefusal;
  const auto status = std::make_shared<int>(0);
  const SendFunction sender = noting(std::move(send), status);

  while (!queue.changes.isEmpty()) {
    const TriageChange change = queue.changes.first();
    const std::optional<QString> storedKey = queue.key(change.bug);
    WriteAnswer answer;
    *status = 0;
    const ReportRef ref{ReportRef::Source::tracker, change.bug};
    if (change.kind == TriageChange::Kind::duplicate) {
      // An internal reply: its key is derived from its text, so the note is never posted twice.
      answer = co_await TessaretAPI::reply(ref, duplicateNote(change.of), true, token, sender);
    } else {
      if (!change.status && !change.gravity) {
        // Nothing to set: the change goes without a word to the hub.
        out.settled.append({change, storedKey, false});
        queue.changes.removeFirst();
        continue;
      }
      const QString key = storedKey.value_or(TessaretAPI::actionKey(
          QStringLiteral("triage"), change.bug, change.status.value_or(QString()),
          change.gravity.value_or(QString())));
      answer = co_await TessaretAPI::update(ref, change.status, change.gravity, std::nullopt, key, token,
                                            sender);
    }

    if (answer == WriteAnswer::done()) {
      out.settled.append({change, storedKey, true});
    } else if (change.kind == TriageChange::Kind::duplicate) {
      // A note is tried once, whatever the answer: it goes and its mark with it, the user is asked
      // to mark the bug again, and the bug's closing and every change behind it wait for the next
      // replay rather than close the bug in the pass that lost its note.
      out.settled.append({change, storedKey, false});
      out.refusals.append(refusalLine(change, answer));
      out.lostDuplicates.append(change.bug);
      out.answer = answer;
      co_return out;
    } else if (refusedForGood(answer, *status)) {
      out.settled.append({change, storedKey, false});
      out.refusals.append(refusalLine(change, answer));
      if (!firstRefusal) firstRefusal = answer;
    } else {
      // Lost, failed, signed out or busy: this change is first again at the next replay, under
      // the same key, and nothing behind it goes before it.
      out.answer = answer;
      co_return out;
    }
    queue.changes.removeFirst();
  }
  if (firstRefusal) out.answer = *firstRefusal;
  co_return out;
}

void TriageQueue::absorb(const TriageReplay& replay) {
  for (const TriageReplay::Settled& s : replay.settled) {
    const auto it = std::find(changes.begin(), changes.end(), s.change);
    if (s.change.kind == TriageChange::Kind::duplicate) {
      if (it != changes.end()) changes.erase(it);
      if (!s.accepted && duplicates.value(s.change.bug) == s.change.of) duplicates.remove(s.change.bug);
      continue;
    }
    // An update edited during the replay carries a new key and its new values: it stays.
    if (it == changes.end() || key(s.change.bug) != s.key) continue;
    changes.erase(it);
    if (keys) keys->remove(s.change.bug);
  }
}

QCoro::Task<TriageReplay> TriageQueue::replay(QString token, SendFunction send) {
  TriageReplay result = co_await replayCopy(*this, std::move(token), std::move(send));
  absorb(result);
  co_return result;
}

// Stored form ------------------------------------------------------------------------------------

QByteArray TriageQueue::encoded() const {
  QJsonArray list;
  for (const TriageChange& c : changes) list.append(c.toJson());
  QJsonObject dups;
  for (auto it = duplicates.begin(); it != duplicates.end(); ++it) dups.insert(it.key(), it.value());
  QJsonObject root{{QStringLiteral("changes"), list}, {QStringLiteral("duplicates"), dups}};
  if (keys) {
    QJsonObject k;
    for (auto it = keys->begin(); it != keys->end(); ++it) k.insert(it.key(), it.value());
    root.insert(QStringLiteral("keys"), k);
  }
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {

// The text members of a stored map; the others are dropped one by one.
QMap<QString, QString> textMap(const JsonValue& object, const QString& name, QStringList& dropped) {
  QMap<QString, QString> out;
  for (const QString& key : object.keys()) {
    try {
      out.insert(key, object.get<QString>(key));
    } catch (const DecodingError& e) {
      dropped.append(QStringLiteral("%1 « %2 » : %3").arg(name, key, e.debugDescription()));
    }
  }
  return out;
}

}  // namespace

TriageQueue TriageQueue::read(const QByteArray& data, QStringList* droppedOut) {
  TriageQueue q;
  QStringList dropped;
  const auto finish = [&] {
    if (droppedOut) *droppedOut = dropped;
    return q;
  };
  JsonValue root;
  try {
    root = JsonValue::parse(data);
  } catch (const DecodingError& e) {
    dropped.append(QStringLiteral("the whole queue: ") + e.debugDescription());
    return finish();
  }
  if (!root.isObject()) {
    dropped.append(QStringLiteral("the whole queue: ") + root.typeDescription());
    return finish();
  }

  if (const auto list = root.optionalMember(QStringLiteral("changes"))) {
    if (list->isArray()) {
      const QList<JsonValue> items = list->elements();
      for (qsizetype i = 0; i < items.size(); ++i) {
        try {
          q.changes.append(items[i].as<TriageChange>());
        } catch (const DecodingError& e) {
          dropped.append(QStringLiteral("change %1: %2").arg(i).arg(e.debugDescription()));
        }
      }
    } else {
      dropped.append(QStringLiteral("changes: ") + list->typeDescription());
    }
  }
  if (const auto dups = root.optionalMember(QStringLiteral("duplicates"))) {
    if (dups->isObject())
      q.duplicates = textMap(*dups, QStringLiteral("duplicates"), dropped);
    else
      dropped.append(QStringLiteral("duplicates: ") + dups->typeDescription());
  }
  if (const auto keys = root.optionalMember(QStringLiteral("keys"))) {
    if (keys->isObject())
      q.keys = textMap(*keys, QStringLiteral("keys"), dropped);
    else
      dropped.append(QStringLiteral("keys: ") + keys->typeDescription());
  }
  return finish();
}

TriageQueue TriageQueue::load(const Defaults& defaults) {
  const auto data = defaults.data(defaultsKey);
  if (!data) return {};
  QStringList dropped;
  TriageQueue queue = read(*data, &dropped);
  for (const QString& part : std::as_const(dropped))
    qCWarning(lcTriage).noquote() << "bugs.triage: dropped" << part;
  return queue;
}

std::optional<QString> TriageQueue::save(Defaults& defaults) const { return defaults.setData(defaultsKey, encoded()); }

}  // namespace veldin
