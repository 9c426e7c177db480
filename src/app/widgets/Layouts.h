#pragma once
// Screens rebuild parts of their pages from the data they show; their bars and rows of controls
// are made here, so that each gets its room between controls.
#include <QMargins>

class QHBoxLayout;
class QLabel;
class QLayout;
class QWidget;

namespace veldin::Layouts {

// The room between two controls of a row: a bar's buttons, a label and its control.
inline constexpr int controlGap = 8;

// Empties a layout, nested layouts included: its widgets leave the window at once (nothing finds
// the old rows beside the new ones) and are deleted once control is back in the event loop (a
// button may be the one whose click asked for this).
void clear(QLayout* layout);

// Takes a replaced widget out of its window at once (a search by name no longer finds it) and
// deletes it once control is back in the event loop, for the same reason.
void retire(QWidget* widget);

// A row of controls with its own spacing. A nested layout left to itself takes its parent's
// spacing, and a parent set to 0 would put the controls edge to edge.
QHBoxLayout* row(int spacing = controlGap);
// A screen's header or a sheet's button bar: a row with its margins.
QHBoxLayout* bar(const QMargins& margins, int spacing = controlGap);
// A label and its control side by side; the label names the control (its buddy).
QHBoxLayout* labelled(QLabel* label, QWidget* control);

}  // namespace veldin::Layouts
