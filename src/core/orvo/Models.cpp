#include "core/orvo/Models.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace veldin {

namespace PeskDate {

std::optional<QDateTime> parse(const QString& text) {
  // Qt::ISODate accepts forms Orvo never sends (no zone, bare dates, "+0100"), so the shape is
  // checked here first and Qt only builds the value. "\z", not "$": "$" also matches before a
  // final line feed.
  static const QRegularExpression shape(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))\z)"));
  const auto m = shape.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(),
            second = m.captured(6).toInt();
  int msec = 0;
  if (m.capturedLength(7) > 0) msec = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
  const QTime time(hour, minute, second, msec);
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  int offsetSeconds = 0;
  if (m.capturedLength(8) == 0) {
    const int oh = m.captured(10).toInt(), om = m.captured(11).toInt();
    if (oh > 23 || om > 59) return std::nullopt;
    offsetSeconds = (oh * 3600 + om * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
  }
  return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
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
