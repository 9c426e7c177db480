#pragma once
// A label's text colour taken from the look of where it sits, again whenever that look changes
// (light to dark), since a colour set once would stay the light one.
#include "app/widgets/Look.h"

#include <QColor>

#include <functional>

class QLabel;

namespace veldin::Tint {

using Pick = std::function<QColor(const Look&)>;
void set(QLabel* label, Pick pick);

inline QColor secondary(const Look& look) { return look.secondary; }
inline QColor orange(const Look& look) { return look.orange; }
inline QColor red(const Look& look) { return look.red; }
inline QColor green(const Look& look) { return look.green; }
inline QColor primary(const Look& look) { return look.primary; }

}  // namespace veldin::Tint
