#include "app/widgets/Keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace veldin::Keys {

namespace {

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
  text.replace(QString::fromUtf8("⇧⌘"), QStringLiteral("Ctrl+Shift+"));
  text.replace(QString::fromUtf8("⌘"), QStringLiteral("Ctrl+"));
  text.replace(QString::fromUtf8("⇧"), QStringLiteral("Shift+"));
  text.replace(QString::fromUtf8("↩"), QStringLiteral("Return"));
  return text;
#endif
}

}  // namespace veldin::Keys
