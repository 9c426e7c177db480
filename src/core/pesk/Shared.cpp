/*
 * Converts a date to UTC, then writes ISO 8601 whole-second text.
 */
#include "core/PeskEndpoints.h"
#include "core/pesk/Shared.h"

namespace veldin::Pesk {

QString dateText(const QDateTime& date) { return date.toUTC().toString(Qt::ISODate); }

}  // namespace veldin::Pesk
