#pragma once
// Screens rebuild parts of their pages from the data they show.
class QLayout;

namespace veldin::Layouts {

// Empties a layout, nested layouts included: its widgets are hidden at once and deleted once
// control is back in the event loop (a button may be the one whose click asked for this).
void clear(QLayout* layout);

}  // namespace veldin::Layouts
