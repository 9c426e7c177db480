#pragma once
// A flat widget that reacts on its whole rectangle: a left-button release inside it runs the
// click, and so do Space and Return while it holds the keyboard focus, which Tab gives it and a
// frame shows. Without a click it is inert, takes no focus and keeps the ordinary cursor.
#include "app/widgets/Focus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace veldin {

class Clickable final : public QWidget {
 public:
  Clickable(std::function<void()> click, QWidget* parent) : QWidget(parent), click_(std::move(click)) {
    if (!click_) return;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (click_ && isEnabled() && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click_();
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool press = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (click_ && isEnabled() && press && e->modifiers() == Qt::NoModifier && !e->isAutoRepeat()) {
      click_();
      return;
    }
    QWidget::keyPressEvent(e);
  }
  // Gaining or losing the focus repaints the widget.
  void paintEvent(QPaintEvent*) override { Focus::paintRingIfFocused(this); }

 private:
  std::function<void()> click_;
};

}  // namespace veldin
