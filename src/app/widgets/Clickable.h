#pragma once
// A flat widget that reacts on its whole rectangle: a left-button release inside it runs the
// click, and so do Space and Return while it holds the keyboard focus, which Tab gives it and a
// frame shows. Without a click it is inert, takes no focus and keeps the ordinary cursor.
#include "app/widgets/Focus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace veldin {

// The keys that run the click of a control holding the focus: Space, Return or Enter, alone and
// not repeated (a held key opens once).
inline bool isClickKey(const QKeyEvent* e) {
  const bool press = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  return press && e->modifiers() == Qt::NoModifier && !e->isAutoRepeat();
}

// A button that leads somewhere among rows and tiles (a link line) clicks on Return and Enter
// too, as they do: the library's buttons take Space only.
void clickOnReturn(QAbstractButton* button);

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
    if (click_ && isEnabled() && isClickKey(e)) {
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
