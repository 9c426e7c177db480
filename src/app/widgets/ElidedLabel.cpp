#include "app/widgets/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace veldin {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  fit();
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  return {fm.horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(),
          fm.height() + m.top() + m.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const {
  // Room for the ellipsis and a letter or two; the line keeps its full height.
  const QFontMetrics fm(font());
  const QSize full = sizeHint();
  return {std::min(full.width(), fm.horizontalAdvance(QStringLiteral("Ab…"))), full.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) fit();
}

void ElidedLabel::fit() {
  const int room = contentsRect().width() - 2 * margin();
  const QString shown = QFontMetrics(font()).elidedText(full_, Qt::ElideRight, std::max(0, room));
  if (shown != text()) QLabel::setText(shown);
  setToolTip(shown == full_ ? QString() : full_);
  // Assistive technology reads the whole text, whatever fits.
  setAccessibleName(full_);
}

}  // namespace veldin
