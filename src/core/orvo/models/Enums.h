#pragma once
// Shared pieces of the records: enumerations with text values, and hashing of optional fields.
// Record fields carry `{}` so that a record may be built naming only some of its fields.
#include <QHashFunctions>
#include <QString>

#include <iterator>
#include <optional>

namespace veldin {

// The case whose text value is exactly `text`, or nothing. Each enumeration specialises it next
// to its `rawValue` overload.
template <typename E>
std::optional<E> fromRaw(const QString& text);

// One row of an enumeration's table of text values (UTF-8).
template <typename E>
struct RawText {
  E value;
  const char* text;
};

template <typename E, std::size_t N>
QString rawText(const RawText<E> (&table)[N], E value) {
  for (const auto& row : table)
    if (row.value == value) return QString::fromUtf8(row.text);
  return {};
}

template <typename E, std::size_t N>
std::optional<E> fromRawText(const RawText<E> (&table)[N], const QString& text) {
  for (const auto& row : table)
    if (text == QString::fromUtf8(row.text)) return row.value;
  return std::nullopt;
}

template <typename T>
size_t qHashOptional(const std::optional<T>& value, size_t seed = 0) {
  return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

}  // namespace veldin
