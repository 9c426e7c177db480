#pragma once
// French numbers as the screens write them, from the French (France) locale data whatever the
// process locale says: a comma for decimals, U+202F between groups of three digits, U+00A0
// before the euro sign, and "-" in front of a negative amount.
//
// QLocale rounds halves away from zero on the binary value and writes a negative amount in
// parentheses; here the shortest decimal text of the value is rounded, halves to the even
// neighbour (2.5 € gives "2 €", 0.35 gives "0,4").
#include <QLocale>
#include <QString>

namespace veldin::Fr {

// The French (France) locale.
QLocale locale();

// The value with exactly `digits` decimals (none when 0 or below): "1 234,5".
QString decimal(double value, int digits);

// The amount in euros with exactly `digits` decimals: "1 235 €", "-3,50 €".
QString euros(double value, int digits);

}  // namespace veldin::Fr
