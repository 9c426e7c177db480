/*
 * Gives the dashboard tests short ways to make runs, projects, approvals, escalations and bugs,
 * with names and titles derived from the id so that expected values are easy to write out.
 * Wall-clock dates become UTC instants, and iso() turns an instant into text for the fields that
 * hold dates as strings. Fields without a parameter keep their defaults.
 */
#pragma once
// Small builders of dashboard inputs, in Paris time.
#include "core/dashboard/Dashboard.h"

#include <QTimeZone>

namespace veldin::test {

// The conversion follows the clock change: midnight on 2 April 2025 is 22:00 UTC the day before,
// but midnight on 1 March is 23:00 UTC the day before.
inline QDateTime paris(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Calendar::paris().timeZone).toUTC();
}
inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}
inline QString iso(const QDateTime& d) { return d.toUTC().toString(Qt::ISODate); }

inline Run run(QString id, QString status, QDateTime start,
               std::optional<QString> project = std::nullopt,
               std::optional<qint64> durationMs = std::nullopt) {
  return Run{.runID = std::move(id), .status = std::move(status), .startedAt = std::move(start),
             .projectID = std::move(project), .durationMs = durationMs};
}

inline Project project(QString id, std::optional<QString> family = std::nullopt,
                       std::optional<QString> hubProduct = std::nullopt) {
  Project p;
  p.id = id;
  p.name = QStringLiteral("Projet ") + id;
  p.family = std::move(family);
  p.hubProduct = std::move(hubProduct);
  return p;
}

// The date is free text, so a test can pass one that cannot be read, such as "hier".
inline Approval approval(QString id, QString createdAt, std::optional<QString> project = {}) {
  Approval a;
  a.id = id;
  a.title = QStringLiteral("Approuver ") + id;
  a.createdAt = std::move(createdAt);
  a.projectID = std::move(project);
  return a;
}

inline Escalation escalation(QString id, QString project, QDateTime created,
                             std::optional<QString> projectName = {}, QString document = {}) {
  Escalation e;
  e.id = id;
  e.projectID = project;
  e.projectName = std::move(projectName);
  e.createdAt = created;
  e.document = std::move(document);
  return e;
}

// A bug has no creation date unless one is given.
inline Bug bug(QString id, QString status, QString gravity, std::optional<QDateTime> created = {},
               bool idea = false) {
  Bug b;
  b.id = id;
  b.title = QStringLiteral("Bug ") + id;
  b.status = std::move(status);
  b.gravity = std::move(gravity);
  b.created = std::move(created);
  b.isIdea = idea;
  return b;
}

}  // namespace veldin::test
