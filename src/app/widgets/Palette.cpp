/*
 * Gives single colours as values and switches a label's text between normal and warning.
 */
#include "app/widgets/Palette.h"

#include "app/widgets/Tint.h"

#include <QLabel>
#include <QPalette>

namespace veldin::Palette {

QColor orange() { return Look::of(nullptr).orange; }

QColor secondary(const QWidget* widget) {
  return widget->palette().color(QPalette::PlaceholderText);
}

void setWarning(QLabel* label, bool warning) {
  // Each call replaces the label's earlier text pick, so toggling piles nothing up.
  Tint::set(label, warning ? Tint::Pick(Tint::orange) : Tint::Pick(Tint::primary));
  label->setProperty("warning", warning);
}

}  // namespace veldin::Palette
