#pragma once
// What every benchmark shares: a monotonic clock, medians over repeated runs, aligned figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bench {

// The time one call of `f` takes, in milliseconds.
template <typename F>
double timeMs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto n = values.size();
  if (n == 0) return 0;
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of `runs` timed calls of `f` (one untimed call first warms caches and allocators).
template <typename F>
double medianMs(int runs, F&& f) {
  f();
  std::vector<double> times;
  times.reserve(runs);
  for (int i = 0; i < runs; ++i) times.push_back(timeMs(f));
  return median(std::move(times));
}

// Keeps the optimiser from dropping a result nobody reads.
template <typename T>
void keep(const T& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

// Fixes the C library's allocation thresholds, which otherwise move with the sizes freed: the
// same work then takes twice as long from one size to the next, whatever the code does. For
// benchmarks that compare sizes.
inline void steadyAllocator() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
#endif
}

inline void title(const std::string& text) { std::printf("\n== %s\n", text.c_str()); }

inline void row(const std::string& label, double ms) { std::printf("  %-40s %10.2f ms\n", label.c_str(), ms); }

inline void ratio(const std::string& label, double value) {
  std::printf("  %-40s %10.2f x\n", label.c_str(), value);
}

}  // namespace bench
