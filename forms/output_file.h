#pragma once

// Where a command's output goes: standard output, or a file named by -o.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_file.h"

namespace odds_io {

class OutputFile {
 public:
  // Empty or "-": standard output. A file is replaced whole: its old
  // contents stay until Finish has put all of the new ones in place (a link
  // by its name is replaced, the file it led to left alone), and a replaced
  // file keeps its mode. A FIFO, a device, or a name under /dev or /proc is
  // written straight to, as the stream it is.
  explicit OutputFile(const std::string& path);

  bool IsOpen() const;
  const std::string& name() const { return name_; }
  void Write(std::string_view bytes);
  bool Failed() const { return failed_; }
  // Flushes and closes, or puts the file in place; false when any write
  // failed, and then a file's old contents are left as they were.
  bool Finish();
  // Why opening, a write or Finish failed.
  const std::string& error() const { return error_; }

 private:
  struct Closer {
    void operator()(std::FILE* file) const;
  };
  void Fail(std::string why);

  std::string name_;
  std::unique_ptr<std::FILE, Closer> owned_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<FileReplacement> replacement_;
  bool failed_ = false;
  std::string error_;
};

// Calls its argument with the path of every file a command reads.
using InputFiles = std::function<void(const std::function<void(const std::string&)>&)>;

// The first of the inputs that is the file `output` names (the same device
// and inode, however either is named), none when the output is none of them
// or is standard output.
std::optional<std::string> OutputAmongInputs(const std::string& output, const InputFiles& inputs);

// What to say of an output that is an input of `command`: "is one of
// export's input files (as DIR/ZO1.QXT); nothing was written".
std::string InputClash(const std::string& output, const std::string& input,
                       std::string_view command);

}  // namespace odds_io
