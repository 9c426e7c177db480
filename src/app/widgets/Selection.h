#pragma once
// The colours of a row's texts on the selection. A secondary text in the look's grey or blue (a
// detail, an amount, a symbol) fades into the selection's blue, so on a selected row it takes the
// selection's own text colour a shade lighter, and the row's main text that colour itself. Lists
// that draw their rows (a delegate) ask for the colour; lists whose rows are widgets mark the
// labels and let the list recolour them as the selection moves.
#include "app/widgets/Look.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;
class QListWidget;

namespace veldin::Selection {

// The colour of a row's main text, and of its secondary texts, on the selection or off it.
QColor primary(const QPalette& palette, const Look& look, bool selected);
QColor secondary(const QPalette& palette, const Look& look, bool selected);

// A label of a list's row widget in the row's main colour, in its secondary colour, or showing
// the symbol `name` `size` points square in the secondary colour.
void primary(QLabel* label);
void secondary(QLabel* label);
void secondarySymbol(QLabel* label, const QString& name, int size);

// The row widgets of the list recolour their marked labels whenever its selection changes.
void follow(QListWidget* list);

}  // namespace veldin::Selection
