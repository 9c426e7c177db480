#pragma once
// Orvo's scheduled tasks ("automatismes"): the light row of the task list and the detail of one
// task with its state, with the French sentences of their triggers.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/base/Json.h"

namespace veldin {

// One row of Orvo's task list.
struct TaskSummary {
  QString id;
  QString name;
  QString triggerType;
  std::optional<QStringList> tags;  // absent stays absent, not an empty list

  // Whether the task starts by itself (anything but a manual or empty trigger).
  bool runsOnItsOwn() const;

  friend bool operator==(const TaskSummary&, const TaskSummary&) = default;
  static TaskSummary decode(const JsonValue& v);
};

// One task with its state, as Orvo's task detail gives it: {"task": {...}, "active": …,
// "last_run": {...}, "next_run": …}. Decoded only; a task is written from an AutomationDraft.
struct ScheduledTask {
  struct Trigger {
    QString type;  // "cron", "watch", "file_watch", "webhook", "manual", …
    std::optional<QString> schedule;
    std::optional<QString> watchPath;

    friend bool operator==(const Trigger&, const Trigger&) = default;
    static Trigger decode(const JsonValue& v);
  };

  struct LastRun {
    std::optional<QString> runID;
    QString status;
    QDateTime startedAt;

    // "failure", "failed" and "timeout", as for a run.
    bool failed() const;

    friend bool operator==(const LastRun&, const LastRun&) = default;
    static LastRun decode(const JsonValue& v);
  };

  QString id;
  QString name;
  QString description;
  std::optional<QString> executor;  // "shell" for a command; anything else is a coding agent
  Trigger trigger;
  std::optional<LastRun> lastRun;
  std::optional<bool> active;
  std::optional<QDateTime> nextRun;
  std::optional<QString> projectID;
  std::optional<double> timeout;  // seconds
  std::optional<qint64> retries;
  std::optional<QMap<QString, QString>> executorConfig;
  std::optional<QString> agentRole;
  std::optional<QString> source;
  std::optional<QString> origin;
  // The task's own tags, kept so that editing the task through a draft does not drop them.
  std::optional<QStringList> tags;

  bool isCron() const;
  // Defined in Orvo's tasks file: it comes back from there at every restart of Orvo.
  bool fromTasksFile() const;
  // Who made the task: "tasks.yaml", "Veldin", "Orvo", or nothing when unknown.
  std::optional<QString> originLabel() const;
  // Whether the task is still there after Orvo restarts; nothing when it cannot be told.
  std::optional<bool> survivesRestart() const;
  // The French sentence for the trigger.
  QString when() const;

  // A cron text as a French sentence ("Chaque lundi à 7 h 30"), or the text itself when it is
  // not one of the simple forms.
  static QString describe(const QString& cron);

  friend bool operator==(const ScheduledTask&, const ScheduledTask&) = default;
  static ScheduledTask decode(const JsonValue& v);
};

}  // namespace veldin
