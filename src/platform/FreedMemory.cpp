#include "platform/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace veldin::FreedMemory {

void giveBack() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  // The macOS allocator gives free pages back by itself.
}

}  // namespace veldin::FreedMemory
