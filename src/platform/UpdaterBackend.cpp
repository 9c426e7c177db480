#include "platform/UpdaterBackend.h"

namespace veldin {

std::unique_ptr<UpdaterBackend> UpdaterBackend::platform() {
  // No bundle updater is linked into this build: the application reads its feed instead.
  return std::make_unique<NoUpdaterBackend>();
}

}  // namespace veldin
