#pragma once

#include <filesystem>

// A FIFO that tells whether anybody opened it. Opening a FIFO has effects
// beyond the opener even when the open does not block: it wakes whoever waits
// at the other end. The watch is an inotify watch on the FIFO itself, so an
// open by name or through a link is seen the moment it happens, and the FIFO
// may be renamed or have its name removed meanwhile.
class FifoWatch {
 public:
  explicit FifoWatch(const std::filesystem::path& path);
  ~FifoWatch();
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  // True once somebody has opened the FIFO, for reading or for writing.
  bool Opened();

 private:
  int inotify_ = -1;
  bool opened_ = false;
};
