#pragma once
// Automation drafts: the editable form of an Orvo task (a shell command or a coding agent on a
// cron schedule), its schedule kinds, its French problems and the exact body that creates or
// replaces the task; the command policy shown under a command and the agent roles.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/orvo/models/Tasks.h"

namespace veldin {

// The length in seconds of a duration text as Orvo writes timeouts ("1h30m", "90s", "1.5h",
// "250ms"); nothing when the text is not a duration. The empty text is 0 seconds.
std::optional<double> goDuration(const QString& text);

// Cron texts as both the schedule and the trigger sentence read them.
namespace CronText {
// Split at the space character only (a tab does not separate), empty pieces dropped.
QStringList fields(const QString& text);
// `fields`, without the leading seconds field of a six-field text when it is exactly "0".
QStringList fiveFields(const QString& text);
// An optional sign and ASCII digits, nothing else, within the signed 64-bit range.
std::optional<qint64> wholeNumber(const QString& text);
}  // namespace CronText

// When a task runs: one of the editor's three simple kinds, or any other cron text.
struct AutomationSchedule {
  enum class Kind { daily, weekly, everyHours, cron };

  Kind kind = Kind::daily;
  int weekday = 0;  // weekly: 0 to 6, 0 = Sunday
  int hour = 0;     // daily, weekly
  int minute = 0;   // daily, weekly
  int hours = 0;    // everyHours: 1 to 23
  QString text;     // cron: as entered

  static AutomationSchedule daily(int hour, int minute);
  static AutomationSchedule weekly(int weekday, int hour, int minute);
  static AutomationSchedule everyHours(int hours);
  static AutomationSchedule cron(QString text);
  // Recognizes the simple kinds in any cron text; what it does not recognize stays `cron`
  // holding the text unchanged, so a schedule is never lost.
  static AutomationSchedule fromCron(const QString& text);

  // The cron text of the schedule (a `cron` schedule's text, trimmed).
  QString cron() const;
  // What is wrong with the schedule, in French; nothing when it can be sent.
  std::optional<QString> problem() const;

  friend bool operator==(const AutomationSchedule&, const AutomationSchedule&) = default;
};

struct AutomationDraft {
  struct Action {
    enum class Kind { command, agent };
    Kind kind = Kind::command;
    QString text;  // the command line, or the agent's prompt
    QString role;  // agent only: one of agentRoles' identifiers, normally

    static Action command(QString command);
    static Action agent(QString prompt, QString role);

    friend bool operator==(const Action&, const Action&) = default;
  };

  QString id;
  QString name;
  std::optional<QString> projectID;
  Action action;
  AutomationSchedule schedule;
  int timeoutMinutes = 10;
  int retries = 0;
  // What a draft made from an existing task keeps of it so that saving does not change it
  // behind the user's back: its tags, and the executor when a draft cannot write it.
  QStringList tags = {QStringLiteral("veldin")};
  std::optional<QString> foreignExecutor;

  AutomationDraft() = default;
  AutomationDraft(QString id, QString name, std::optional<QString> projectID, Action action,
                  AutomationSchedule schedule, int timeoutMinutes, int retries);
  AutomationDraft(QString id, QString name, Action action, AutomationSchedule schedule,
                  int timeoutMinutes, int retries);

  // The draft of an existing task.
  static AutomationDraft editing(const ScheduledTask& task);

  // The first thing wrong with the draft, in French; nothing when it can be sent.
  std::optional<QString> problem() const;
  // The JSON body that creates or replaces the task: compact, keys sorted at every level.
  QByteArray body() const;

  friend bool operator==(const AutomationDraft&, const AutomationDraft&) = default;
};

// Orvo runs command tasks without a shell and only lets some programs run; the editor tells the
// user while typing. Advice only: it is not one of the draft's problems.
namespace CommandPolicy {
extern const QStringList allowedExecutables;
extern const QSet<QString> destructive;
// The one line of advice for a command, or nothing.
std::optional<QString> warning(const QString& command);
}  // namespace CommandPolicy

struct AgentRole {
  QString id;
  QString label;
  friend bool operator==(const AgentRole&, const AgentRole&) = default;
};
// The roles an agent task can take, "dev" first (also the role of a task that names none).
extern const QList<AgentRole> agentRoles;

}  // namespace veldin
