#include "app/widgets/Palette.h"

#include "app/widgets/Tint.h"

#include <QLabel>
#include <QPalette>

namespace veldin::Palette {

QColor orange() { return QColor(0xe0, 0x7b, 0x00); }

QColor secondary(const QWidget* widget) {
  return widget->palette().color(QPalette::PlaceholderText);
}

void setWarning(QLabel* label, bool warning) {
  Tint::set(label, warning ? Tint::fixed(orange()) : Tint::Pick(Tint::primary));
  label->setProperty("warning", warning);
}

}  // namespace veldin::Palette
