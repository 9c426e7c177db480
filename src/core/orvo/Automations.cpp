/*
 * Converts between Orvo's stored tasks and the drafts the editor works on. A task enters through
 * editing(), which maps its executor, cron text, timeout, retries and tags onto plain fields;
 * problem() then names the first obstacle, and body() writes the JSON to send. Schedules make the
 * same round trip through fromCron() and cron(), sharing the CronText helpers. body() checks
 * nothing itself, so problem() has to come back empty before its result is sent. Duration reading
 * and command advice stand apart from that path.
 */
#include "core/orvo/Automations.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "core/base/Json.h"
#include "core/base/Text.h"

namespace veldin {

// Duration texts --------------------------------------------------------------------------------

namespace {

// Digits with at most one point (5, 1.5, .5, 5.), ASCII only, read in the C locale.
std::optional<double> decimalNumber(const QString& run) {
  int digits = 0, points = 0;
  for (const QChar c : run) {
    if (c == u'.')
      ++points;
    else if (c >= u'0' && c <= u'9')
      ++digits;
    else
      return std::nullopt;
  }
  // Refuses the empty run, a lone point and "1.2.3".
  if (digits == 0 || points > 1) return std::nullopt;
  QString text = run;
  // Gives the parser a digit on both sides of any point: ".5" becomes "0.5" and "5." becomes "5".
  if (text.startsWith(u'.')) text.prepend(u'0');
  if (text.endsWith(u'.')) text.chop(1);
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

// Reads number and unit pairs from left to right and adds them up: "1h30m" gives 3600 + 1800 =
// 5400. The order of units is not checked, and a sign is refused because it leaves the number
// empty.
std::optional<double> goDuration(const QString& text) {
  double seconds = 0;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    // isNumber() also accepts digits outside ASCII; they join the run here so that decimalNumber()
    // refuses the text as a whole.
    const qsizetype start = i;
    while (i < n && (text[i].isNumber() || text[i] == u'.')) ++i;
    const auto number = decimalNumber(text.mid(start, i - start));
    if (!number || i == n) return std::nullopt;  // no number, or a number without a unit
    const QChar unit = text[i++];
    if (unit == u'h') {
      seconds += *number * 3600;
    } else if (unit == u'm' && i < n && text[i] == u's') {
      ++i;
      seconds += *number / 1000;
    } else if (unit == u'm') {
      seconds += *number * 60;
    } else if (unit == u's') {
      seconds += *number;
    } else {
      return std::nullopt;
    }
  }
  return seconds;
}

// Cron texts ------------------------------------------------------------------------------------

namespace CronText {

QStringList fields(const QString& text) { return text.split(u' ', Qt::SkipEmptyParts); }

QStringList fiveFields(const QString& text) {
  QStringList f = fields(text);
  // Any other seconds value keeps all six fields, so fromCron() recognises none of its simple
  // kinds there.
  if (f.size() == 6 && f.first() == QLatin1String("0")) f.removeFirst();
  return f;
}

std::optional<qint64> wholeNumber(const QString& text) {
  qsizetype i = 0;
  if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) i = 1;
  // Refuses both the empty text and a sign on its own.
  if (i == text.size()) return std::nullopt;
  for (qsizetype j = i; j < text.size(); ++j)
    if (text[j] < u'0' || text[j] > u'9') return std::nullopt;
  bool ok = false;
  // toLongLong reads the sign itself and refuses values outside the 64-bit range.
  const qint64 value = text.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace CronText

// Schedules -------------------------------------------------------------------------------------

AutomationSchedule AutomationSchedule::daily(int hour, int minute) {
  AutomationSchedule s;
  s.kind = Kind::daily;
  s.hour = hour;
  s.minute = minute;
  return s;
}

AutomationSchedule AutomationSchedule::weekly(int weekday, int hour, int minute) {
  AutomationSchedule s;
  s.kind = Kind::weekly;
  s.weekday = weekday;
  s.hour = hour;
  s.minute = minute;
  return s;
}

AutomationSchedule AutomationSchedule::everyHours(int hours) {
  AutomationSchedule s;
  s.kind = Kind::everyHours;
  s.hours = hours;
  return s;
}

AutomationSchedule AutomationSchedule::cron(QString text) {
  AutomationSchedule s;
  s.kind = Kind::cron;
  s.text = std::move(text);
  return s;
}

AutomationSchedule AutomationSchedule::fromCron(const QString& text) {
  const QStringList f = CronText::fiveFields(text);
  if (f.size() == 5 && f[2] == QLatin1String("*") && f[3] == QLatin1String("*")) {
    // Compares in 64 bits, so the casts to int below only see small values and cannot truncate.
    const auto inRange = [](const std::optional<qint64>& v, qint64 low, qint64 high) {
      return v && *v >= low && *v <= high;
    };
    const bool anyWeekday = f[4] == QLatin1String("*");
    if (f[0] == QLatin1String("0") && f[1].startsWith(QLatin1String("*/")) && anyWeekday) {
      const auto n = CronText::wholeNumber(f[1].mid(2));
      if (inRange(n, 1, 23)) return everyHours(int(*n));
    }
    const auto m = CronText::wholeNumber(f[0]);
    const auto h = CronText::wholeNumber(f[1]);
    if (inRange(m, 0, 59) && inRange(h, 0, 23)) {
      if (anyWeekday) return daily(int(*h), int(*m));
      const auto w = CronText::wholeNumber(f[4]);
      if (inRange(w, 0, 6)) return weekly(int(*w), int(*h), int(*m));
    }
  }
  // Keeps the text as received, including a leading seconds field, rather than the split fields.
  return cron(text);
}

// The inverse of fromCron() for the simple kinds. Cron order puts the minute before the hour,
// unlike the arguments of daily() and weekly().
QString AutomationSchedule::cron() const {
  switch (kind) {
    case Kind::daily:
      return QStringLiteral("%1 %2 * * *").arg(minute).arg(hour);
    case Kind::weekly:
      return QStringLiteral("%1 %2 * * %3").arg(minute).arg(hour).arg(weekday);
    case Kind::everyHours:
      return QStringLiteral("0 */%1 * * *").arg(hours);
    case Kind::cron:
      return Text::trimHorizontal(text);
  }
  return {};
}

std::optional<QString> AutomationSchedule::problem() const {
  switch (kind) {
    case Kind::daily:
    case Kind::weekly:
      // Hour, minute and weekday are not checked here; whoever fills them must keep them in range.
      return std::nullopt;
    case Kind::everyHours:
      if (hours < 1 || hours > 23) return QStringLiteral("Choisis entre 1 et 23 heures.");
      return std::nullopt;
    case Kind::cron: {
      const QStringList f = CronText::fields(text);
      if (f.size() != 5)
        return QStringLiteral(
            "Un cron a 5 champs : minute heure jour mois jour-de-la-semaine (ex. « 30 7 * * 1-5 "
            "»).");
      // Only the characters are checked, not the values or their arrangement. Names such as MON
      // are refused.
      static const QString allowed = QStringLiteral("0123456789*,-/");
      for (const QString& field : f)
        for (const QChar c : field)
          if (!allowed.contains(c))
            return QStringLiteral("Le cron n’accepte que des chiffres et * , - /.");
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Drafts ----------------------------------------------------------------------------------------

namespace {
const QString kAgentPlugin = QStringLiteral("claude-code");
const QString kShellPlugin = QStringLiteral("shell");
const QString kOwnTag = QStringLiteral("veldin");
}  // namespace

AutomationDraft::Action AutomationDraft::Action::command(QString command) {
  return {Kind::command, std::move(command), {}};
}

AutomationDraft::Action AutomationDraft::Action::agent(QString prompt, QString role) {
  return {Kind::agent, std::move(prompt), std::move(role)};
}

AutomationDraft::AutomationDraft(QString id, QString name, std::optional<QString> projectID,
                                 Action action, AutomationSchedule schedule, int timeoutMinutes,
                                 int retries)
    : id(std::move(id)),
      name(std::move(name)),
      projectID(std::move(projectID)),
      action(std::move(action)),
      schedule(std::move(schedule)),
      timeoutMinutes(timeoutMinutes),
      retries(retries) {}

// Delegates with no project; tags and foreignExecutor keep their defaults in both constructors.
AutomationDraft::AutomationDraft(QString id, QString name, Action action,
                                 AutomationSchedule schedule, int timeoutMinutes, int retries)
    : AutomationDraft(std::move(id), std::move(name), std::nullopt, std::move(action),
                      std::move(schedule), timeoutMinutes, retries) {}

AutomationDraft AutomationDraft::editing(const ScheduledTask& task) {
  AutomationDraft d;
  d.id = task.id;
  d.name = task.name;
  d.projectID = task.projectID;
  // A task without a configuration reads as an empty map, so its command or prompt is empty and
  // problem() asks for one.
  const auto config = task.executorConfig.value_or(QMap<QString, QString>());
  // A task that names no executor is treated as an agent task and is not marked foreign.
  if (task.executor == kShellPlugin) {
    d.action = Action::command(config.value(QStringLiteral("command")));
  } else {
    d.action = Action::agent(config.value(QStringLiteral("prompt")),
                             task.agentRole.value_or(agentRoles.first().id));
    // A draft writes agents with one plugin only: saving a task of another executor would
    // turn it into a different task.
    if (task.executor && *task.executor != kAgentPlugin) d.foreignExecutor = task.executor;
  }
  // A missing schedule becomes an empty cron text, which problem() refuses for its number of
  // fields.
  d.schedule = AutomationSchedule::fromCron(task.trigger.schedule.value_or(QString()));
  if (task.timeout) {
    // A timeout too long for the field is shown as the longest one allowed.
    const double minutes = std::max(1.0, std::round(*task.timeout / 60));
    // The test comes before the cast because converting an infinite or too large double to int is
    // undefined. A value that fits, such as 1500, is kept and left for problem() to refuse.
    d.timeoutMinutes =
        std::isfinite(minutes) && minutes <= std::numeric_limits<int>::max() ? int(minutes) : 1440;
  }
  if (task.retries)
    d.retries = int(std::clamp<qint64>(*task.retries, std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max()));
  // Existing tags keep their order, with the application's own added when absent. A task without
  // tags keeps the draft's default, which is that same tag.
  if (task.tags) {
    d.tags = *task.tags;
    if (!d.tags.contains(kOwnTag)) d.tags.append(kOwnTag);
  }
  return d;
}

std::optional<QString> AutomationDraft::problem() const {
  // Comes first because no edit in the draft can clear it, and body() would write the task with
  // the agent plugin instead.
  if (foreignExecutor)
    return QStringLiteral("Cet automatisme tourne avec « ") + *foreignExecutor +
           QStringLiteral(
               " » : Veldin ne sait pas l’enregistrer sans le changer. Modifie-le dans Orvo.");
  // Blankness is judged after the same trimming that body() applies, so a name of spaces cannot be
  // sent as an empty one.
  if (Text::trimHorizontal(name).isEmpty()) return QStringLiteral("Donne-lui un nom.");
  if (Text::trimHorizontal(action.text).isEmpty())
    return action.kind == Action::Kind::command ? QStringLiteral("Écris la commande.")
                                                : QStringLiteral("Dis à l’agent quoi faire.");
  if (timeoutMinutes < 1 || timeoutMinutes > 1440)
    return QStringLiteral("Durée max : entre 1 et 1 440 minutes.");
  if (retries < 0 || retries > 5) return QStringLiteral("Nouvelles tentatives : entre 0 et 5.");
  return schedule.problem();
}

QByteArray AutomationDraft::body() const {
  QJsonObject executor;
  QJsonObject object;
  if (action.kind == Action::Kind::command) {
    executor = {{"plugin", kShellPlugin},
                {"config", QJsonObject{{"command", Text::trimHorizontal(action.text)}}}};
  } else {
    // The prompt is sent exactly as typed, while a command is trimmed. Only agent tasks carry the
    // "agent" object.
    executor = {{"plugin", kAgentPlugin}, {"config", QJsonObject{{"prompt", action.text}}}};
    object.insert("agent", QJsonObject{{"provider", kAgentPlugin}, {"role", action.role}});
  }
  object.insert("executor", executor);
  object.insert("id", id);
  object.insert("name", Text::trimHorizontal(name));
  // The timeout travels as text in minutes, such as "90m", a form goDuration() reads back.
  object.insert("options", QJsonObject{{"retries", retries},
                                       {"timeout", QString::number(timeoutMinutes) + u'm'}});
  object.insert("persist", true);
  // An empty project identifier counts as none, and the key is left out.
  if (projectID && !projectID->isEmpty()) object.insert("project_id", *projectID);
  object.insert("tags", QJsonArray::fromStringList(tags));
  object.insert("trigger", QJsonObject{{"schedule", schedule.cron()}, {"type", "cron"}});
  // Sorts the keys, so the order of the inserts above does not matter.
  return json::sortedCompact(object);
}

// Command policy --------------------------------------------------------------------------------

namespace CommandPolicy {

const QStringList allowedExecutables = {"aider",  "bun",       "claude", "claude-agent-acp",
                                        "codex",  "codex-acp", "echo",   "false",
                                        "gemini", "git",       "go",     "make",
                                        "npm",    "opencode",  "pnpm",   "printenv",
                                        "pwd",    "sleep",     "yarn"};

const QSet<QString> destructive = {"dd",    "diskutil", "halt", "kill",     "killall", "mkfs",
                                   "pkill", "reboot",   "rm",   "shutdown", "sudo"};

// Returns the first advice that applies: a destructive program, then shell characters, then a
// program outside the default list. Only the first word is taken as the program, so "echo rm" gets
// no advice.
std::optional<QString> warning(const QString& command) {
  QStringList words;
  QString word;
  for (const QChar c : command) {
    if (c.isSpace()) {
      // exchange() hands over the finished word and leaves an empty one, so a run of spaces adds
      // no blank words.
      if (!word.isEmpty()) words.append(std::exchange(word, {}));
    } else {
      word.append(c);
    }
  }
  if (!word.isEmpty()) words.append(word);
  if (words.isEmpty()) return std::nullopt;

  const QString& typed = words.first();
  QString path = typed;
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  // Keeps the last path component, so "/bin/rm" is recognised as "rm". Trailing slashes were
  // removed above because they would make that component empty; a lone "/" is kept whole for the
  // same reason.
  const QString program = path == QLatin1String("/") ? path : path.section(u'/', -1);

  if (destructive.contains(program))
    return QStringLiteral("Orvo refuse « ") + program +
           QStringLiteral(" » : commande qui efface ou arrête des choses.");
  static const QString shellCharacters = QStringLiteral("|><;&`$\"'");
  // Scans the whole command, arguments included: "echo $HOME" gets this advice although echo is in
  // the default list.
  for (const QChar c : command)
    if (shellCharacters.contains(c))
      return QStringLiteral(
          "Pas de shell : | > ; & $ et les guillemets sont passés tels quels. Mets ça dans un "
          "script (make, npm run…).");
  // A program typed with a path gets no advice about the list; a bare name must match an entry
  // exactly, case included.
  if (typed.contains(u'/') || allowedExecutables.contains(typed)) return std::nullopt;
  return QStringLiteral("« ") + typed +
         QStringLiteral(" » n’est peut-être pas autorisé par Orvo. Autorisés par défaut : ") +
         allowedExecutables.join(QStringLiteral(", ")) + u'.';
}

}  // namespace CommandPolicy

// editing() takes the first entry as the role of a task that names none, so the list must not be
// empty and "dev" must stay first.
const QList<AgentRole> agentRoles = {
    {"dev", "Développeur"},   {"reviewer", "Relecteur"},   {"qa", "Testeur"},
    {"writer", "Rédacteur"},  {"architect", "Architecte"}, {"devops", "DevOps"},
    {"security", "Sécurité"}, {"marketing", "Marketing"},  {"pm", "Chef de projet"},
    {"custom", "Sur mesure"},
};

}  // namespace veldin
