/*
 * Turns the journal's text into sorted entries, then answers questions about them. `parse` comes
 * first; `filter` and `chantiers` work on the list it returns and keep no state, while `title`
 * words a day for display.
 */
#include "core/insights/Journal.h"

#include "core/base/Fr.h"
#include "core/base/Text.h"
#include "core/orvo/Paths.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace veldin {

bool JournalEntry::concerns(const QString& app) const {
  return Text::sameFolded(chantier, app) || Text::searchContains(audience, app);
}

namespace Journal {

namespace {

const QString kSeparator = QStringLiteral(" · ");

bool isDayShape(const QString& text) {
  static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  return shape.match(text).hasMatch();
}

}  // namespace

QString path() { return Paths::unite().toLocalFile() + QStringLiteral("journal.md"); }

QList<JournalEntry> parse(const QString& text) {
  QList<JournalEntry> entries;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(u'\r')) line.chop(1);  // a CR LF ends a line too
    QStringList fields = line.split(kSeparator);
    // Lines with fewer than three fields, such as headings or blank lines, are skipped without an
    // error, but still count in the line numbers.
    if (fields.size() < 3) continue;
    for (QString& field : fields) field = Text::trimHorizontal(field);
    if (!isDayShape(fields.first())) continue;
    JournalEntry entry;
    entry.line = int(i + 1);
    entry.day = fields[0];
    entry.chantier = fields[1];
    if (fields.size() == 3) {
      entry.text = fields[2];
    } else {
      // The text may itself hold the separator: "2025-01-02 · A · b · c · D" gives the text "b ·
      // c" and the audience "D".
      entry.text = fields.mid(2, fields.size() - 3).join(kSeparator);
      entry.audience = fields.last();
    }
    entries.append(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    // With the fixed year-month-day shape, comparing the texts also compares the dates.
    if (a.day != b.day) return a.day > b.day;
    return a.line > b.line;
  });
  return entries;
}

QStringList chantiers(const QList<JournalEntry>& entries) {
  QHash<QString, int> counts;
  QStringList names;
  for (const auto& entry : entries)
    if (counts[entry.chantier]++ == 0) names.append(entry.chantier);
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    if (counts[a] != counts[b]) return counts[a] > counts[b];
    // QString's own order compares UTF-16 units, which puts characters above U+FFFF before some
    // lower ones; UCS-4 restores code-point order.
    const QList<uint> ua = a.toUcs4(), ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
  });
  return names;
}

QList<JournalEntry> filter(const QList<JournalEntry>& entries, const QString& app,
                           const QString& day) {
  QList<JournalEntry> out;
  for (const auto& entry : entries)
    if ((app.isEmpty() || entry.concerns(app)) && (day.isEmpty() || entry.day == day))
      out.append(entry);
  return out;
}

QString title(const QString& day) {
  if (!isDayShape(day)) return day;
  const QDate date(day.left(4).toInt(), day.mid(5, 2).toInt(), day.mid(8, 2).toInt());
  // "2025-02-30" has the right shape but is no real date, so it comes back as written.
  if (!date.isValid()) return day;
  return Fr::weekdayDay(date);
}

}  // namespace Journal

}  // namespace veldin
