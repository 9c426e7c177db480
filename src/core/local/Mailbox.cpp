/*
 * Turns the relay's JSON answers into records, words their state in French, and carries orders to
 * the relay through coroutines. Control starts in ask, which posts an order with send, then sleeps
 * and calls list until the order is finished or the pauses run out. Both go through call, which
 * sends the request and turns a bad outcome into a Failure. Decoding starts at Inbox::parse and
 * works down to the orders, each holding at most the one result that fits its kind. A broken
 * result is dropped, while a broken required field fails the whole answer.
 */
#include "core/local/Mailbox.h"

#include "core/base/Defaults.h"
#include "core/base/Text.h"
#include "core/orvo/Models.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace veldin {

namespace {

// Whole seconds since 1970, within the years 1 to 9999 that dates can hold.
QDateTime epochDate(const JsonValue& value) {
  const qint64 seconds = value.as<qint64>();
  constexpr qint64 first = -62'135'596'800, last = 253'402'300'799;
  if (seconds < first || seconds > last)
    value.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Seconds since 1970 out of range."));
  return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// Turns a decoding failure into an empty value, so one bad optional part cannot reject the order
// around it. Other exceptions still pass through.
template <typename T>
std::optional<T> lenient(const JsonValue& value, const QString& key) {
  try {
    return value.opt<T>(key);
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<QDateTime> OrvoRun::date(const QString& text) {
  static const QRegularExpression plain(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|[+-]\d{2}:?\d{2})$)"));
  static const QRegularExpression fraction(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d+)(Z|[+-]\d{4})$)"));
  auto match = plain.match(text);
  bool withFraction = false;
  if (!match.hasMatch()) {
    match = fraction.match(text);
    if (!match.hasMatch()) return std::nullopt;
    withFraction = true;
  }
  const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  int ms = 0;
  // Digits past the millisecond are cut, not rounded: ".1239" gives 123. The small addend keeps a
  // product that lands just under a whole number from losing a millisecond.
  if (withFraction) ms = int(std::floor(QStringLiteral("0.%1").arg(match.captured(7)).toDouble() * 1000 + 1e-6));
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), ms);
  // The patterns check only the number of digits, so month 13 or hour 24 gets this far and is
  // rejected here.
  if (!day.isValid() || !time.isValid()) return std::nullopt;
  // In the fraction pattern group 7 holds the decimals, which pushes the zone to group 8.
  const QString zone = match.captured(withFraction ? 8 : 7);
  int offset = 0;
  if (zone != QStringLiteral("Z")) {
    // Without the colon both zone forms have the same positions: "-05:30" becomes "-0530", so 5
    // hours, 30 minutes and an offset of -19800 s. 10:00 in that zone is then returned as 15:30
    // UTC.
    const QString digits = QString(zone).remove(':');
    const int hours = digits.mid(1, 2).toInt(), minutes = digits.mid(3, 2).toInt();
    if (hours > 23 || minutes > 59) return std::nullopt;
    offset = (hours * 3600 + minutes * 60) * (zone.startsWith('-') ? -1 : 1);
  }
  return QDateTime(day, time, Qt::OffsetFromUTC, offset).toUTC();
}

// Only run_id is read without a fallback. A start text that date cannot read leaves startedAt
// empty and keeps the run.
OrvoRun OrvoRun::decode(const JsonValue& v) {
  const auto started = v.opt<QString>(QStringLiteral("started_at"));
  return {v.get<QString>(QStringLiteral("run_id")),
          v.get<QString>(QStringLiteral("task_id"), QString()),
          v.get<QString>(QStringLiteral("status"), QString()),
          started ? date(*started) : std::nullopt,
          v.get<qint64>(QStringLiteral("duration_ms"), 0),
          v.get<QString>(QStringLiteral("error"), QString())};
}

OrvoStatus OrvoStatus::decode(const JsonValue& v) {
  return {v.get<qint64>(QStringLiteral("running"), 0), v.get<QList<OrvoRun>>(QStringLiteral("running_runs"), {}),
          v.get<QList<OrvoRun>>(QStringLiteral("recent_runs"), {})};
}

OrvoTask OrvoTask::decode(const JsonValue& v) {
  return {v.get<QString>(QStringLiteral("id")), v.get<QString>(QStringLiteral("name")),
          v.opt<QString>(QStringLiteral("trigger"))};
}

RunStarted RunStarted::decode(const JsonValue& v) {
  return {v.get<QString>(QStringLiteral("task")), v.get<QString>(QStringLiteral("run_id"))};
}

// These words are used both ways: send writes them into the request and fromRaw matches them when
// an order is read back.
QString MailboxOrder::rawValue(Kind kind) {
  switch (kind) {
    case Kind::status: return QStringLiteral("status");
    case Kind::tasks: return QStringLiteral("tasks");
    case Kind::run: return QStringLiteral("run");
  }
  return {};
}

// A new kind must be added to this list as well as to rawValue, otherwise its orders are refused
// as unknown.
std::optional<MailboxOrder::Kind> MailboxOrder::fromRaw(const QString& raw) {
  for (const Kind k : {Kind::status, Kind::tasks, Kind::run})
    if (rawValue(k) == raw) return k;
  return std::nullopt;
}

MailboxOrder MailboxOrder::decode(const JsonValue& v) {
  MailboxOrder o;
  o.id = v.get<QString>(QStringLiteral("id"));
  const JsonValue kindValue = v.member(QStringLiteral("kind"));
  const auto kind = fromRaw(v.get<QString>(QStringLiteral("kind")));
  // The dereference below relies on fail never returning.
  if (!kind) kindValue.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Unknown order kind."));
  // The kind has to be settled before the result is read, because it decides which of the three
  // result fields is tried.
  o.kind = *kind;
  // The word is stored unchecked: one this code does not know counts as unfinished and is
  // displayed as it stands.
  o.status = v.get<QString>(QStringLiteral("status"));
  o.createdAt = epochDate(v.member(QStringLiteral("created_at")));
  o.ok = v.opt<bool>(QStringLiteral("ok"));
  o.error = v.opt<QString>(QStringLiteral("error"));
  if (const auto args = v.optionalMember(QStringLiteral("args")); args && args->isObject())
    o.task = lenient<QString>(*args, QStringLiteral("task"));
  // A result that does not decode as the kind's is left out; the order stays.
  switch (o.kind) {
    case Kind::status: o.statusResult = lenient<OrvoStatus>(v, QStringLiteral("result")); break;
    case Kind::tasks: o.tasksResult = lenient<QList<OrvoTask>>(v, QStringLiteral("result")); break;
    case Kind::run: o.runResult = lenient<RunStarted>(v, QStringLiteral("result")); break;
  }
  return o;
}

// An expired order counts as finished too, so ask stops polling for an answer that will not come.
bool MailboxOrder::isFinished() const {
  return status == QStringLiteral("done") || status == QStringLiteral("expired");
}

QString MailboxOrder::stateLabel() const {
  if (status == QStringLiteral("pending")) return QString::fromUtf8("En attente d’Orvo");
  if (status == QStringLiteral("taken")) return QStringLiteral("Pris par Orvo");
  if (status == QStringLiteral("expired")) return QString::fromUtf8("Expiré : Orvo n’est pas passé à temps");
  if (status == QStringLiteral("done")) {
    // An empty ok does not equal true, so an order that is done without a verdict is shown as
    // failed.
    if (ok == true) return QStringLiteral("Fait");
    return error ? QString::fromUtf8("Échec") + QStringLiteral(" : ") + *error : QString::fromUtf8("Échec");
  }
  return status;
}

QString MailboxOrder::title() const {
  switch (kind) {
    case Kind::status: return QString::fromUtf8("État d’Orvo");
    case Kind::tasks: return QString::fromUtf8("Liste des tâches");
    case Kind::run: return QString::fromUtf8("Lancer « ") + task.value_or(QStringLiteral("?")) + QString::fromUtf8(" »");
  }
  return {};
}

Inbox Inbox::decode(const JsonValue& v) {
  Inbox inbox;
  inbox.orders = v.get<QList<MailboxOrder>>(QStringLiteral("orders"));
  if (const auto seen = v.optionalMember(QStringLiteral("orvo_seen"))) inbox.orvoSeen = epochDate(*seen);
  // The present moment comes from the answer itself, so the gap to orvoSeen does not depend on the
  // local clock.
  inbox.now = epochDate(v.member(QStringLiteral("now")));
  return inbox;
}

Inbox Inbox::parse(const QByteArray& data) { return JsonValue::decode<Inbox>(data); }

// The 90 s limit is repeated in orvoLine and both must change together. A gap of 89 s is awake, 90
// s is not.
bool Inbox::orvoAwake() const { return orvoSeen && orvoSeen->secsTo(now) < 90; }

QString Inbox::orvoLine() const {
  if (!orvoSeen) return QString::fromUtf8("Orvo n’est encore jamais passé prendre ses ordres.");
  const qint64 gap = orvoSeen->secsTo(now);
  if (gap < 90) return QString::fromUtf8("Orvo relève ses ordres toutes les 20 secondes.");
  return QString::fromUtf8("Orvo n’est pas passé depuis ") + ago(double(gap)) +
         QString::fromUtf8(" : le Mac dort peut-être. Tes ordres attendent 15 minutes.");
}

QString Inbox::ago(double d) {
  auto whole = [](double x) {
    // Converting NaN, an infinity or a number beyond 64 bits to qint64 is undefined, hence the
    // question mark. NaN fails every comparison below and ends as "? j".
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) return QStringLiteral("?");
    return QString::number(qint64(std::trunc(x)));
  };
  if (d < 60) return whole(d) + QStringLiteral(" s");
  if (d < 3600) return whole(d / 60) + QStringLiteral(" min");
  if (d < 86400) return whole(d / 3600) + QStringLiteral(" h");
  // 172799 s is one second short of two days and gives "1 j".
  return whole(d / 86400) + QStringLiteral(" j");
}

std::optional<MailboxOrder> Inbox::latest(MailboxOrder::Kind kind) const {
  for (const auto& o : orders)
    if (o.kind == kind && o.status == QStringLiteral("done") && o.ok == true) return o;
  return std::nullopt;
}

// Only the first successful order is consulted. If its result was dropped in decoding, this is
// empty even when a later one in the list has a result.
std::optional<OrvoStatus> Inbox::status() const {
  const auto o = latest(MailboxOrder::Kind::status);
  return o ? o->statusResult : std::nullopt;
}

std::optional<QList<OrvoTask>> Inbox::tasks() const {
  const auto o = latest(MailboxOrder::Kind::tasks);
  return o ? o->tasksResult : std::nullopt;
}

// what_ is built by description(), which reads kind_ and text_, so it must stay declared after
// them. Storing it keeps the pointer from what() valid as long as the exception lives.
OrvoMailbox::Failure::Failure(Kind kind, QString text)
    : kind_(kind), text_(std::move(text)), what_(description().toStdString()) {}

QString OrvoMailbox::Failure::description() const {
  switch (kind_) {
    case Kind::said: return QString::fromUtf8("La boîte d’Orvo refuse : ") + text_ + '.';
    case Kind::refusedKey:
      return QString::fromUtf8("La boîte d’Orvo refuse la clé de cet iPhone. Ouvre Veldin sur le Mac une fois : il la repartage.");
    case Kind::busy: return QString::fromUtf8("Trop d’ordres attendent déjà Orvo. Réessaie dans quelques minutes.");
    case Kind::offline:
      return QString::fromUtf8("La boîte d’Orvo ne répond pas. Vérifie la connexion puis réessaie.");
  }
  return {};
}

OrvoMailbox::OrvoMailbox(QString key, QUrl base, SendFunction send)
    : key_(std::move(key)), base_(std::move(base)), send_(std::move(send)) {}

QUrl OrvoMailbox::url() {
  // Only the host can be overridden; the scheme and path are fixed, so the result stays https.
  const QString host =
      Defaults::standard().string(QStringLiteral("mailbox.host")).value_or(QStringLiteral("boite.qimco.studio"));
  return QUrl(QStringLiteral("https://") + host + QStringLiteral("/mailbox/"));
}

HttpRequest OrvoMailbox::request(const QString& action, const QJsonObject& body) const {
  HttpRequest r;
  r.url = Http::withQuery(base_, {{QStringLiteral("a"), action}});
  r.method = "POST";
  r.timeout = std::chrono::seconds(20);
  r.headers = {{"Content-Type", "application/json"}, {"User-Agent", "Veldin-iPhone/1.0"}};
  // call refuses such a key beforehand, but request is public: a direct caller gets a request
  // without the Authorization header.
  if (!Text::hasControl(key_)) r.headers.prepend({"Authorization", "Bearer " + key_.toUtf8()});
  r.body = json::sortedCompact(body);
  return r;
}

// The arguments are taken by value so that they live in the coroutine while it is suspended.
QCoro::Task<QByteArray> OrvoMailbox::call(QString action, QJsonObject body) const {
  // The key goes only over https, or to this machine.
  if (!Http::safeForSecrets(base_)) throw Failure(Failure::Kind::offline);
  // A key holding a control character would not be one header line: no relay would take it.
  if (Text::hasControl(key_)) throw Failure(Failure::Kind::refusedKey);
  HttpResult result;
  try {
    result = co_await send_(request(action, body));
  } catch (...) {
    // Whatever the sender throws becomes offline, so callers have one failure type to handle.
    throw Failure(Failure::Kind::offline);
  }
  if (!result.isHttp) throw Failure(Failure::Kind::offline);
  if (result.status >= 200 && result.status <= 299) co_return result.body;
  // 429 and 401 must be tested before the general 4xx range, which would otherwise report them as
  // said.
  if (result.status == 429) throw Failure(Failure::Kind::busy);
  if (result.status == 401) throw Failure(Failure::Kind::refusedKey);
  if (result.status >= 400 && result.status <= 499) {
    const QJsonDocument document = QJsonDocument::fromJson(result.body);
    // A body that is not a JSON object, or has no text under "error", falls back to the fixed
    // wording below.
    const QJsonValue error = document.isObject() ? document.object().value(QStringLiteral("error")) : QJsonValue();
    throw Failure(Failure::Kind::said, error.isString() ? error.toString() : QString::fromUtf8("ordre refusé"));
  }
  // What remains, such as a redirect or a 503, is reported as the relay not responding.
  throw Failure(Failure::Kind::offline);
}

QCoro::Task<QString> OrvoMailbox::send(Kind kind, std::optional<QString> task) const {
  QJsonObject args;
  if (task) args.insert(QStringLiteral("task"), *task);
  QJsonObject body;
  body.insert(QStringLiteral("kind"), MailboxOrder::rawValue(kind));
  // args is sent even without a task, as an empty object.
  body.insert(QStringLiteral("args"), args);
  const QByteArray answer = co_await call(QStringLiteral("send"), body);
  // Only the decoding is inside the try: a Failure thrown by call reaches the caller unchanged.
  try {
    co_return JsonValue::parse(answer).get<QString>(QStringLiteral("id"));
  } catch (const DecodingError&) {
    throw Failure(Failure::Kind::offline);
  }
}

QCoro::Task<Inbox> OrvoMailbox::list() const {
  const QByteArray answer = co_await call(QStringLiteral("list"), QJsonObject());
  try {
    co_return Inbox::parse(answer);
  } catch (const DecodingError&) {
    throw Failure(Failure::Kind::offline);
  }
}

QList<double> OrvoMailbox::delays(double timeout) {
  QList<double> candidates{3, 5, 8};
  for (int i = 0; i < 100; ++i) candidates.append(10);
  QList<double> out;
  double sum = 0;
  for (const double c : candidates) {
    sum += c;
    // A pause is kept only if the total still fits: a timeout of 20 gives 3, 5, 8, since the next
    // 10 would make 26. Comparing with NaN is false, so without its own test NaN would let every
    // pause through.
    if (std::isnan(timeout) || sum > timeout) break;
    out.append(c);
  }
  return out;
}

// Returns the last copy of the order seen, finished or not, or nothing if no list showed it. A
// timeout below 3 s leaves no pauses, so the order is sent but never looked up. The timeout bounds
// the pauses only, not the time the requests take. The mailbox must outlive the task, which uses
// it again after each pause.
QCoro::Task<std::optional<MailboxOrder>> OrvoMailbox::ask(Kind kind, std::optional<QString> task, double timeout,
                                                          Sleep sleep) const {
  const QString id = co_await send(kind, task);
  std::optional<MailboxOrder> last;
  for (const double pause : delays(timeout)) {
    co_await sleep(pause);
    const Inbox inbox = co_await list();
    const auto found = std::find_if(inbox.orders.begin(), inbox.orders.end(),
                                    [&](const MailboxOrder& o) { return o.id == id; });
    // An order that drops out of a later list keeps its last known state.
    if (found != inbox.orders.end()) last = *found;
    if (last && last->isFinished()) co_return last;
  }
  co_return last;
}

// The mailbox's run records speak Orvo's status words, so they take Orvo's labels.
QString OrvoRun::statusLabel() const { return veldin::statusLabel(status); }

}  // namespace veldin
