/*
 * Draws a project's health as a tinted capsule around its label, either as a widget or straight
 * onto a painter supplied by the caller. Both routes go through the static paint, which takes its
 * colour from color, while sizeFor gives the matching size. The widget itself keeps just the
 * health value.
 */
#include "app/products/HealthBadge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace veldin {

namespace {
QFont badgeFont() { return styleFont(TextStyle::caption, QFont::Bold); }
}  // namespace

HealthBadge::HealthBadge(Project::Health health, QWidget* parent) : QWidget(parent), health_(health) {
  setObjectName(QStringLiteral("healthBadge"));
  setAccessibleName(rawValue(health));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HealthBadge::setHealth(Project::Health health) {
  if (health_ == health) return;
  health_ = health;
  setAccessibleName(rawValue(health));
  // The label's width changes with the health, and the fixed size policy ties the widget to
  // sizeHint, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QColor HealthBadge::color(Project::Health health, const Look& look) {
  switch (health) {
    case Project::Health::blocked: return look.red;
    case Project::Health::running: return look.green;
    case Project::Health::paused: return look.orange;
    case Project::Health::planned: return look.secondary;
    case Project::Health::done: return look.blue;
  }
  return look.secondary;
}

QSize HealthBadge::sizeFor(Project::Health health) {
  const QFontMetrics metrics(badgeFont());
  // A label 40 wide and 14 high gives 52 by 18.
  return {metrics.horizontalAdvance(rawValue(health)) + 12, metrics.height() + 4};
}

void HealthBadge::paint(QPainter& painter, const QRect& rect, Project::Health health, const Look& look,
                        bool onSelection) {
  const QColor c = color(health, look);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath capsule;
  // Half the height as radius makes the ends round: a height of 18 gives 9.
  capsule.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
  if (onSelection) painter.fillPath(capsule, look.background);
  painter.fillPath(capsule, withAlpha(c, 0.15));
  painter.setFont(badgeFont());
  painter.setPen(c);
  painter.drawText(rect, Qt::AlignCenter, rawValue(health));
  painter.restore();
}

QSize HealthBadge::sizeHint() const { return sizeFor(health_); }

void HealthBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, rect(), health_, Look::of(this));
}

}  // namespace veldin
