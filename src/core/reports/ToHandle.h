#pragma once
// The reports waiting for the user on the dashboard: grouped by project in the order given, and
// the step from the report at hand to the next or previous one on show.
#include "core/reports/Report.h"

#include <QList>
#include <QString>

#include <optional>

namespace veldin::ToHandle {

// The group of reports without a project.
QString noProject();

struct Group {
  QString project;
  QList<Report> reports;
  friend bool operator==(const Group&, const Group&) = default;
};

// Groups in the order their project first occurs, reports in the order given; names compared
// exactly.
QList<Group> grouped(const QList<Report>& reports);

// The reference `offset` places from `current` in `shown`, held to the list's ends; from no
// current report (or one no longer shown), the first one, or the last for a negative offset.
std::optional<ReportRef> step(const std::optional<ReportRef>& current, qint64 offset,
                              const QList<ReportRef>& shown);

}  // namespace veldin::ToHandle
