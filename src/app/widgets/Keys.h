#pragma once
// A shortcut of the table as a key sequence of this platform: Command on macOS, Ctrl elsewhere,
// plus Shift when the shortcut says so. Labels in the window are the platform's own ("Ctrl+K").
#include "core/local/Shortcuts.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

namespace veldin::Keys {

QKeySequence sequence(const Shortcut& shortcut);
// The platform's label of the sequence ("Ctrl+K"; "⌘K" on macOS).
QString label(const Shortcut& shortcut);

// A keys text of the table ("⌘K", "⇧⌘N", "⌘R") in this platform's words ("Ctrl+K",
// "Ctrl+Shift+N"); unchanged on macOS.
QString native(const QString& keys);

// Hands the key presses of `widget` to `take` first; a press it takes goes no further. For as
// long as the widget lives.
void onPress(QWidget* widget, std::function<bool(QKeyEvent*)> take);

// In a list of rows that are each a Tab stop: Up and Down move the keyboard from `row` to the
// previous or next of `rows()` (the rows of its list the keyboard can reach, in order), Home and
// End, Ctrl held or not, to the first or the last. At either end the key is taken all the same,
// so that the page does not scroll under the row.
void moveAmong(QWidget* row, std::function<QList<QWidget*>()> rows);

}  // namespace veldin::Keys
