#pragma once
// The bundled symbol images, by their symbol name ("magnifyingglass"). Every name the app asks
// for has its file; a name from outside without one gives a neutral dot, so a missing drawing
// never leaves a hole. A tinted symbol is drawn in one colour (its white cut-outs stay white);
// on a widget it follows the look: by default the widget's text colour, redrawn when the look
// changes.
#include "app/widgets/Tint.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

class QAbstractButton;
class QLabel;

namespace veldin::Icons {

// The symbol as its file draws it.
QIcon icon(const QString& name);
// The symbol drawn in `colour`; drawn selected, in `selected` when given.
QIcon tinted(const QString& name, const QColor& colour, const std::optional<QColor>& selected = std::nullopt);
// The tinted symbol as a picture `size` points square, at the device pixel ratio.
QPixmap pixmap(const QString& name, const QColor& colour, int size, qreal devicePixelRatio = 2.0);
// Whether the name has a bundled file.
bool has(const QString& name);

// The button's symbol, in the colour picked from its look, else the button's text colour.
void set(QAbstractButton* button, const QString& name, Tint::Pick pick = {});
// The label's picture: the symbol `size` points square, likewise.
void set(QLabel* label, const QString& name, int size, Tint::Pick pick = {});
// The label without a symbol, also after a change of look.
void clear(QLabel* label);

}  // namespace veldin::Icons
