#include "app/widgets/Clickable.h"

#include <QAbstractButton>

namespace veldin {

namespace {

class ReturnClicks final : public QObject {
 public:
  explicit ReturnClicks(QAbstractButton* button) : QObject(button), button_(button) { button->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != button_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Space stays the button's own (pressed down, clicked on release).
    if (key->key() == Qt::Key_Space || !isClickKey(key) || !button_->isEnabled()) return false;
    button_->click();
    return true;
  }

 private:
  QAbstractButton* button_;
};

}  // namespace

void clickOnReturn(QAbstractButton* button) { new ReturnClicks(button); }

}  // namespace veldin
