/*
 * Sends bytes to standard output or to a file opened for the purpose. A failed open shows in
 * IsOpen, while a failed write is remembered until Finish reports it.
 */
#include "cli/output_file.h"

namespace odds_io {

namespace {
constexpr std::string_view kStandardOutput = "(standard output)";
}

void OutputFile::Closer::operator()(std::FILE* file) const {
  std::fclose(file);
}

OutputFile::OutputFile(const std::string& path) {
  if (path.empty() || path == "-") {
    name_ = std::string(kStandardOutput);
    file_ = stdout;
    return;
  }
  name_ = path;
  owned_.reset(std::fopen(path.c_str(), "wb"));
  file_ = owned_.get();
}

void OutputFile::Write(std::string_view bytes) {
  if (file_ == nullptr || failed_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

bool OutputFile::Finish() {
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) failed_ = true;
  // Released first, so that Closer cannot close the stream again; standard output is only flushed.
  if (owned_ && std::fclose(owned_.release()) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace odds_io
