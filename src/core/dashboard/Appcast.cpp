/*
 * Reads update feeds by cutting the text into one slice per item, then searching each slice for
 * elements by name. Both public readers take their slices from items, the raw date text from tag
 * and the instant from pubDate. They differ on a date that cannot be read: appcastVersions keeps
 * the item without one, appcastDates leaves it out.
 */
#include "core/dashboard/Appcast.h"

#include "core/base/Text.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace veldin {

namespace {

const QString itemTag = QStringLiteral("<item>");

QString trimmedValue(const QString& text) {
  qsizetype start = 0, end = text.size();
  const auto space = [](QChar c) { return Text::isHorizontalSpace(c) || Text::isLineBreak(c); };
  while (start < end && space(text.at(start))) ++start;
  while (end > start && space(text.at(end - 1))) --end;
  return text.mid(start, end - start);
}

// The trimmed value of the first plain "<name>…</name>" element of an item.
std::optional<QString> tag(const QString& name, const QString& item) {
  // The closing bracket is part of the search, so a longer name that begins alike does not match.
  // An element that is never closed counts as absent, whereas an empty one gives an empty text;
  // appcastVersions treats the two differently.
  const QString open = QLatin1Char('<') + name + QLatin1Char('>');
  const qsizetype start = item.indexOf(open);
  if (start < 0) return std::nullopt;
  const qsizetype from = start + open.size();
  const qsizetype close = item.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), from);
  if (close < 0) return std::nullopt;
  return trimmedValue(item.mid(from, close - from));
}

// The items of a feed: what follows each "<item>" up to the next one.
QList<QString> items(const QString& text) {
  QList<QString> out;
  // Text before the first item is never returned, which keeps the channel's own title and date
  // out. The last slice runs to the end of the feed, since a length of -1 means the rest.
  qsizetype at = text.indexOf(itemTag);
  while (at >= 0) {
    const qsizetype from = at + itemTag.size();
    at = text.indexOf(itemTag, from);
    out.append(text.mid(from, at < 0 ? -1 : at - from));
  }
  return out;
}

// A feed date in exactly the shape "Mon, 03 Jun 2024 10:00:00 +0200": English names, two-digit
// day, four-digit year, a numeric offset with sign and four digits. Qt's RFC 2822 reader also
// takes a missing weekday or zone, which the feeds never write.
std::optional<QDateTime> pubDate(const QString& text) {
  // The shape alone lets through values such as "31 Feb" or hour 25, which the validity tests
  // below refuse. The weekday must be one of the seven names but plays no part in the result.
  static const QRegularExpression shape(QStringLiteral(
      "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), ([0-9]{2}) "
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9]{4}) "
      "([0-9]{2}):([0-9]{2}):([0-9]{2}) ([+-])([0-9]{2})([0-9]{2})$"));
  static const QStringList months = {
      QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
      QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
      QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  const auto m = shape.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const auto n = [&](int i) { return m.captured(i).toInt(); };
  // The list counts from 0 and QDate from 1: "Jun" is at index 5 and becomes month 6. The shape
  // admits just these twelve names, so the lookup finds one.
  const QDate day(n(4), int(months.indexOf(m.captured(3))) + 1, n(2));
  const QTime time(n(5), n(6), n(7));
  const int offsetHours = n(9), offsetMinutes = n(10);
  if (!day.isValid() || !time.isValid() || offsetHours > 23 || offsetMinutes > 59)
    return std::nullopt;
  int offset = offsetHours * 3600 + offsetMinutes * 60;
  // The sign applies to hours and minutes together: "-0330" is -(10800 + 1800) = -12600 seconds.
  if (m.captured(8) == QLatin1String("-")) offset = -offset;
  const QDateTime instant(day, time, QTimeZone(offset));
  // Catches what the field tests let through, such as an offset outside the range QTimeZone takes.
  if (!instant.isValid()) return std::nullopt;
  // "10:00:00 +0200" comes out as 08:00:00 UTC.
  return instant.toUTC();
}

}  // namespace

size_t qHash(const AppcastVersion& version, size_t seed) {
  // Hashing whether a date is there tells a missing one, written as -1, from the instant one
  // millisecond before the epoch.
  return qHashMulti(seed, version.version, version.date ? version.date->toMSecsSinceEpoch() : -1,
                    version.date.has_value());
}

QList<AppcastVersion> AppcastReader::appcastVersions(const QString& text, qsizetype limit) {
  const QStringList names = {feedNamespace + QStringLiteral(":shortVersionString"),
                             feedNamespace + QStringLiteral(":version"), QStringLiteral("title")};
  QList<AppcastVersion> out;
  // The loop tests the limit after appending, so without this line a limit of 0 would still give
  // one item.
  if (limit <= 0) return out;
  for (const QString& item : items(text)) {
    std::optional<QString> version;
    for (const QString& name : names)
      if ((version = tag(name, item))) break;
    if (!version || version->isEmpty()) continue;
    std::optional<QDateTime> date;
    if (const auto written = tag(QStringLiteral("pubDate"), item)) date = pubDate(*written);
    out.append({*version, date});
    if (out.size() >= limit) break;
  }
  return out;
}

QList<QDateTime> AppcastReader::appcastDates(const QString& text) {
  // No version is asked for here, so an item that appcastVersions skips can still give its date.
  QList<QDateTime> out;
  for (const QString& item : items(text))
    if (const auto written = tag(QStringLiteral("pubDate"), item))
      if (const auto date = pubDate(*written)) out.append(*date);
  return out;
}

}  // namespace veldin
