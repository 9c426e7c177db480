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

  // The probe of the start-up benchmark: when VELDIN_STARTUP_PROBE is set, prints the painted
  // line on standard output after `window`'s first finished frame (and ends the process there
  // when the probe asks for it), then calls `then`.
  static void probeIfAsked(QWidget* window, std::function<void()> then = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void()> done_;
  bool painted_ = false;
};

}  // namespace qim
