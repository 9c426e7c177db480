#pragma once
// The start-up probe's hook: the end of a window's first finished frame, that is the expose or
// update that painted the window and handed the picture to the display, not the start of its
// first paint event.
#include <QObject>

#include <functional>

class QWidget;

namespace qim {

class FirstFrame final : public QObject {
 public:
  // Calls `done` once, right after the first frame that painted `window` was handed over.
  FirstFrame(QWidget* window, std::function<void()> done);

  // Calls `then` after `window`'s first finished frame. For the start-up benchmark's probe, when
  // VELDIN_STARTUP_PROBE is set, first prints the painted line on standard output (and ends the
  // process there when the probe asks for it). One watcher for both: a watcher takes the frame's
  // expose for itself, so a second one would wait for a frame that never comes.
  static void afterFirstFrame(QWidget* window, std::function<void()> then = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void()> done_;
  bool painted_ = false;
};

}  // namespace qim
