#pragma once
// The application's few colours, light and dark, and the text styles built on them.
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace veldin::Palette {

// The platform's standard orange in the application's look, where a colour is needed as it is
// (a widget coloured from the look takes `Tint::orange`, which follows a change of look).
QColor orange();
// The secondary text colour of the widget's palette.
QColor secondary(const QWidget* widget);

// Shows the label's text in the warning colour, or back in the normal one (through Tint, so it
// follows the look); the label's "warning" property says which.
void setWarning(QLabel* label, bool warning);

}  // namespace veldin::Palette
