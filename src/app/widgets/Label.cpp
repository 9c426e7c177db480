#include "app/widgets/Label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace veldin {

Label::Label(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
  keepRoom();
}

Label* Label::make(const QString& text, QWidget* parent, const Style& style) {
  auto* label = new Label(text, parent);
  label->setFont(style.mono ? monoFont(style.text, style.weight) : styleFont(style.text, style.weight));
  if (style.tint) Tint::set(label, style.tint);
  // A label's accessible name is its text, as a screen reader should read it.
  if (!style.name.isEmpty()) label->setObjectName(style.name);
  label->setWordWrap(style.wrap);
  if (style.selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  return label;
}

int Label::accentRoom(const QFont& font) {
  // Measured once for each font: the outlines of the capitals are read for it (widgets only,
  // so the main thread's alone).
  static QHash<QString, int> rooms;
  const QString key = font.key();
  if (auto it = rooms.constFind(key); it != rooms.constEnd()) return *it;
  const QFontMetrics metrics(font);
  const int room = std::max(0, -metrics.tightBoundingRect(QStringLiteral("ÀÉÈÊ")).top() - metrics.ascent());
  rooms.insert(key, room);
  return room;
}

bool Label::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  switch (event->type()) {
    case QEvent::Polish:
      polished_ = true;
      keepRoom();
      break;
    case QEvent::Show:
      if (pending_) applyRoom();
      break;
    case QEvent::FontChange:
      keepRoom();
      break;
    case QEvent::ContentsRectChange:
      // Margins set from outside are the base the room goes on top of.
      if (!adjusting_) {
        added_ = 0;
        keepRoom();
      }
      break;
    case QEvent::ChildAdded:
      // Selectable text gets its document once the label's text control is made, after this.
      QMetaObject::invokeMethod(this, [this] { keepRoom(); }, Qt::QueuedConnection);
      break;
    default:
      break;
  }
  return handled;
}

void Label::setVisible(bool visible) {
  // Before it shows: its parent's layout is redone as it shows, with the room.
  if (visible && pending_ && polished_) applyRoom();
  QLabel::setVisible(visible);
}

void Label::keepRoom() {
  // Measuring loads the font: none for a label that is not laid out yet, nor for one hidden on
  // purpose, whose font may be drawn nowhere else while it stays hidden.
  if (!polished_ || (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))) {
    pending_ = true;
    return;
  }
  applyRoom();
}

void Label::applyRoom() {
  pending_ = false;
  const int room = accentRoom(font());
  if (!document_) {
    document_ = findChild<QTextDocument*>();
    // The label fills its document anew at each change of text, which resets the frame.
    if (document_) connect(document_, &QTextDocument::contentsChanged, this, [this] { keepRoom(); });
  }
  // Plain text is drawn from the top of the contents; selectable text takes its room inside its
  // document below.
  const int added = document_ ? 0 : room;
  const QMargins m = contentsMargins();
  if (added != added_) {
    adjusting_ = true;
    setContentsMargins(m.left(), m.top() - added_ + added, m.right(), m.bottom());
    adjusting_ = false;
    added_ = added;
  }
  if (!document_) return;
  // A selectable label draws its document clipped to the document's own rectangle: the room
  // has to be inside it, above the first line.
  QTextFrameFormat frame = document_->rootFrame()->frameFormat();
  if (frame.topMargin() != room) {
    frame.setTopMargin(room);
    document_->rootFrame()->setFrameFormat(frame);
    updateGeometry();
  }
}

}  // namespace veldin
