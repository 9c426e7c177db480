#pragma once
// The board's figures as the tiles and chart labels write them, in French over `Fr`. A value
// that is not a finite number, or lies beyond a 64-bit whole number, gives "–" rather than an
// undefined conversion.
#include <QString>

namespace veldin::Formats {

// The text shown for a value that cannot be written.
QString none();

// Rounded to a whole number, halves away from zero, with grouping: 1234.5 gives "1 235".
QString integer(double value);
// A fraction as a whole percentage, halves to even on the decimal text: 0.953 gives "95 %".
QString percent(double value);
// Whole euros, halves to even, the sign after a no-break space: 1234.4 gives "1 234 €".
QString eur(double value);
// Hours: one decimal below 10 ("3,2 h"), whole hours from 10 up, halves away, no grouping
// ("11 h", "1234 h").
QString hours(double value);

// Whether a double converts to a 64-bit whole number without undefined behaviour.
bool wholeRange(double value);

}  // namespace veldin::Formats
