#pragma once
// The small controls every screen repeats, built one way: the header's "Actualiser" button and
// the busy bar shown while something loads.
#include "core/local/Shortcuts.h"

#include <QString>

#include <optional>

class QProgressBar;
class QToolButton;
class QWidget;

namespace veldin {

// The "Actualiser" tool button: the circular arrow, its French name, and the screen's shortcut
// in its tooltip ("Actualiser (Ctrl+R)") when it has one.
QToolButton* refreshButton(QWidget* parent, const QString& objectName,
                           const std::optional<Shortcut>& shortcut = std::nullopt);
// An indeterminate bar without text, at most `maxWidth` wide.
QProgressBar* busyBar(QWidget* parent, int maxWidth = 160);
// A page of its own for a screen or pane that waits for its data: the busy bar, named `barName`,
// centred.
QWidget* busyPage(QWidget* parent, const QString& barName);

}  // namespace veldin
