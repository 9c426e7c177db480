#include "app/widgets/Clickable.h"

#include "app/widgets/Keys.h"

#include <QAbstractButton>

namespace veldin {

void clickOnReturn(QAbstractButton* button) {
  Keys::onPress(button, [button](QKeyEvent* key) {
    // Space stays the button's own (pressed down, clicked on release).
    if (key->key() == Qt::Key_Space || !isClickKey(key) || !button->isEnabled()) return false;
    button->click();
    return true;
  });
}

}  // namespace veldin
