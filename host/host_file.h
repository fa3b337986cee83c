#pragma once

#include <cstddef>
#include <string_view>

// An open file of the host, closed when the object goes. Reads and writes go
// straight to the descriptor; callers buffer where they need to.
class HostFile {
 public:
  HostFile() = default;
  explicit HostFile(int descriptor) : descriptor_(descriptor) {}
  HostFile(HostFile&& other) noexcept : descriptor_(other.Release()) {}
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  bool IsOpen() const { return descriptor_ >= 0; }

  // Reads up to `count` bytes; gives how many were read, 0 at the end of the
  // file or on an error.
  std::size_t Read(void* into, std::size_t count);

  // Writes all of `bytes`; false when the file took fewer.
  bool WriteAll(std::string_view bytes);

 private:
  int Release() {
    const int d = descriptor_;
    descriptor_ = -1;
    return d;
  }
  int descriptor_ = -1;
};

// Opens an existing ordinary file read-only by its DOS path. Directories,
// FIFOs and devices are refused without ever blocking on them.
HostFile OpenDosFileForReading(std::string_view dosPath);

// Creates a file by its DOS path, or empties it when it exists, for writing.
HostFile CreateDosFile(std::string_view dosPath);
