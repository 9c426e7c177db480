#include "app/shell/ShellServices.h"

#include <qcoro/qcorotimer.h>

namespace veldin {

ShellServices ShellServices::standard() {
  ShellServices s;
  s.sleep = [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };
  return s;
}

}  // namespace veldin
