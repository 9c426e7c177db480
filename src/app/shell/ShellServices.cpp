#include "app/shell/ShellServices.h"

#include "app/shell/OpenRef.h"
#include "app/shell/TessaretSession.h"

#include <qcoro/qcorotimer.h>

namespace veldin {

ShellServices ShellServices::standard() {
  ShellServices s;
  s.router = &OpenRef::shared();
  s.hub = &TessaretSession::shared();
  s.sleep = [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };
  return s;
}

}  // namespace veldin
