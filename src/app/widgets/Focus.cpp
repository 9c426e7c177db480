#include "app/widgets/Focus.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace veldin::Focus {

void paintRing(QPainter& painter, const QRectF& rect, const QWidget* widget, double radius) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(widget->palette().color(QPalette::Active, QPalette::Highlight), 2));
  painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
  painter.restore();
}

bool shows(const QWidget* widget) {
  return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paintRingIfFocused(QWidget* widget) {
  if (!shows(widget)) return;
  QPainter painter(widget);
  paintRing(painter, QRectF(widget->rect()), widget);
}

void Style::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                        const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element != CE_PushButton || !widget) return;
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  const bool focused = option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange);
  if (button && button->features.testFlag(QStyleOptionButton::Flat) && focused)
    paintRing(*painter, QRectF(option->rect), widget);
}

namespace {

bool alike(const QWidget* w, const QString& name, const QString& accessible) {
  return w->objectName() == name && w->accessibleName() == accessible;
}

}  // namespace

Keeper::Keeper(QWidget* container) : container_(container) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !container->isAncestorOf(focused)) return;
  held_ = true;
  name_ = focused->objectName();
  accessible_ = focused->accessibleName();
  bool passed = false;
  for (const QWidget* w : container->findChildren<QWidget*>()) {
    before_.insert(w);
    if (w == focused) passed = true;
    else if (!passed && alike(w, name_, accessible_)) ++rank_;
  }
  container->setFocus(Qt::OtherFocusReason);
}

Keeper::~Keeper() {
  if (!held_ || !container_ || !container_->hasFocus()) return;
  // The new child of that rank, else the last one alike; none: the focus stays on the container.
  QWidget* match = nullptr;
  qsizetype rank = 0;
  for (QWidget* w : container_->findChildren<QWidget*>()) {
    if (before_.contains(w) || !alike(w, name_, accessible_) || w->focusPolicy() == Qt::NoFocus || !w->isEnabled())
      continue;
    match = w;
    if (rank++ == rank_) break;
  }
  if (match) match->setFocus(Qt::OtherFocusReason);
}

}  // namespace veldin::Focus
