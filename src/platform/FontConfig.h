#pragma once
// The system's font configuration read on a thread of its own while the application object is
// made. On Linux the first text drawn reads it otherwise, on the main thread before the first
// picture: its rules and its list of the installed fonts, a fifth of the start's work. Where
// fonts are found another way (macOS), nothing happens.
#include <thread>

namespace veldin::FontConfig {

class Preload {
 public:
  // Starts reading.
  Preload();
  // Waits until it is read.
  ~Preload();
  Preload(const Preload&) = delete;
  Preload& operator=(const Preload&) = delete;

  // Returns once the configuration is read: before anything draws text, so that the library
  // never reads it twice at once.
  void wait();

 private:
  std::thread reader_;
};

}  // namespace veldin::FontConfig
