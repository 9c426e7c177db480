// Memory freed by a burst of work goes back to the system when asked, not only at the heap's top.
#include "platform/FreedMemory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The process's resident anonymous memory, in KiB (Linux).
std::optional<long> residentAnonymous() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toLong();
  return std::nullopt;
}

TEST(FreedMemory, WhatABurstFreedBelowTheLastBlockGoesBack) {
  if (!residentAnonymous()) GTEST_SKIP() << "no resident figures on this platform";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator holds freed memory back by design";
#endif
  // Many small blocks, all written to, then all freed but the last: it keeps the heap's top in use,
  // so the allocator gives nothing back by itself.
  std::vector<char*> blocks;
  for (int i = 0; i < 4096; ++i) {
    auto* block = static_cast<char*>(std::malloc(4000));
    ASSERT_TRUE(block);
    std::memset(block, 1, 4000);
    blocks.push_back(block);
  }
  char* last = static_cast<char*>(std::malloc(4000));
  std::memset(last, 1, 4000);
  for (char* block : blocks) std::free(block);
  const long kept = *residentAnonymous();
  veldin::FreedMemory::giveBack();
  const long after = *residentAnonymous();
  std::free(last);
#if defined(__GLIBC__)
  EXPECT_LT(after, kept - 8 * 1024) << kept << " KiB before, " << after << " KiB after";
#else
  EXPECT_LE(after, kept);
#endif
}

}  // namespace
