#pragma once
// The user's settings file: INI text as Qt writes it, but written aside and moved over the old
// file only when every byte of the new one is there (a write cut short by a full disk or a size
// limit leaves the old file whole), and a failed write is told to the one who asked for it.
// The application keeps one such store; the kit and the core's defaults share it.
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace veldin::SettingsStore {

// The format of these files (".conf", readable by Qt's own INI reader).
QSettings::Format format();

// The application's one store, in the user's settings folder. The first time in a process, what
// an older settings file of the application holds (another name, or the platform's own store)
// is taken into it, and that file is left behind.
std::unique_ptr<QSettings> user();
// A store in the file at `path` (tests, tools run by hand).
std::unique_ptr<QSettings> file(const QString& path);

// Takes into `store` what `other` holds and `store` lacks; once `store` holds it on disk, empties
// `other` and removes its file. Nothing when both are the same file or `other` has none.
void absorb(QSettings& store, QSettings& other);

// Writes what `settings` holds that its file does not yet: nothing when the file holds it all,
// else the French sentence of the failure (the old file is then unchanged).
std::optional<QString> sync(QSettings& settings);

}  // namespace veldin::SettingsStore
