#include "app/widgets/Palette.h"

#include <QLabel>
#include <QPalette>

namespace veldin::Palette {

QColor orange() { return QColor(0xe0, 0x7b, 0x00); }

QColor secondary(const QWidget* widget) {
  return widget->palette().color(QPalette::PlaceholderText);
}

void setWarning(QLabel* label, bool warning) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText,
             warning ? orange() : label->parentWidget() ? label->parentWidget()->palette().color(QPalette::WindowText)
                                                        : QPalette().color(QPalette::WindowText));
  label->setPalette(p);
  label->setProperty("warning", warning);
}

void setSecondary(QLabel* label) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, secondary(label));
  label->setPalette(p);
}

}  // namespace veldin::Palette
