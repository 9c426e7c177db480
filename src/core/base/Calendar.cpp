#include "core/base/Calendar.h"

#include <optional>

namespace veldin {

namespace {
// Days from the start of the week holding `day` to `day` (0 on the first weekday).
int daysIntoWeek(const QDate& day, Qt::DayOfWeek firstWeekday) {
  return (day.dayOfWeek() - int(firstWeekday) + 7) % 7;
}
}  // namespace

Calendar Calendar::paris() {
  return Calendar{QTimeZone(QByteArrayLiteral("Europe/Paris")), Qt::Monday, 4};
}

Calendar Calendar::current() { return Calendar{QTimeZone::systemTimeZone(), Qt::Monday, 4}; }

QDateTime Calendar::local(const QDateTime& instant) const { return instant.toTimeZone(timeZone); }

QDate Calendar::date(const QDateTime& instant) const { return local(instant).date(); }

QDateTime Calendar::startOfDay(const QDate& day) const {
  return day.startOfDay(timeZone).toUTC();
}

QDateTime Calendar::startOfDay(const QDateTime& instant) const { return startOfDay(date(instant)); }

QDateTime Calendar::instant(const QDate& day, const QTime& time) const {
  // The wall-clock time read as if it were UTC; an instant holds it when the zone's offset at
  // that instant brings it there.
  const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toMSecsSinceEpoch();
  const auto at = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };
  std::optional<qint64> first;
  // Offsets in force around that time: a day either side covers any change of the clocks.
  for (const qint64 probe : {wall - 86'400'000, wall, wall + 86'400'000}) {
    const qint64 candidate = wall - qint64(timeZone.offsetFromUtc(at(probe))) * 1000;
    if (timeZone.offsetFromUtc(at(candidate)) * 1000LL == wall - candidate &&
        (!first || candidate < *first))
      first = candidate;
  }
  // Qt picks the later of two instants of a time that occurs twice: take the first.
  if (first) return at(*first);
  // A time the day skips: the first instant after the gap is the change itself.
  QTimeZone::OffsetData t = timeZone.nextTransition(at(wall - 2 * 86'400'000));
  while (t.atUtc.isValid() && t.atUtc.toMSecsSinceEpoch() < wall + 2 * 86'400'000) {
    const qint64 change = t.atUtc.toMSecsSinceEpoch();
    const qint64 before = timeZone.offsetFromUtc(t.atUtc.addSecs(-1));
    if (change + before * 1000 <= wall && wall < change + qint64(t.offsetFromUtc) * 1000)
      return t.atUtc.toUTC();
    t = timeZone.nextTransition(t.atUtc);
  }
  return QDateTime(day, time, timeZone).toUTC();
}

QDateTime Calendar::startOfMonth(const QDateTime& instant) const {
  const QDate d = date(instant);
  return startOfDay(QDate(d.year(), d.month(), 1));
}

QDateTime Calendar::addMonths(const QDateTime& instant, int months) const {
  // QDate::addMonths already clamps to the target month's last day.
  const QDateTime l = local(instant);
  return this->instant(l.date().addMonths(months), l.time());
}

QDateTime Calendar::addDays(const QDateTime& instant, int days) const {
  const QDateTime l = local(instant);
  return this->instant(l.date().addDays(days), l.time());
}

QDateTime Calendar::startOfWeek(const QDateTime& instant) const {
  const QDate d = date(instant);
  return startOfDay(d.addDays(-daysIntoWeek(d, firstWeekday)));
}

int Calendar::weekOfYear(const QDateTime& instant, int* yearOfWeek) const {
  const QDate d = date(instant);
  // The first week of a year is the first week with at least minimumDaysInFirstWeek days in it.
  auto firstWeekStart = [&](int year) {
    const QDate jan1(year, 1, 1);
    const int back = daysIntoWeek(jan1, firstWeekday);
    QDate start = jan1.addDays(-back);
    if (7 - back < minimumDaysInFirstWeek) start = start.addDays(7);
    return start;
  };
  int year = d.year();
  QDate start = firstWeekStart(year + 1);
  if (d >= start) {
    year += 1;
  } else {
    start = firstWeekStart(year);
    if (d < start) {
      year -= 1;
      start = firstWeekStart(year);
    }
  }
  if (yearOfWeek) *yearOfWeek = year;
  return int(start.daysTo(d) / 7) + 1;
}

bool Calendar::isSameDay(const QDateTime& a, const QDateTime& b) const {
  return date(a) == date(b);
}

int Calendar::daysBetween(const QDateTime& a, const QDateTime& b) const {
  return int(date(a).daysTo(date(b)));
}

}  // namespace veldin
