/*
 * Builds the fixed table of shortcuts and turns it into display rows, clash pairs and JSON text.
 * The constants are made first and copied into the list that all() returns; rows() merges that
 * list for display, current() turns the rows into entries and encoded() writes those out.
 * conflicts() works on whatever list it is given, comparing it with itself and with the system
 * table. Both tables are built once, on first use, and stay constant afterwards.
 */
#include "core/local/Shortcuts.h"

#include <QHashFunctions>

namespace veldin {

namespace {
const QString shiftSign = QStringLiteral("\u21E7");
const QString commandSign = QStringLiteral("\u2318");
const QString returnSign = QStringLiteral("\u21A9");

Shortcut make(const char* title, const char* key, bool shift = false,
              std::optional<QString> screen = std::nullopt) {
  return Shortcut{QString::fromUtf8(title), QString::fromUtf8(key), shift, std::move(screen)};
}
Shortcut refresh(const char* screen) {
  return make("Actualiser", "r", false, QString::fromUtf8(screen));
}
}  // namespace

QString Shortcut::label() const {
  QString out = shift ? shiftSign : QString();
  out += commandSign;
  // A carriage return has no printable form, so it is swapped for its sign; "k" simply becomes
  // "K".
  out += key == QStringLiteral("\r") ? returnSign : key.toUpper();
  return out;
}

bool Shortcut::clashes(const Shortcut& other) const {
  if (key.toLower() != other.key.toLower() || shift != other.shift) return false;
  // A missing screen on either side settles the answer first, so both optionals hold a value when
  // they are compared.
  return !screen || !other.screen || *screen == *other.screen;
}

size_t qHash(const Shortcut& s, size_t seed) {
  // Must cover the same fields as operator==. The has_value() flag keeps "no screen" apart from an
  // empty screen name, which value_or() would otherwise hash alike.
  return qHashMulti(seed, s.title, s.key, s.shift, s.screen.has_value(), s.screen.value_or(QString()));
}

namespace Shortcuts {

const Shortcut search = make("Recherche globale", "k");
const Shortcut settings = make("Réglages…", ",");
const Shortcut cheatSheet = make("Raccourcis", "/");
// The refresh shortcuts all use Command-R and coexist only because each names a different screen.
// Screen names are compared as exact strings.
const Shortcut refreshDashboard = refresh("Tableau de bord");
const Shortcut refreshCosts = refresh("Coûts IA");
const Shortcut refreshProducts = refresh("Produits");
const Shortcut refreshRoadmaps = refresh("Feuilles de route");
const Shortcut refreshAutomations = refresh("Automatismes");
const Shortcut refreshReleases = refresh("Sorties");
const Shortcut refreshTimeline = refresh("Releases");
const Shortcut refreshJournal = refresh("Journal");
const Shortcut refreshBugs = refresh("Bugs");
const Shortcut refreshDocs = refresh("Documentation");
const Shortcut newAutomation = make("Nouvel automatisme", "n", false, QStringLiteral("Automatismes"));
// Shift keeps this one apart from the global search, which uses the same key on every screen.
const Shortcut clearDebug = make("Tout effacer", "k", true, QStringLiteral("Debug"));
const Shortcut saveNotifications =
    make("Enregistrer", "s", false, QString::fromUtf8("Réglages › Notifications"));

// A new constant reaches the rows and the export only once it is also added to this table.
const QList<Shortcut>& all() {
  // Built on first use: the constants above live in this file, so they are ready by then.
  static const QList<Shortcut> table{search,           settings,          cheatSheet,
                                     refreshDashboard, refreshCosts,      refreshProducts,
                                     refreshRoadmaps,  refreshAutomations, refreshReleases,
                                     refreshTimeline,  refreshJournal,    refreshBugs,
                                     refreshDocs,      newAutomation,     clearDebug,
                                     saveNotifications};
  return table;
}

const QList<Shortcut>& reserved() {
  static const QList<Shortcut> table{
      make("Quitter", "q"),           make("Fermer", "w"),  make("Masquer", "h"),
      make("Placer dans le Dock", "m"), make("Réglages…", ","), make("Aide", "/", true),
      make("Copier", "c"),            make("Coller", "v"),  make("Couper", "x"),
      make("Tout sélectionner", "a"), make("Annuler", "z"), make("Rétablir", "z", true),
  };
  return table;
}

QList<QPair<Shortcut, Shortcut>> conflicts(const QList<Shortcut>& shortcuts) {
  QList<QPair<Shortcut, Shortcut>> out;
  // Starting j after i reports a clashing pair once and never compares a shortcut with itself.
  for (qsizetype i = 0; i < shortcuts.size(); ++i) {
    const Shortcut& a = shortcuts[i];
    for (qsizetype j = i + 1; j < shortcuts.size(); ++j)
      if (a.clashes(shortcuts[j])) out.append({a, shortcuts[j]});
    // An equal title means the application deliberately fills the system's own entry: "Réglages…"
    // on Command-comma is in both tables and is not reported.
    for (const Shortcut& system : reserved())
      if (a.clashes(system) && a.title != system.title) out.append({a, system});
  }
  return out;
}

QList<Row> rows(const QList<Shortcut>& shortcuts) {
  struct Group {
    QString label, title;
    QStringList screens;
  };
  QList<Group> groups;
  for (const Shortcut& s : shortcuts) {
    const QString label = s.label();
    // A linear search keeps groups in order of first appearance, which a map would lose.
    auto found = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return g.label == label && g.title == s.title;
    });
    // Only shortcuts bound to a screen are merged. One that acts everywhere gets its own row,
    // since adding it to a list of screens would hide its wider reach. The ten refresh shortcuts
    // thus become one row, "Actualiser (Tableau de bord, Coûts IA, …)".
    if (found != groups.end() && s.screen && !found->screens.isEmpty())
      found->screens.append(*s.screen);
    else
      groups.append({label, s.title, s.screen ? QStringList{*s.screen} : QStringList{}});
  }
  QList<Row> out;
  out.reserve(groups.size());
  for (const Group& g : groups) {
    QString text = g.title;
    if (!g.screens.isEmpty()) text += QStringLiteral(" (") + g.screens.join(QStringLiteral(", ")) + ')';
    out.append({g.label, text});
  }
  return out;
}

}  // namespace Shortcuts

ShortcutsFile::Entry ShortcutsFile::Entry::decode(const JsonValue& value) {
  return {value.get<QString>(QStringLiteral("keys")), value.get<QString>(QStringLiteral("title")),
          value.opt<QString>(QStringLiteral("group"))};
}

ShortcutsFile ShortcutsFile::decode(const JsonValue& value) {
  return {value.get<QString>(QStringLiteral("app")),
          value.get<QList<Entry>>(QStringLiteral("shortcuts"))};
}

ShortcutsFile ShortcutsFile::current() {
  ShortcutsFile file;
  // The group stays unset, so the export of the built-in table has no "group" line.
  for (const auto& row : Shortcuts::rows(Shortcuts::all())) file.shortcuts.append({row.keys, row.text, {}});
  return file;
}

namespace {
// A JSON string with only what JSON requires escaped: quote, backslash and control characters.
QByteArray quoted(const QString& text) {
  QByteArray out = "\"";
  for (const char c : text.toUtf8()) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          out += QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
          out += c;
    }
  }
  return out + '"';
}
}  // namespace

QByteArray ShortcutsFile::encoded() const {
  // Keys are written in sorted order: "app" < "shortcuts", and "group" < "keys" < "title".
  QByteArray out = "{\n  \"app\" : " + quoted(app) + ",\n  \"shortcuts\" : [";
  for (qsizetype i = 0; i < shortcuts.size(); ++i) {
    const Entry& e = shortcuts[i];
    // The comma is written before each entry but the first, so none trails after the last.
    out += i == 0 ? "\n    {\n" : ",\n    {\n";
    if (e.group) out += "      \"group\" : " + quoted(*e.group) + ",\n";
    out += "      \"keys\" : " + quoted(e.keys) + ",\n";
    out += "      \"title\" : " + quoted(e.title) + "\n    }";
  }
  // An empty list closes on the same line, as "[]".
  out += shortcuts.isEmpty() ? "]\n}" : "\n  ]\n}";
  return out;
}

QByteArray ShortcutsFile::json() { return current().encoded(); }

}  // namespace veldin
