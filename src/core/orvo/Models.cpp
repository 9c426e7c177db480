#include "core/orvo/Models.h"

#include <QTimeZone>

namespace veldin {

namespace PeskDate {

namespace {

// The value of `count` ASCII digits at `at`, or -1.
int digits(QStringView text, qsizetype at, qsizetype count) {
  int value = 0;
  for (qsizetype i = at; i < at + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

std::optional<QDateTime> parse(const QString& text) {
  // Qt::ISODate accepts forms Orvo never sends (no zone, bare dates, "+0100"), so the shape is
  // read here, character by character (dates are most of what a list of runs holds), and the
  // instant is counted from the parts: yyyy-MM-ddTHH:mm:ss, an optional fraction of 1 to 9
  // digits (milliseconds kept), then "Z" or ±HH:mm. Nothing may follow, not even a line feed.
  const QStringView t(text);
  if (t.size() < 20) return std::nullopt;
  const auto is = [&](qsizetype i, char16_t c) { return t[i].unicode() == c; };
  if (!is(4, u'-') || !is(7, u'-') || !(is(10, u'T') || is(10, u't')) || !is(13, u':') ||
      !is(16, u':'))
    return std::nullopt;
  const int year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
  const int hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2);
  if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
  qsizetype i = 19;
  int msec = 0;
  if (is(i, u'.')) {
    const qsizetype from = ++i;
    while (i < t.size() && i - from < 9 && digits(t, i, 1) >= 0) ++i;
    if (i == from) return std::nullopt;
    for (qsizetype k = from; k < from + 3; ++k) msec = msec * 10 + (k < i ? digits(t, k, 1) : 0);
  }
  if (i >= t.size()) return std::nullopt;
  int offsetSeconds = 0;
  if (is(i, u'Z') || is(i, u'z')) {
    ++i;
  } else if (is(i, u'+') || is(i, u'-')) {
    if (i + 6 != t.size() || !is(i + 3, u':')) return std::nullopt;
    const int oh = digits(t, i + 1, 2), om = digits(t, i + 4, 2);
    if (oh < 0 || om < 0 || oh > 23 || om > 59) return std::nullopt;
    offsetSeconds = (oh * 3600 + om * 60) * (is(i, u'-') ? -1 : 1);
    i += 6;
  } else {
    return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  const QDate date(year, month, day);
  if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  constexpr qint64 unixEpochDay = 2440588;  // the Julian day of 1970-01-01
  const qint64 ms = (date.toJulianDay() - unixEpochDay) * 86'400'000 +
                    ((hour * 60 + minute) * 60 + second - offsetSeconds) * qint64(1000) + msec;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

}  // namespace PeskDate

QDateTime JsonDecode<QDateTime>::decode(const JsonValue& value) {
  const QString text = value.as<QString>();
  const auto date = PeskDate::parse(text);
  if (!date) value.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("bad date ") + text);
  return *date;
}

QString statusLabel(const QString& status) {
  static const struct {
    const char* status;
    const char* label;
  } table[] = {
      {"pending", "À faire"},    {"planning", "À faire"},    {"running", "En cours"},
      {"in_progress", "En cours"}, {"active", "En cours"},   {"completed", "Fait"},
      {"success", "Fait"},       {"done", "Fait"},           {"failure", "Échec"},
      {"failed", "Échec"},       {"timeout", "Trop long"},   {"skipped", "Sauté"},
      {"aborted", "Arrêté"},     {"blocked", "Bloqué"},      {"paused", "En pause"},
  };
  for (const auto& row : table)
    if (status == QLatin1String(row.status)) return QString::fromUtf8(row.label);
  return status;
}

bool isFailureStatus(const QString& status) {
  return status == QLatin1String("failure") || status == QLatin1String("failed") ||
         status == QLatin1String("timeout");
}

QString durationLabel(qint64 ms) {
  const qint64 s = ms / 1000;
  if (ms >= 3'600'000)
    return QString::asprintf("%lld h %02lld min", s / 3600, (s % 3600) / 60);
  if (ms >= 60'000) return QString::asprintf("%lld min %02lld s", s / 60, s % 60);
  if (ms >= 1'000) return QString::number(s) + QStringLiteral(" s");
  return QString::number(ms) + QStringLiteral(" ms");
}

}  // namespace veldin
