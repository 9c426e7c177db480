#include "app/widgets/Formats.h"

#include "core/base/Fr.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace veldin::Formats {

namespace {

const QChar narrowNoBreak(0x202F);

// The value times 10^shift, computed on its shortest decimal text so that 0.155 becomes exactly
// 15.5 (the binary product would be 15.499…).
double shifted(double value, int shift) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return value * std::pow(10.0, shift);
  std::string text(buffer, end);
  const auto e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1) + shift;
  text = text.substr(0, e) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

QString none() { return QString(QChar(0x2013)); }

bool wholeRange(double value) {
  // 2^63 is exactly representable; every double below it in magnitude converts.
  return std::isfinite(value) && value > -9223372036854775808.0 && value < 9223372036854775808.0;
}

QString integer(double value) {
  if (!wholeRange(value)) return none();
  const double whole = std::round(value);
  if (!wholeRange(whole)) return none();
  return Fr::decimal(whole, 0);
}

QString percent(double value) {
  if (!std::isfinite(value)) return none();
  const double scaled = shifted(value, 2);
  if (!wholeRange(scaled)) return none();
  return Fr::decimal(scaled, 0) + narrowNoBreak + QLatin1Char('%');
}

QString eur(double value) {
  if (!wholeRange(value)) return none();
  return Fr::euros(value, 0);
}

QString hours(double value) {
  if (!wholeRange(value)) return none();
  // Below 10 the one-decimal text decides (9.96 gives "10,0"); from 10 up whole hours.
  if (value < 10) return Fr::decimal(value, 1) + QStringLiteral(" h");
  const double whole = std::round(value);
  if (!wholeRange(whole)) return none();
  return QString::number(qint64(whole)) + QStringLiteral(" h");
}

}  // namespace veldin::Formats
