#pragma once
// Collects the warnings Qt prints while it lives (they still reach the terminal), so that a test
// can tell that a path ran without Qt complaining about how it was used.
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace veldin::test {

// Whether a Qt warning tells of a drawing or layout fault: a painter begun on a device it cannot
// draw on, a layout given a second owner, a widget given a size or geometry it cannot take.
inline bool isDrawingFault(const QString& text) {
  static const char* const kinds[] = {"QPainter::", "Painter not active", "QPaintDevice", "QWidget::repaint",
                                      "QLayout",    "QBoxLayout",         "QGridLayout",  "QFormLayout",
                                      "QStackedLayout", "QWidget::setGeometry", "QWidget::setMinimumSize",
                                      "QWidget::setMaximumSize", "Unable to set geometry"};
  for (const char* kind : kinds)
    if (text.contains(QLatin1String(kind))) return true;
  return false;
}

class QtWarnings {
 public:
  QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::handle)) { current() = this; }
  ~QtWarnings() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;

  QStringList seen() const {
    QMutexLocker lock(&mutex_);
    return seen_;
  }

 private:
  static QtWarnings*& current() {
    static QtWarnings* instance = nullptr;
    return instance;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QtWarnings* self = current();
    if (!self) return;
    if (type == QtWarningMsg || type == QtCriticalMsg) {
      QMutexLocker lock(&self->mutex_);
      self->seen_.append(text);
    }
    if (self->previous_) self->previous_(type, context, text);
  }

  QtMessageHandler previous_;
  mutable QMutex mutex_;
  QStringList seen_;
};

}  // namespace veldin::test
