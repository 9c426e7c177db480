#pragma once
// Every keyboard shortcut of the application, declared once as data: the views bind them, the
// shortcuts window lists them and the command line exports them.
#include "core/base/Json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace veldin {

// One shortcut: Command plus `key` (lower case), with Shift when `shift` is set.
struct Shortcut {
  QString title{};
  QString key{};  // one user-perceived character
  bool shift = false;
  std::optional<QString> screen{};  // the screen where it acts; none: everywhere

  // "⇧⌘K": the Shift sign when shifted, the Command sign, then the key in upper case (the return
  // sign for the carriage return).
  QString label() const;
  // Same key ignoring case, same shift, and either one acts everywhere or both on one screen.
  bool clashes(const Shortcut& other) const;

  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

size_t qHash(const Shortcut& shortcut, size_t seed = 0);

namespace Shortcuts {

extern const Shortcut search;
extern const Shortcut settings;
extern const Shortcut cheatSheet;
extern const Shortcut refreshDashboard;
extern const Shortcut refreshCosts;
extern const Shortcut refreshProducts;
extern const Shortcut refreshRoadmaps;
extern const Shortcut refreshAutomations;
extern const Shortcut refreshReleases;
extern const Shortcut refreshTimeline;
extern const Shortcut refreshJournal;
extern const Shortcut refreshBugs;
extern const Shortcut refreshDocs;
extern const Shortcut newAutomation;
extern const Shortcut clearDebug;
extern const Shortcut saveNotifications;

// The application's shortcuts, in the order of the shortcuts window and of the export.
const QList<Shortcut>& all();
// The system's shortcuts the application must not take.
const QList<Shortcut>& reserved();

// Pairs that clash: each shortcut with every later one of the list, then with every system
// shortcut of another title.
QList<QPair<Shortcut, Shortcut>> conflicts(const QList<Shortcut>& shortcuts);

struct Row {
  QString keys;
  QString text;
  friend bool operator==(const Row&, const Row&) = default;
};
// The shortcuts window's rows: shortcuts of the same label and title share one row listing
// their screens.
QList<Row> rows(const QList<Shortcut>& shortcuts);

}  // namespace Shortcuts

// The shortcuts table as exported JSON.
struct ShortcutsFile {
  struct Entry {
    QString keys{};
    QString title{};
    std::optional<QString> group{};

    static Entry decode(const JsonValue& value);
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  QString app = QStringLiteral("veldin");
  QList<Entry> shortcuts{};

  // The table built into the application: one entry per row of the shortcuts window.
  static ShortcutsFile current();
  static ShortcutsFile decode(const JsonValue& value);

  // Pretty-printed with sorted keys: two-space indent, `"key" : value`, slashes and characters
  // outside ASCII as they are, no final newline.
  QByteArray encoded() const;
  // `current()` encoded: what "--shortcuts-json" prints.
  static QByteArray json();

  friend bool operator==(const ShortcutsFile&, const ShortcutsFile&) = default;
};

}  // namespace veldin
