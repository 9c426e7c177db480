/*
 * Offers a widget's key presses to a callback through an event filter, and builds the movement
 * between rows on that same filter. Apart from that, it turns a table shortcut into Qt's portable
 * text and parses it into a key sequence, from which the native label is then written. Texts that
 * already hold key symbols are rewritten by plain replacement, without going through a sequence.
 */
#include "app/widgets/Keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace veldin::Keys {

namespace {

// The watched widget is also the filter's parent, so the filter is deleted with it and needs no
// other owner.
class PressFilter final : public QObject {
 public:
  PressFilter(QWidget* widget, std::function<bool(QKeyEvent*)> take) : QObject(widget), take_(std::move(take)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && take_(static_cast<QKeyEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QKeyEvent*)> take_;
};

}  // namespace

void onPress(QWidget* widget, std::function<bool(QKeyEvent*)> take) { new PressFilter(widget, std::move(take)); }

void moveAmong(QWidget* row, std::function<QList<QWidget*>()> rows) {
  onPress(row, [row, rows = std::move(rows)](QKeyEvent* key) {
    const int k = key->key();
    // Keypad arrows carry this flag, and on macOS the ordinary arrows do too; left in, the
    // comparisons with NoModifier would fail.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool step = (k == Qt::Key_Up || k == Qt::Key_Down) && mods == Qt::NoModifier;
    const bool end = (k == Qt::Key_Home || k == Qt::Key_End) && (mods == Qt::NoModifier || mods == Qt::ControlModifier);
    if (!step && !end) return false;
    // Asked for at each press, so rows added or removed since the last one count.
    const QList<QWidget*> list = rows();
    const qsizetype at = list.indexOf(row);
    if (at < 0) return false;
    // With three rows, Down on index 2 gives min(3, 2) = 2: no focus change, yet the press is
    // taken.
    const qsizetype to = k == Qt::Key_Up     ? std::max<qsizetype>(at - 1, 0)
                         : k == Qt::Key_Down ? std::min(at + 1, list.size() - 1)
                         : k == Qt::Key_Home ? 0
                                             : list.size() - 1;
    // The reason of a Tab or Backtab: the window brings the row into view with its frame.
    if (to != at) list.at(to)->setFocus(to < at ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
  });
}

QKeySequence sequence(const Shortcut& shortcut) {
  QString key = shortcut.key.toUpper();
  if (key == QLatin1String("\r")) key = QStringLiteral("Return");
  // "Ctrl" is Command on macOS in Qt's portable text.
  const QString text = QStringLiteral("Ctrl+") + (shortcut.shift ? QStringLiteral("Shift+") : QString()) + key;
  return QKeySequence::fromString(text, QKeySequence::PortableText);
}

QString label(const Shortcut& shortcut) {
  return sequence(shortcut).toString(QKeySequence::NativeText);
}

QString native(const QString& keys) {
#if defined(Q_OS_MACOS)
  return keys;
#else
  QString text = keys;
  // The pair goes first: replaced singly, "⇧⌘N" would come out as "Shift+Ctrl+N".
  text.replace(QString::fromUtf8("⇧⌘"), QStringLiteral("Ctrl+Shift+"));
  text.replace(QString::fromUtf8("⌘"), QStringLiteral("Ctrl+"));
  text.replace(QString::fromUtf8("⇧"), QStringLiteral("Shift+"));
  text.replace(QString::fromUtf8("↩"), QStringLiteral("Return"));
  return text;
#endif
}

}  // namespace veldin::Keys
