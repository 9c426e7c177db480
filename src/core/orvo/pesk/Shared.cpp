/*
 * Gives a date as ISO 8601 text in UTC, whole seconds.
 */
#include "core/orvo/PeskEndpoints.h"
#include "core/orvo/pesk/Shared.h"

namespace veldin::Pesk {

QString dateText(const QDateTime& date) { return date.toUTC().toString(Qt::ISODate); }

}  // namespace veldin::Pesk
