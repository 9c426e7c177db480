/*
 * Turns numbers, dates and time spans into French text. Numbers go through decimal, which works on
 * decimal digits rather than on the double: shortest writes them out, rounded cuts them, grouped
 * spaces the integer part, and the sign comes last. Amounts, significant and compact build on that
 * path, while dates are first moved to the caller's zone and then formatted by the French locale.
 */
#include "core/base/Fr.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <string>

namespace veldin::Fr {

namespace {

const QChar groupSeparator(0x202F);
const QChar noBreakSpace(0x00A0);

// The digits of |value| as the shortest text that reads back as the same double, in plain
// positional form: integer digits and fraction digits.
struct Digits {
  std::string whole;
  std::string fraction;
};

Digits shortest(double value) {
  // Fixed notation can be long: the largest double has 309 integer digits and the tiniest have
  // over 320 fraction digits, so 400 characters hold any finite value.
  char buffer[400];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  const auto dot = text.find('.');
  if (dot == std::string::npos) return {text.empty() ? "0" : text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// Adds one to a run of decimal digits ("199" gives "200", "99" gives "100").
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  // Reached only when every digit was 9 and has become 0.
  digits.insert(digits.begin(), '1');
}

// Rounds the decimal text to `digits` fraction digits, halves to the even neighbour.
Digits rounded(Digits d, int digits) {
  const std::size_t keep = std::size_t(std::max(digits, 0));
  if (d.fraction.size() <= keep) {
    // Nothing to round, only zeros to add: 1.5 at two digits becomes 1.50.
    d.fraction.append(keep - d.fraction.size(), '0');
    return d;
  }
  const std::string dropped = d.fraction.substr(keep);
  // Integer and kept fraction digits are joined so that a carry can cross the point: 99.96 at one
  // digit keeps 999, drops 6, becomes 1000, and is split again into 100 and 0.
  std::string kept = d.whole + d.fraction.substr(0, keep);
  const char first = dropped.front();
  const bool restIsZero = dropped.find_first_not_of('0', 1) == std::string::npos;
  bool up = first > '5' || (first == '5' && !restIsZero);
  // An exact half goes by the last kept digit: 0.125 at two digits stays 0.12, while 0.375 becomes
  // 0.38.
  if (first == '5' && restIsZero) up = (kept.back() - '0') % 2 == 1;
  if (up) increment(kept);
  const std::size_t wholeSize = kept.size() - keep;
  return {kept.substr(0, wholeSize), kept.substr(wholeSize)};
}

QString grouped(const std::string& whole) {
  QString out;
  const int n = int(whole.size());
  for (int i = 0; i < n; ++i) {
    // For 1234567 a separator goes in before indexes 1 and 4, where 6 and 3 digits remain.
    if (i > 0 && (n - i) % 3 == 0) out += groupSeparator;
    out += QLatin1Char(whole[std::size_t(i)]);
  }
  return out;
}

}  // namespace

QLocale locale() { return QLocale(QLocale::French, QLocale::France); }

QString decimal(double value, int digits) {
  // Infinities and NaN have no digits to round, so the locale writes them.
  if (!std::isfinite(value)) return locale().toString(value);
  const Digits d = rounded(shortest(value), digits);
  QString text = grouped(d.whole);
  if (!d.fraction.empty()) text += locale().decimalPoint() + QString::fromStdString(d.fraction);
  // A value that rounds to zero is written without a sign.
  const bool zero = (d.whole + d.fraction).find_first_not_of('0') == std::string::npos;
  // -0.004 at two digits gives 0,00, while -0.006 gives -0,01.
  if (std::signbit(value) && !zero) text.prepend(QLatin1Char('-'));
  return text;
}

QString euros(double value, int digits) {
  return decimal(value, digits) + noBreakSpace + QChar(0x20AC);
}

QString day(const QDateTime& instant, const QTimeZone& zone) {
  return locale().toString(instant.toTimeZone(zone), QStringLiteral("d MMM yyyy"));
}

QString monthYear(const QDateTime& instant, const QTimeZone& zone) {
  return locale().toString(instant.toTimeZone(zone), QStringLiteral("MMM yyyy"));
}

QString weekdayDay(const QDate& date) {
  return locale().toString(date, QStringLiteral("dddd d MMM yyyy"));
}

QString dateTime(const QDateTime& instant, const QTimeZone& zone) {
  // The quotes make Qt copy the à as it stands instead of reading it as part of the pattern.
  return locale().toString(instant.toTimeZone(zone), QStringLiteral("d MMM yyyy 'à' HH:mm"));
}

QString dollars(double value, int digits) {
  return decimal(value, digits) + noBreakSpace + QStringLiteral("$US");
}

QString significant(double value, int digits) {
  if (!std::isfinite(value) || value == 0) return decimal(value, 0);
  // Decimals enough to keep `digits` significant ones, then the zeros the rounding left.
  const int magnitude = int(std::floor(std::log10(std::fabs(value))));
  // 0.01234 at two digits has magnitude -2, hence 3 decimals and 0,012. For 1234 the count would
  // be -2; held at 0, it leaves the integer digits whole.
  QString text = decimal(value, std::max(0, digits - 1 - magnitude));
  const QString point = locale().decimalPoint();
  // Zeros are dropped only after a decimal point, so 100 keeps its own.
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

QString compact(qint64 count) {
  static const struct { double size; const char* unit; } units[] = {
      {1e3, "k"}, {1e6, "M"}, {1e9, "Md"}, {1e12, "Bn"}};
  const double n = double(count);
  if (std::fabs(n) < 1e3) return decimal(n, 0);
  for (std::size_t i = 0; i < std::size(units); ++i) {
    const bool last = i + 1 == std::size(units);
    // Moves on while the next unit still fits; the last unit takes everything above it.
    if (!last && std::fabs(n) >= units[i + 1].size) continue;
    const double scaled = n / units[i].size;
    // Two significant digits below ten units, whole units above; 999 950 rounds up to "1 M".
    const QString text = std::fabs(scaled) < 10 ? significant(scaled, 2) : decimal(scaled, 0);
    // 999 950 scales to 999.95, which rounds to 1000, so it is scaled again as 0.99995 of the next
    // unit and gives 1.
    if (!last && std::fabs(std::round(scaled)) >= 1000)
      return significant(n / units[i + 1].size, 2) + noBreakSpace + QString::fromLatin1(units[i + 1].unit);
    return text + noBreakSpace + QString::fromLatin1(units[i].unit);
  }
  return decimal(n, 0);
}

QString relative(const QDateTime& date, const QDateTime& now, const QTimeZone& zone) {
  const qint64 seconds = date.secsTo(now);  // > 0: in the past
  const bool past = seconds >= 0;
  const qint64 s = std::abs(seconds);
  auto phrase = [past](qint64 n, const char* one, const char* many) {
    const QString unit = QString::fromUtf8(n == 1 ? one : many);
    const QString amount = QString::number(n) + QLatin1Char(' ') + unit;
    return past ? QStringLiteral("il y a ") + amount : QStringLiteral("dans ") + amount;
  };
  if (s < 60) return past ? QString::fromUtf8("à l’instant") : QString::fromUtf8("dans un instant");
  if (s < 3600) return phrase(s / 60, "minute", "minutes");
  // Counted between local dates, not in spans of 24 hours: 08:00 yesterday seen at 20:00 today is
  // 36 hours back but one day, hence "hier".
  const qint64 days = date.toTimeZone(zone).date().daysTo(now.toTimeZone(zone).date());
  // Below six hours a midnight in between is ignored: 23:00 seen at 01:00 gives "il y a 2 heures".
  if (days == 0 || s < 3600 * 6) return phrase(s / 3600, "heure", "heures");
  if (days == 1) return QStringLiteral("hier");
  if (days == 2) return QString::fromUtf8("avant-hier");
  if (days == -1) return QStringLiteral("demain");
  if (days == -2) return QString::fromUtf8("après-demain");
  const qint64 d = std::abs(days);
  if (d < 7) return phrase(d, "jour", "jours");
  if (d < 14) return past ? QString::fromUtf8("la semaine dernière") : QString::fromUtf8("la semaine prochaine");
  // Division truncates: 14 to 30 days give 2 to 4 weeks, and 31 to 364 days give 1 to 12 months of
  // 30 days.
  if (d < 31) return phrase(d / 7, "semaine", "semaines");
  if (d < 365) return phrase(d / 30, "mois", "mois");
  return phrase(d / 365, "an", "ans");
}

}  // namespace veldin::Fr
