#pragma once
// Comparing and cleaning texts that people wrote: names, titles, slugs and search words.
//
// Two texts that look the same may be stored differently ("é" as one character or as "e" and a
// combining accent). Every comparison of such texts goes through here, so that canonically
// equivalent texts compare equal everywhere.
#include <QCollator>
#include <QList>
#include <QStringList>
#include <QString>

#include <algorithm>
#include <optional>

namespace veldin {

namespace Text {

// The canonical composed form (NFC): the form every exact comparison uses.
QString nfc(const QString& text);
// Exact equality of two texts up to canonical equivalence.
bool same(const QString& a, const QString& b);

// Fold for search and matching: decomposed (NFD), non-spacing marks dropped, case-folded. No
// locale: an accented capital and the plain lower-case letter fold alike.
QString fold(const QString& text);
// The two texts fold alike.
bool sameFolded(const QString& a, const QString& b);
// The user search: `text` contains `word`, ignoring case and diacritics. An empty word is in
// every text.
bool searchContains(const QString& text, const QString& word);

// The tab and the Unicode space separators (the no-break space included); not line ends.
bool isHorizontalSpace(QChar c);
// Line feed, vertical tab, form feed, carriage return, NEL, line and paragraph separators.
bool isLineBreak(QChar c);
// `text` without horizontal white space at both ends (line ends stay).
QString trimHorizontal(const QString& text);
// Holds nothing but white space and line breaks (the empty text included).
bool isBlank(const QString& text);
// Holds a control character other than the tab (a line break, NUL, DEL…): such a text cannot
// travel as one header line, so a secret holding one is no secret of ours.
bool hasControl(const QString& text);
// Made only of ASCII letters, digits, "-", "_" and "." (the empty text included).
bool isPlainName(const QString& text);

// The characters of a text as a person counts them (grapheme clusters).
qsizetype graphemeCount(const QString& text);
// The length, in UTF-16 units, of the text's first character as a person sees it; 0 when empty.
qsizetype firstGraphemeLength(const QString& text);
// The first `count` characters as a person sees them (grapheme clusters), or nothing when the
// text holds no more than that.
std::optional<QString> graphemePrefix(const QString& text, qsizetype count);
// The text cut to `count` grapheme clusters with `mark` appended when it was longer.
QString cutGraphemes(const QString& text, qsizetype count, const QString& mark);

// The text with its first character (a whole surrogate pair) in upper case: "haute" gives "Haute".
QString capitalized(const QString& text);

// A French list: the parts joined with ", " and " et " before the last ("a, b et c").
QString joinedList(const QStringList& parts);

// "Sort like the file browser": case-insensitive, runs of digits compared by their value, in the
// user's locale.
QCollator fileBrowserCollator();
// Sorts stably by the text `key(item)` in the file-browser order.
template <typename T, typename Key>
void sortLikeFileBrowser(QList<T>& items, Key key) {
  const QCollator collator = fileBrowserCollator();
  std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
    return collator.compare(nfc(key(a)), nfc(key(b))) < 0;
  });
}

}  // namespace Text

// What product matching reads of an Orvo project: its identifier, its display name and the slug
// of the hub product it builds. Made from any project record with these three fields.
struct ProjectKeys {
  QString id;
  QString name;
  std::optional<QString> hubProduct;

  template <typename Project>
  static QList<ProjectKeys> of(const QList<Project>& projects) {
    QList<ProjectKeys> out;
    out.reserve(projects.size());
    for (const auto& p : projects) out.append({p.id, p.name, p.hubProduct});
    return out;
  }
};

}  // namespace veldin
