/*
 * Reads a task's list row and its detail from JSON, then answers questions about the task: what
 * starts it, where it comes from and whether it outlasts a restart of Orvo. Members read directly
 * are strict and fail the whole decode when malformed; those read through lenient() end up absent
 * instead. The later methods work on the decoded fields alone: when() picks a sentence by trigger
 * type and hands cron texts to describe().
 */
#include "core/orvo/Models.h"
#include "core/orvo/models/Tasks.h"

#include "core/orvo/Automations.h"

namespace veldin {

namespace {

// A part of the task that must not fail the task: any decoding failure leaves it absent.
template <typename F>
auto lenient(F read) -> decltype(read()) {
  // The reader must return an optional, since nullopt stands for the failure. An exception of
  // another type still passes through.
  try {
    return read();
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

const QString kTasksFile = QStringLiteral("tasks.yaml");

}  // namespace

bool TaskSummary::runsOnItsOwn() const {
  return triggerType != QLatin1String("manual") && !triggerType.isEmpty();
}

TaskSummary TaskSummary::decode(const JsonValue& v) {
  return {v.get<QString>("id"), v.get<QString>("name"), v.get<QString>("trigger_type"),
          v.opt<QStringList>("tags")};
}

ScheduledTask::Trigger ScheduledTask::Trigger::decode(const JsonValue& v) {
  return {v.get<QString>("type"), v.opt<QString>("schedule"), v.opt<QString>("watch_path")};
}

bool ScheduledTask::LastRun::failed() const {
  return isFailureStatus(status);
}

ScheduledTask::LastRun ScheduledTask::LastRun::decode(const JsonValue& v) {
  return {v.opt<QString>("run_id"), v.get<QString>("status"), v.get<QDateTime>("started_at")};
}

ScheduledTask ScheduledTask::decode(const JsonValue& outer) {
  const JsonValue task = outer.get<JsonValue>("task");
  ScheduledTask t;
  t.id = task.get<QString>("id");
  t.name = task.get<QString>("name");
  t.description = task.get<QString>("description", QString());
  t.executor = task.opt<QString>("executor");
  t.trigger = task.get<Trigger>("trigger");
  // The run state sits beside "task" in the answer, not inside it, hence the reads from outer.
  t.lastRun = outer.opt<LastRun>("last_run");
  t.active = outer.opt<bool>("active");
  t.nextRun = outer.opt<QDateTime>("next_run");

  t.projectID = lenient([&]() -> std::optional<QString> {
    auto id = task.opt<QString>("project_id");
    // An empty id counts as no project.
    if (id && id->isEmpty()) return std::nullopt;
    return id;
  });

  // Options are read as one unit: a bad timeout also drops the retries.
  struct Options {
    std::optional<QString> timeout;
    std::optional<qint64> retries;
  };
  const auto options = lenient([&]() -> std::optional<Options> {
    const auto o = task.optionalMember("options");
    if (!o) return std::nullopt;
    return Options{o->opt<QString>("timeout"), o->opt<qint64>("retries")};
  });
  if (options) {
    // Retries are kept even when the timeout text below cannot be used.
    t.retries = options->retries;
    if (options->timeout) {
      const auto seconds = goDuration(*options->timeout);
      // A zero or negative duration leaves the timeout absent, as an unreadable one does.
      if (seconds && *seconds > 0) t.timeout = seconds;
    }
  }

  t.executorConfig = lenient([&]() -> std::optional<QMap<QString, QString>> {
    const auto config = task.optionalMember("executor_config");
    if (!config || !config->isObject()) return std::nullopt;
    QMap<QString, QString> strings;
    const QJsonObject object = config->raw().toObject();
    // Values that are not strings are skipped one by one: {"command": "ls", "n": 3} keeps only
    // command. An empty object gives an empty map, not an absent one.
    for (auto it = object.begin(); it != object.end(); ++it)
      if (it->isString()) strings.insert(it.key(), it->toString());
    return strings;
  });

  t.agentRole = lenient([&]() -> std::optional<QString> {
    const auto agent = task.optionalMember("agent");
    if (!agent) return std::nullopt;
    auto role = agent->opt<QString>("role");
    if (role && role->isEmpty()) return std::nullopt;
    return role;
  });

  t.source = lenient([&] { return task.opt<QString>("source"); });
  t.origin = lenient([&] { return task.opt<QString>("origin"); });
  t.tags = lenient([&] { return task.opt<QStringList>("tags"); });
  return t;
}

bool ScheduledTask::isCron() const { return trigger.type == QLatin1String("cron"); }

bool ScheduledTask::fromTasksFile() const { return origin == kTasksFile || source == kTasksFile; }

std::optional<QString> ScheduledTask::originLabel() const {
  if (!origin) return std::nullopt;
  if (*origin == kTasksFile) return kTasksFile;
  if (*origin == QLatin1String("api")) return QStringLiteral("Veldin");
  // An empty origin still gets a label, whereas an absent or unfamiliar one has none.
  if (origin->isEmpty()) return QStringLiteral("Orvo");
  return std::nullopt;
}

std::optional<bool> ScheduledTask::survivesRestart() const {
  // The order of the tests decides: origin "api" wins over a source of "runtime" and over the id
  // prefix tested last.
  if (origin == QLatin1String("api")) return true;
  // A task of the tasks file comes back at every restart, whichever field says so.
  if (source == kTasksFile || origin == kTasksFile) return true;
  if (source == QLatin1String("runtime")) return false;
  // The automation editor names the tasks it creates "veldin-…".
  if (id.startsWith(QLatin1String("veldin-"))) return false;
  return std::nullopt;
}

QString ScheduledTask::when() const {
  const QString& type = trigger.type;
  // A cron trigger without a schedule reaches describe() as empty text.
  if (type == QLatin1String("cron")) return describe(trigger.schedule.value_or(QString()));
  if (type == QLatin1String("watch") || type == QLatin1String("file_watch"))
    return QStringLiteral("Quand ") + trigger.watchPath.value_or(QStringLiteral("un dossier")) +
           QStringLiteral(" change");
  if (type == QLatin1String("webhook")) return QStringLiteral("Sur appel extérieur");
  return type;
}

QString ScheduledTask::describe(const QString& cron) {
  const QStringList f = CronText::fiveFields(cron);
  // A given day of the month or month is not put into words: "0 7 1 * *" is returned as it stands.
  if (f.size() != 5 || f[2] != QLatin1String("*") || f[3] != QLatin1String("*"))
    return cron.isEmpty() ? QStringLiteral("Planifiée") : cron;

  const QString& minute = f[0];
  const QString& hour = f[1];
  const QString& weekday = f[4];
  const auto m = CronText::wholeNumber(minute);
  const auto h = CronText::wholeNumber(hour);
  const bool anyHour = hour == QLatin1String("*");

  if (weekday == QLatin1String("*")) {
    if (minute.startsWith(QLatin1String("*/")) && anyHour)
      return QStringLiteral("Toutes les ") + minute.mid(2) + QStringLiteral(" min");
    if (minute == QLatin1String("*") && anyHour) return QStringLiteral("Chaque minute");
    if (m && anyHour)
      return QStringLiteral("Chaque heure à ") + QString::number(*m) + QStringLiteral(" min");
    // The minute is padded to two digits: "5 7 * * *" gives "Chaque jour à 7 h 05".
    if (m && h) return QString::asprintf("Chaque jour à %lld h %02lld", *h, *m);
    return cron;
  }

  // Cron accepts both 0 and 7 for Sunday, hence eight names.
  static const char* const days[] = {"dimanche", "lundi",    "mardi",  "mercredi",
                                     "jeudi",    "vendredi", "samedi", "dimanche"};
  const auto d = CronText::wholeNumber(weekday);
  // The range test keeps the index inside days. "30 7 * * 1" passes and gives "Chaque lundi à 7 h
  // 30".
  if (d && *d >= 0 && *d <= 7 && m && h)
    return QString::asprintf("Chaque %s à %lld h %02lld", days[*d], *h, *m);
  return cron;
}

}  // namespace veldin
