#pragma once
// Enumerations of the kit with text values: `rawValue(e)` gives the text, `fromRaw<E>(text)` the
// case whose text is exactly `text` (case counts), or nothing.
#include <QString>

#include <optional>

namespace qim {

template <typename E>
std::optional<E> fromRaw(const QString& text);

}  // namespace qim
