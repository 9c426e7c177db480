#include "app/widgets/Layouts.h"

#include <QLayout>
#include <QWidget>

namespace veldin::Layouts {

void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

void clear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) retire(w);
    // A nested layout is its own item.
    if (QLayout* l = item->layout()) clear(l);
    delete item;
  }
}

}  // namespace veldin::Layouts
