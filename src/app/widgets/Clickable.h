#pragma once
// A flat widget that reacts on its whole rectangle: a left-button release inside it runs the
// click. Without a click it is inert and keeps the ordinary cursor.
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace veldin {

class Clickable final : public QWidget {
 public:
  Clickable(std::function<void()> click, QWidget* parent) : QWidget(parent), click_(std::move(click)) {
    if (click_) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (click_ && isEnabled() && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click_();
  }

 private:
  std::function<void()> click_;
};

}  // namespace veldin
