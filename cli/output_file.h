#pragma once

// Where a command's output goes: standard output, or a file named by -o.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace odds_io {

class OutputFile {
 public:
  // Empty or "-": standard output.
  explicit OutputFile(const std::string& path);

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }
  void Write(std::string_view bytes);
  // Flushes and closes; false when any write failed.
  bool Finish();

 private:
  struct Closer {
    void operator()(std::FILE* file) const;
  };
  std::string name_;
  std::unique_ptr<std::FILE, Closer> owned_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace odds_io
