#pragma once
// Every Orvo endpoint the system calls, as operations on a PeskClient: projects, families and
// missions; runs; approvals, escalations and the attention list; tasks; releases; notification
// settings; costs, timings and renders.
//
// Each operation takes the client by value and returns a task that throws what the transport
// throws (PeskError, TransportError, DecodingError, Cancelled) unless it says otherwise. Run
// them as children of a gathering through `client.within(group.scope())` (core/base/Async.h).
//
// Identifiers, whether they come from Orvo or from the user, are one path segment each: an
// identifier holding "/", "?" or ".." cannot reach another endpoint.
//
// Writes whose answer is dropped take a success status with an empty body (204 included) as
// success: Orvo has applied the change by then.
#include "core/orvo/Automations.h"
#include "core/orvo/Models.h"
#include "core/orvo/PeskClient.h"
#include "core/local/ProjectClock.h"
#include "core/reports/Report.h"
#include "core/reports/Roadmap.h"
#include "core/dashboard/Timing.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace veldin::Pesk {

// A date as Orvo reads it in queries and bodies: UTC, whole seconds, "Z" (2026-03-01T08:00:00Z).
QString dateText(const QDateTime& date);

// --- Projects, families, missions -----------------------------------------------------------

// Every project, in Orvo's order. This one request goes out without "X-App-Source".
QCoro::Task<QList<Project>> projects(PeskClient client);
// Every family, in Orvo's order (the order of the family groups).
QCoro::Task<QList<Family>> families(PeskClient client);
// One project with its missions.
QCoro::Task<ProjectDetail> project(PeskClient client, QString projectID);
// Sets the project's family; nothing clears it (the body then holds "family": null).
QCoro::Task<void> setFamily(PeskClient client, QString projectID, std::optional<QString> family);
// Sets one hub link of the project; the other links are left as they are.
QCoro::Task<void> link(PeskClient client, QString projectID, ProjectLink link);
// Creates the mission of a roadmap card in the project; gives the new mission's identifier.
QCoro::Task<QString> createMission(PeskClient client, QString projectID, RoadmapCard card);

// --- Runs ------------------------------------------------------------------------------------

// Recent runs in Orvo's order: "limit", then "sort" = "cost" when asked, "status" joined by
// commas when given, "project_id" and "since" when given.
QCoro::Task<QList<Run>> recentRuns(PeskClient client, qint64 limit, QStringList status,
                                   std::optional<QString> projectID,
                                   std::optional<QDateTime> since, bool sortByCost);
// Every run started since the date, page after page (500 asked, at most 30 pages).
QCoro::Task<QList<Run>> runs(PeskClient client, QDateTime since);
// The latest runs of a project.
QCoro::Task<QList<Run>> lastRuns(PeskClient client, QString projectID, qint64 limit);
// The runs of a project's automations; nothing when this Orvo does not know the endpoint.
QCoro::Task<std::optional<QList<Run>>> automationRuns(PeskClient client, QString projectID,
                                                      qint64 limit);
// The task's runs, newest first, at most `limit` (a negative limit gives none).
QCoro::Task<QList<Run>> taskRuns(PeskClient client, QString taskID, qint64 limit);
QCoro::Task<RunSummary> runSummary(PeskClient client, QString runID);
// The first page of a run's log.
QCoro::Task<QList<LogPage::Line>> runLogs(PeskClient client, QString runID, qint64 limit);

// --- Approvals, escalations, attention -----------------------------------------------------

QCoro::Task<QList<Approval>> pendingApprovals(PeskClient client);
QCoro::Task<QList<Escalation>> pendingEscalations(PeskClient client);
// Approves or refuses; `id` is the approval's, or an approval item's `sourceID`.
QCoro::Task<void> resolveApproval(PeskClient client, QString id, bool approve);
// Answers an escalation with the user's notes, sent as typed.
QCoro::Task<void> resolveEscalation(PeskClient client, QString id, QString notes);
// The attention list of the last 24 hours before `now`: approvals, escalations and failed runs
// read together; any of the three failing fails the whole list.
QCoro::Task<QList<AttentionItem>> attention(PeskClient client, QDateTime now);

// --- Tasks -----------------------------------------------------------------------------------

// Every task that runs on its own with its full state, ordered by name like the file browser.
// The details are read all at once; one failing fails the whole list.
QCoro::Task<QList<ScheduledTask>> scheduledTasks(PeskClient client);
QCoro::Task<void> setTaskActive(PeskClient client, QString id, bool active);
// Starts a run now, by the coding agent "claude-code" when asked; gives the run's identifier.
QCoro::Task<QString> runTask(PeskClient client, QString id, bool withClaude);
QCoro::Task<void> createTask(PeskClient client, AutomationDraft draft);
// Replaces the task named by the draft's `id`. Orvo's 409 (a task of its tasks file) becomes
// PeskError::tasksFile. An Orvo that cannot replace in place (405) gets the task deleted and
// created again; should the new one be refused, the task as it was is put back and the
// refusal is thrown.
QCoro::Task<void> updateTask(PeskClient client, AutomationDraft draft);
QCoro::Task<void> deleteTask(PeskClient client, QString id);
// Every "qim:" tag of every task: the studio references already handed to an agent.
QCoro::Task<QSet<QString>> takenRefs(PeskClient client);
// The summary of the latest run of the tasks tagged with the report's reference; nothing when
// no tagged task has run. A tagged task that cannot be read is passed over; the task list and
// the summary fail as they came.
QCoro::Task<std::optional<RunSummary>> lastRun(PeskClient client, ReportRef ref);

// --- Releases --------------------------------------------------------------------------------

// The project's release state; nothing when the project has no release recipe.
QCoro::Task<std::optional<ReleaseInfo>> release(PeskClient client, QString projectID);
// The releases list: one row per project naming a hub product (its release states read one
// after another), then the family apps without a project, ordered by name; `peskTooOld` when
// this Orvo does not know releases.
QCoro::Task<ReleasesState> releases(PeskClient client);
QCoro::Task<ReleaseJob> checkRelease(PeskClient client, QString projectID);
QCoro::Task<ReleaseJob> publishRelease(PeskClient client, QString projectID);
QCoro::Task<ReleaseJob> job(PeskClient client, QString jobID);

// --- Notifications ---------------------------------------------------------------------------

QCoro::Task<NotifySettings> notifySettings(PeskClient client);
// Gives the settings as Orvo now holds them.
QCoro::Task<NotifySettings> updateNotifySettings(PeskClient client, NotifySettingsUpdate update);
// One test of that level, or one per level without a level (the request then has no body).
QCoro::Task<void> sendNotifyTest(PeskClient client, std::optional<NotifyLevel> level);

// --- Costs, timings, renders -----------------------------------------------------------------

// The cost report of a month ("2026-03"), of one family when given.
QCoro::Task<CostReport> costs(PeskClient client, QString month, std::optional<QString> family);
QCoro::Task<QList<Timing>> timings(PeskClient client, qint64 limit);
// Records a span of the user's own time on a project. A span that cannot be written (seconds
// not finite or out of range) fails before anything is sent.
QCoro::Task<void> recordTime(PeskClient client, ProjectTime span);
// The running renders; nothing when this Orvo does not know renders.
QCoro::Task<std::optional<QList<Render>>> runningRenders(PeskClient client);

}  // namespace veldin::Pesk
