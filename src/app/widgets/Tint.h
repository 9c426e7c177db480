#pragma once
// The one way the screens colour a widget from the look: a text colour (or any other colouring)
// taken from the look of where the widget sits, and again whenever that look changes (light to
// dark), since a colour set once would stay the light one. The text colour is set for every
// role a text is drawn with: a label inside a button draws with the button's text colour.
#include "app/widgets/Look.h"

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

namespace veldin::Tint {

using Pick = std::function<QColor(const Look&)>;

// The widget's text in the colour picked from its look.
void set(QWidget* widget, Pick pick);
// The widget's text in a colour that is the same in both looks (a status colour).
void set(QWidget* widget, const QColor& colour);
// Runs `apply` with the look of where the widget sits, now and whenever that look changes. A
// later call with the same key replaces it; the text colour of `set` runs before the others.
void follow(QWidget* widget, std::function<void(const Look&)> apply, const QString& key = QStringLiteral("look"));
// The look the widget's colourings are picked from: that of its parent, else its own.
Look lookOf(const QWidget* widget);

// A colour that is the same in both looks, as a pick.
inline Pick fixed(QColor colour) {
  return [colour](const Look&) { return colour; };
}

inline QColor primary(const Look& look) { return look.primary; }
inline QColor secondary(const Look& look) { return look.secondary; }
inline QColor tertiary(const Look& look) { return look.tertiary; }
inline QColor quaternary(const Look& look) { return look.quaternary; }
inline QColor orange(const Look& look) { return look.orange; }
inline QColor red(const Look& look) { return look.red; }
inline QColor green(const Look& look) { return look.green; }
inline QColor blue(const Look& look) { return look.blue; }
inline QColor purple(const Look& look) { return look.purple; }
inline QColor link(const Look& look) { return look.link; }

}  // namespace veldin::Tint
