#pragma once
// The studio's work journal, "journal.md" in the shared work folder: one line per thing done,
// "day · work site · text", optionally followed by " · audience". Read only.
#include <QList>
#include <QString>
#include <QStringList>

namespace veldin {

struct JournalEntry {
  int line = 0;  // 1-based line number in the file, the entry's identity
  QString day;   // "yyyy-MM-dd" by shape
  QString chantier;
  QString text;
  QString audience;  // empty with three fields

  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;

  int id() const { return line; }
  // The work site is the app, or the audience names it (case and accents ignored).
  bool concerns(const QString& app) const;
};

namespace Journal {

// "<shared work folder>/journal.md".
QString path();
// The dated lines of the file, newest day first, the last written line first within a day.
QList<JournalEntry> parse(const QString& text);
// The distinct work sites, most frequent first, then in code-point order.
QStringList chantiers(const QList<JournalEntry>& entries);
// The entries that concern `app` and fall on `day`; an empty text lets every app or day pass.
QList<JournalEntry> filter(const QList<JournalEntry>& entries, const QString& app,
                           const QString& day);
// "jeudi 2 janv. 2025" for "2025-01-02"; a text that is no such day comes back unchanged.
QString title(const QString& day);

}  // namespace Journal

}  // namespace veldin
