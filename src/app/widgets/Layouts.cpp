#include "app/widgets/Layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace veldin::Layouts {

void retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

void clear(QLayout* layout) {
  // Counted first: a form layout warns when asked for an item it does not have.
  while (layout->count() > 0) {
    QLayoutItem* item = layout->takeAt(0);
    if (!item) break;
    if (QWidget* w = item->widget()) retire(w);
    // A nested layout is its own item.
    if (QLayout* l = item->layout()) clear(l);
    delete item;
  }
}

QHBoxLayout* row(int spacing) {
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  // Never 0: controls that touch read as one.
  layout->setSpacing(std::max(1, spacing));
  return layout;
}

QHBoxLayout* bar(const QMargins& margins, int spacing) {
  QHBoxLayout* layout = row(spacing);
  layout->setContentsMargins(margins);
  return layout;
}

QHBoxLayout* labelled(QLabel* label, QWidget* control) {
  QHBoxLayout* layout = row();
  label->setBuddy(control);
  layout->addWidget(label);
  layout->addWidget(control);
  return layout;
}

}  // namespace veldin::Layouts
