#include "kit/FirstFrame.h"

#include "platform/ProcessTime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace qim {

FirstFrame::FirstFrame(QWidget* window, std::function<void()> done)
    : QObject(window), window_(window), done_(std::move(done)) {
  // The window's platform window does not exist before it is shown: every object is watched.
  QCoreApplication::instance()->installEventFilter(this);
}

void FirstFrame::afterFirstFrame(QWidget* window, std::function<void()> then) {
  if (!qEnvironmentVariableIsSet("VELDIN_STARTUP_PROBE")) {
    if (then) new FirstFrame(window, std::move(then));
    return;
  }
  new FirstFrame(window, [then = std::move(then)] {
    std::printf("%s\n", veldin::ProcessTime::paintedLine().constData());
    std::fflush(stdout);
    veldin::ProcessTime::endIfAsked();
    if (then) then();
  });
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Paint) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == window_) painted_ = true;
    return false;
  }
  if ((type != QEvent::Expose && type != QEvent::UpdateRequest) || !window_->windowHandle() ||
      watched != window_->windowHandle())
    return false;
  // The window paints its widgets and flushes the picture inside this event: it is handled
  // here, so that the frame is finished when the handler returns.
  static_cast<QObject*>(watched)->event(event);
  if (painted_) {
    QCoreApplication::instance()->removeEventFilter(this);
    done_();
  }
  return true;
}

}  // namespace qim
