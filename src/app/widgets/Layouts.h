#pragma once
// Screens rebuild parts of their pages from the data they show.
class QLayout;
class QWidget;

namespace veldin::Layouts {

// Empties a layout, nested layouts included: its widgets leave the window at once (nothing finds
// the old rows beside the new ones) and are deleted once control is back in the event loop (a
// button may be the one whose click asked for this).
void clear(QLayout* layout);

// Takes a replaced widget out of its window at once (a search by name no longer finds it) and
// deletes it once control is back in the event loop, for the same reason.
void retire(QWidget* widget);

}  // namespace veldin::Layouts
