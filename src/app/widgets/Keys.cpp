#include "app/widgets/Keys.h"

namespace veldin::Keys {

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
