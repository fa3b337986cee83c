/*
 * Sends a command's bytes to one of three places, picked once in the constructor: stdout, a stream
 * opened by its name, or a FileReplacement. Write and Finish then branch on whether replacement_
 * or file_ is set. Fail keeps the first reason and makes later writes do nothing, so a caller may
 * write everything and look only at what Finish returns. The two free functions at the end compare
 * an output's name with a command's inputs and word the clash.
 */
#include "forms/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/fs_path.h"

namespace odds_io {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStandardOutput = "(standard output)";
constexpr std::string_view kLeftAsItWas = "; the file is as it was before";

bool IsStandardOutput(const std::string& path) {
  return path.empty() || path == "-";
}

// The system's streams: /dev/stdout and its like are links that a
// replacement would swap for a file of everyone's.
bool IsSystemStream(const std::string& path) {
  return path.starts_with("/dev/") || path.starts_with("/proc/");
}

// Whatever a name leads to that is not a file to replace: it takes bytes as
// they come.
bool IsStream(const std::string& path) {
  if (IsSystemStream(path)) return true;
  std::error_code error;
  const fs::file_status status = fs::status(FsPath(path), error);
  // A name that does not exist yet gives false here, as do an ordinary file and a directory, so
  // all three go to FileReplacement.
  return !error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

}  // namespace

void OutputFile::Closer::operator()(std::FILE* file) const {
  std::fclose(file);
}

OutputFile::OutputFile(const std::string& path) {
  if (IsStandardOutput(path)) {
    name_ = std::string(kStandardOutput);
    file_ = stdout;
    return;
  }
  name_ = path;
  if (IsStream(path)) {
    owned_.reset(std::fopen(path.c_str(), "wb"));
    // file_ only borrows: owned_ holds the streams opened here, while stdout is never put in it
    // and so is never closed.
    file_ = owned_.get();
    if (file_ == nullptr) Fail(std::string("cannot be opened: ") + std::strerror(errno));
    return;
  }
  replacement_ = std::make_unique<FileReplacement>(path);
  if (!replacement_->IsOpen()) Fail(replacement_->error());
}

bool OutputFile::IsOpen() const {
  return file_ != nullptr || (replacement_ && replacement_->IsOpen());
}

void OutputFile::Fail(std::string why) {
  // Later failures often follow from the first, so only the first reason is kept.
  if (!failed_) error_ = std::move(why);
  failed_ = true;
}

void OutputFile::Write(std::string_view bytes) {
  if (failed_) return;
  if (replacement_) {
    if (!replacement_->Write(bytes)) Fail(replacement_->error() + std::string(kLeftAsItWas));
    return;
  }
  if (file_ == nullptr) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    Fail(std::string("cannot be written: ") + std::strerror(errno));
  }
}

bool OutputFile::Finish() {
  if (replacement_) {
    // A failed replacement has already removed its temporary file.
    if (!failed_ && !replacement_->Commit())
      Fail(replacement_->error() + std::string(kLeftAsItWas));
    replacement_.reset();
    return !failed_;
  }
  if (file_ == nullptr) return false;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
    Fail(std::string("cannot be written: ") + std::strerror(errno));
  }
  // release() comes before fclose so that Closer cannot close the same stream again. Closing can
  // itself fail, and that counts as a failed write.
  if (owned_ && std::fclose(owned_.release()) != 0) {
    Fail(std::string("cannot be written: ") + std::strerror(errno));
  }
  // A second Finish finds no file and returns false.
  file_ = nullptr;
  return !failed_;
}

std::optional<std::string> OutputAmongInputs(const std::string& output, const InputFiles& inputs) {
  if (IsStandardOutput(output)) return std::nullopt;
  std::error_code error;
  if (!fs::exists(FsPath(output), error)) return std::nullopt;
  std::optional<std::string> found;
  inputs([&](const std::string& input) {
    std::error_code same;
    // An input that cannot be looked up compares as not equivalent. The callback still runs for
    // the inputs after a match, but found keeps the first.
    if (!found && fs::equivalent(FsPath(output), FsPath(input), same)) found = input;
  });
  return found;
}

std::string InputClash(const std::string& output, const std::string& input,
                       std::string_view command) {
  std::string what = "is one of " + std::string(command) + "'s input files";
  if (input != output) what += " (as " + input + ")";
  return what + "; nothing was written";
}

}  // namespace odds_io
