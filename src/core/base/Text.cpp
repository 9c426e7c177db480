/*
 * Normalises, folds, tests and cuts text that people wrote, with functions that share no state.
 * Comparison has two levels: same stops at canonical equivalence through nfc, while sameFolded and
 * searchContains go through fold and so also ignore accents and case. Lengths and offsets are in
 * UTF-16 units; the grapheme functions walk QTextBoundaryFinder to find which of these offsets end
 * a visible character.
 */
#include "core/base/Text.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace veldin::Text {

QString nfc(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

// Comparing the raw texts first spares two normalisations when they already match. U+00E9 and "e"
// followed by U+0301 differ here and become equal once composed.
bool same(const QString& a, const QString& b) { return a == b || nfc(a) == nfc(b); }

QString fold(const QString& text) {
  // Decomposing has to come first, since it parts an accent from its letter: "É" becomes "E" and
  // U+0301, the loop drops the mark, and case folding gives "e".
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (qsizetype i = 0; i < decomposed.size(); ++i) {
    const QChar c = decomposed.at(i);
    // Marks outside the basic plane come as surrogate pairs: look at the whole code point.
    if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
      const char32_t ucs4 = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
      if (QChar::category(ucs4) != QChar::Mark_NonSpacing) {
        out.append(c);
        out.append(decomposed.at(i + 1));
      }
      // Steps over the low half, which was handled with its high half. A surrogate without its
      // partner does not enter this branch and is kept as it stands.
      ++i;
      continue;
    }
    if (c.category() != QChar::Mark_NonSpacing) out.append(c);
  }
  return out.toCaseFolded();
}

bool sameFolded(const QString& a, const QString& b) { return fold(a) == fold(b); }

bool searchContains(const QString& text, const QString& word) {
  if (word.isEmpty()) return true;
  return fold(text).contains(fold(word));
}

bool isHorizontalSpace(QChar c) {
  // Unicode classes the tab as a control character, not as a space separator, so it needs its own
  // test.
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool hasControl(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c != u'\t' && c.category() == QChar::Other_Control; });
}

QString trimHorizontal(const QString& text) {
  // The range is half open. In a text of spaces alone, start runs up to end, the second loop does
  // nothing and the result is empty.
  qsizetype start = 0, end = text.size();
  while (start < end && isHorizontalSpace(text.at(start))) ++start;
  while (end > start && isHorizontalSpace(text.at(end - 1))) --end;
  return text.mid(start, end - start);
}

bool isBlank(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return isHorizontalSpace(c) || isLineBreak(c); });
}

bool isPlainName(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    // Compares code units with ASCII ranges because QChar::isLetter would also accept "é".
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '_' || u == '.';
  });
}

qsizetype graphemeCount(const QString& text) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  // The finder starts at 0 and returns -1 past the end: "ab" gives 1, 2, then -1, so the count is
  // 2. An empty text gives -1 at once.
  qsizetype count = 0;
  while (graphemes.toNextBoundary() > 0) ++count;
  return count;
}

qsizetype firstGraphemeLength(const QString& text) {
  if (text.isEmpty()) return 0;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  const qsizetype end = graphemes.toNextBoundary();
  return end < 0 ? text.size() : end;
}

QString capitalized(const QString& text) {
  if (text.isEmpty()) return text;
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(first).toUpper() + text.mid(first);
}

QString joinedList(const QStringList& parts) {
  // An empty list gives an empty text and a single part comes back alone; last() below needs a
  // list that is not empty.
  if (parts.size() < 2) return parts.join(QString());
  return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" et ") +
         parts.last();
}

QCollator fileBrowserCollator() {
  // Qt collates the C locale by code point, without numeric mode: the application speaks French.
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::French, QLocale::France);
  QCollator collator{locale};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // With numeric mode "file2" sorts before "file10"; by characters alone it would come after.
  collator.setNumericMode(true);
  return collator;
}

std::optional<QString> graphemePrefix(const QString& text, qsizetype count) {
  // A cluster holds at least one code unit: a text no longer than `count` units needs no search.
  if (text.size() <= count) return std::nullopt;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype i = 0; i < count; ++i)
    if (graphemes.toNextBoundary() < 0) return std::nullopt;
  // Reaching the end means there is nothing to cut. "e", U+0301, "a" with a count of 2 has three
  // units, so it passes the size test, but its second boundary is 3, the end.
  if (graphemes.position() >= text.size()) return std::nullopt;
  return text.left(graphemes.position());
}

QString cutGraphemes(const QString& text, qsizetype count, const QString& mark) {
  // The mark comes on top of the count: "abcd" cut to 2 with "…" gives "ab…".
  const auto prefix = graphemePrefix(text, count);
  return prefix ? *prefix + mark : text;
}

}  // namespace veldin::Text
