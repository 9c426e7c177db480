#include "app/widgets/Focus.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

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

QSize Style::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                              const QWidget* widget) const {
  QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (type == CT_PushButton && button && !button->text.isEmpty() && !button->features.testFlag(QStyleOptionButton::Flat))
    s.setWidth(std::max(s.width(), size.width() + 2 * textPadding));
  return s;
}

namespace {

// Where the focus waits to go back, on a container whose rebuild could not give it back yet.
constexpr auto kPending = "focus.pending";

void setPending(QWidget* container, const std::optional<Keeper::Place>& place) {
  container->setProperty(kPending, place ? QVariant(QVariantList{place->name, place->accessible, place->rank,
                                                                 place->nameRank})
                                         : QVariant());
}

std::optional<Keeper::Place> pending(const QWidget* container) {
  const QVariantList v = container->property(kPending).toList();
  if (v.size() != 4) return std::nullopt;
  return Keeper::Place{v[0].toString(), v[1].toString(), v[2].toLongLong(), v[3].toLongLong()};
}

}  // namespace

Keeper::Keeper(QWidget* container) : container_(container) {
  QWidget* focused = QApplication::focusWidget();
  if (focused == container) {
    place_ = pending(container);
  } else {
    setPending(container, std::nullopt);  // the focus has moved on
    if (!focused || !container->isAncestorOf(focused)) return;
    place_ = Place{focused->objectName(), focused->accessibleName()};
  }
  bool passed = false;
  for (const QWidget* w : container->findChildren<QWidget*>()) {
    before_.insert(w);
    if (focused != container && w == focused) passed = true;
    if (passed || focused == container || w->objectName() != place_->name) continue;
    ++place_->nameRank;
    if (w->accessibleName() == place_->accessible) ++place_->rank;
  }
  if (place_) container->setFocus(Qt::OtherFocusReason);
}

Keeper::~Keeper() {
  if (!container_) return;
  if (!place_ || !container_->hasFocus()) {
    setPending(container_, std::nullopt);
    return;
  }
  // The new child of that rank with both names, else by its object name alone.
  QWidget* byBoth = nullptr;
  QWidget* byName = nullptr;
  qsizetype both = 0;
  qsizetype named = 0;
  for (QWidget* w : container_->findChildren<QWidget*>()) {
    if (before_.contains(w) || w->objectName() != place_->name || w->focusPolicy() == Qt::NoFocus) continue;
    if (w->accessibleName() == place_->accessible && both++ == place_->rank) byBoth = w;
    if (named++ == place_->nameRank) byName = w;
  }
  QWidget* match = byBoth ? byBoth : byName;
  if (match && match->isEnabled()) match->setFocus(Qt::OtherFocusReason);
  // Not taken at once (disabled, or waiting for the layout to show it): the next rebuild aims
  // at the same place.
  setPending(container_, match && match->hasFocus() ? std::nullopt : place_);
}

}  // namespace veldin::Focus
