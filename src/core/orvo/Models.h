#pragma once
// Orvo's data model: the date rule, the shared decoder and the French labels of its values.
#include "core/base/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace veldin {

namespace PeskDate {
// Orvo's timestamps: an internet date-time with a zone ("Z" or "+01:00"), with or without a
// fraction of a second. Anything else (no zone, a bare date, a space for "T") gives nothing.
std::optional<QDateTime> parse(const QString& text);

// The shared decoder of Orvo answers: dates follow `parse`, and a text that does not parse
// fails with dataCorrupted "bad date <text>".
template <typename T>
T decode(const QByteArray& data) {
  return JsonValue::decode<T>(data);
}
}  // namespace PeskDate

// The French label of a run, task or mission status; the status itself when unknown.
QString statusLabel(const QString& status);

// Whether a run status is a failure: "failure", "failed" (which every label and job already
// treats as one) and "timeout".
bool isFailureStatus(const QString& status);

// A duration in milliseconds as short French text ("1 h 05 min", "2 min 03 s", "4 s", "12 ms").
QString durationLabel(qint64 ms);

}  // namespace veldin

// Projects, runs, attention, costs
#include "core/orvo/models/Attention.h"
#include "core/orvo/models/CostReports.h"
#include "core/orvo/models/Projects.h"
#include "core/orvo/models/Runs.h"

// Tasks, notifications, releases, renders
#include "core/orvo/models/Notify.h"
#include "core/orvo/models/Releases.h"
#include "core/orvo/models/Renders.h"
#include "core/orvo/models/Tasks.h"
