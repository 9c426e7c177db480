#pragma once
// One calendar value for every day, week and month computation: a time zone, the first day of
// the week and the minimum days of the first week. Pure computations take it as an argument.
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace veldin {

struct Calendar {
  QTimeZone timeZone = QTimeZone::systemTimeZone();
  Qt::DayOfWeek firstWeekday = Qt::Monday;
  int minimumDaysInFirstWeek = 4;

  // The studio's calendar: Europe/Paris, weeks from Monday, ISO week numbers.
  static Calendar paris();
  // The calendar of this machine's zone with the studio's week rules.
  static Calendar current();

  // The local date and time of an instant in this calendar's zone.
  QDate date(const QDateTime& instant) const;
  QDateTime local(const QDateTime& instant) const;
  // The first instant of the day (or of the given local date) in this calendar's zone.
  QDateTime startOfDay(const QDateTime& instant) const;
  QDateTime startOfDay(const QDate& day) const;
  // The instant at a wall-clock time of a local day. A time that the day skips (a clock moved
  // forward) gives the first instant after the gap; a time that occurs twice, the first.
  QDateTime instant(const QDate& day, const QTime& time) const;
  // The first instant of the instant's month.
  QDateTime startOfMonth(const QDateTime& instant) const;
  // Adds months keeping the local time of day; a day the target month lacks becomes its last
  // day (31 March minus one month is 28 or 29 February). A time the target day skips gives the
  // first instant after the gap, as `instant` does. The result is in UTC.
  QDateTime addMonths(const QDateTime& instant, int months) const;
  // Adds whole local days keeping the local time of day (a skipped time as in addMonths). The
  // result is in UTC.
  QDateTime addDays(const QDateTime& instant, int days) const;
  // The first instant of the week holding the instant.
  QDateTime startOfWeek(const QDateTime& instant) const;
  // The week number and the year it belongs to under this calendar's week rules.
  int weekOfYear(const QDateTime& instant, int* yearOfWeek = nullptr) const;
  // Whether two instants fall on the same local day.
  bool isSameDay(const QDateTime& a, const QDateTime& b) const;
  // Whole local days from a's day to b's day (negative when b's day is earlier).
  int daysBetween(const QDateTime& a, const QDateTime& b) const;
};

}  // namespace veldin
