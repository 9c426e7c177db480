#include "platform/FontConfig.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <dlfcn.h>
#endif

namespace veldin::FontConfig {

Preload::Preload() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // Qt's drawing loads the font library with itself; its entry is asked for by name, so no
  // header or link of its own is needed, and a Qt built without it leaves nothing to do.
  using Init = int (*)();
  if (auto* init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"))) reader_ = std::thread([init] { init(); });
#endif
}

Preload::~Preload() { wait(); }

void Preload::wait() {
  if (reader_.joinable()) reader_.join();
}

}  // namespace veldin::FontConfig
