#pragma once
// The bridge to the studio's notes app, Wesk: its sync file lists the vaults linked on this
// machine; a new note goes into the chosen vault's folder under a free name, and a "wesk" link
// opens it in the notes app.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace veldin::WeskNotes {

// Whether anything (file or folder) exists at a path.
using Exists = std::function<bool(const QString& path)>;
bool existsOnDisk(const QString& path);

// The notes app's sync file: the user's data folder followed by "Wesk/sync.json".
QString syncFile();

struct Choice {
  QString vault;   // the vault's path exactly as the sync file spells it
  QString folder;  // the folder that receives the note
  friend bool operator==(const Choice&, const Choice&) = default;
};
// The first vault numbered -3 receives the note in its top folder; else the first numbered -4,
// in its "Général" sub-folder. Nothing when the file does not decode or neither folder exists.
// A vault path that is not absolute counts as missing.
std::optional<Choice> folder(const QByteArray& syncJSON, const Exists& exists = existsOnDisk);

// The title with "/" made "-", then ".md", " (2).md", " (3).md"… the first name free in the
// folder. Nothing when the first 1,000 names are all taken.
std::optional<QString> fileName(const QString& title, const QString& folder,
                                const Exists& exists = existsOnDisk);

// "wesk://open?vault=<vault>&file=<path of the file relative to the vault>".
QUrl link(const QString& vault, const QString& file);

// Writes the note atomically into the chosen folder under a free name. The folder must already
// be a folder: nothing is created. The written file's path, or the French error line.
struct Written {
  std::optional<QString> path;
  QString error;
};
Written write(const Choice& choice, const QString& title, const QByteArray& markdown);

}  // namespace veldin::WeskNotes
