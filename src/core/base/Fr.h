#pragma once
// French numbers as the screens write them, from the French (France) locale data whatever the
// process locale says: a comma for decimals, U+202F between groups of three digits, U+00A0
// before the euro sign, and "-" in front of a negative amount.
//
// QLocale rounds halves away from zero on the binary value and writes a negative amount in
// parentheses; here the shortest decimal text of the value is rounded, halves to the even
// neighbour (2.5 € gives "2 €", 0.35 gives "0,4").
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace veldin::Fr {

// The French (France) locale.
QLocale locale();

// The value with exactly `digits` decimals (none when 0 or below): "1 234,5".
QString decimal(double value, int digits);

// The amount in euros with exactly `digits` decimals: "1 235 €", "-3,50 €".
QString euros(double value, int digits);

// Dates as the French locale data writes them, each instant seen in `zone`.
// "5 janv. 2026": day without leading zero, abbreviated month, year.
QString day(const QDateTime& instant, const QTimeZone& zone);
// "mars 2025", "janv. 2025".
QString monthYear(const QDateTime& instant, const QTimeZone& zone);
// "jeudi 2 janv. 2025".
QString weekdayDay(const QDate& date);
// "2 janv. 2025 à 14:05": abbreviated date with the short time.
QString dateTime(const QDateTime& instant, const QTimeZone& zone);

// US dollars as French writes them, "$US" after a no-break space: "1,50 $US".
QString dollars(double value, int digits);
// The value with at most `digits` significant digits, trailing zeros dropped: 0.0042 with 2
// gives "0,0042", 0.00456 gives "0,0046". The whole part is never cut: 1234.5 gives "1 235".
QString significant(double value, int digits);
// A count in the French short form: "999", "1,5 k", "12 k", "1,2 M", "3,4 Md".
QString compact(qint64 count);
// How long ago (or how far ahead) `date` is from `now`, in words with full unit names:
// "à l’instant", "il y a 5 minutes", "il y a 2 heures", "hier", "avant-hier", "il y a 3 jours",
// "la semaine dernière", "dans 2 heures", "demain". Days count calendar days in `zone`.
QString relative(const QDateTime& date, const QDateTime& now, const QTimeZone& zone);

}  // namespace veldin::Fr
