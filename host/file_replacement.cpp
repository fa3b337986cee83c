#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "host/dos_path.h"
#include "host/host_file.h"

// What replacing a file whole means on every platform: a temporary file
// beside it, written, flushed, then put in its place; on any failure the
// temporary file goes and the old file stays. Each platform gives the steps.

namespace {

// Hidden by its name, as the program's searches pass over every name that
// begins with a dot.
constexpr std::string_view kTempPrefix = ".tarvex-new-";
constexpr int kTempNameTries = 100;

std::string TemporaryNameBeside(const std::string& target, std::string_view separators) {
  static std::mt19937_64 random{std::random_device{}()};
  constexpr int kHexadecimal = 16;
  constexpr std::size_t kDigits = 2 * sizeof(std::uint64_t);
  std::array<char, kDigits> suffix{};
  const auto written =
      std::to_chars(suffix.data(), suffix.data() + suffix.size(), random(), kHexadecimal);
  const std::size_t separator = target.find_last_of(separators);
  const std::string directory =
      separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
  return directory + std::string(kTempPrefix) + std::string(suffix.data(), written.ptr);
}

}  // namespace

FileReplacement::FileReplacement(std::string hostPath) : target_(std::move(hostPath)) {
  if (!CheckTarget()) return;
  int descriptor = -1;
  for (int attempt = 0; attempt < kTempNameTries && descriptor < 0; ++attempt) {
    std::string temp = TemporaryNameBeside(target_, PathSeparators());
    descriptor = OpenTemporary(temp);
    if (descriptor >= 0) temp_ = std::move(temp);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    Fail(std::string("no temporary file can be made beside it: ") + std::strerror(errno));
    return;
  }
  file_ = HostFile(descriptor);
  KeepAttributes(descriptor);
}

FileReplacement::~FileReplacement() {
  file_ = HostFile();
  if (!temp_.empty()) RemoveTemporary();
}

void FileReplacement::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  file_ = HostFile();
  if (!temp_.empty()) RemoveTemporary();
  temp_.clear();
}

bool FileReplacement::Write(std::string_view bytes) {
  if (!file_.IsOpen()) return false;
  if (file_.WriteAll(bytes)) return true;
  Fail(std::string("cannot be written: ") + std::strerror(errno));
  return false;
}

bool FileReplacement::Commit() {
  if (!file_.IsOpen()) return false;
  if (!file_.Sync()) {
    Fail(std::string("cannot be written: ") + std::strerror(errno));
    return false;
  }
  file_ = HostFile();
  std::string why;
  if (!PutInPlace(why)) {
    Fail("cannot be put in place: " + why);
    return false;
  }
  temp_.clear();
  return true;
}

bool ReplaceDosFile(std::string_view dosPath, std::string_view bytes) {
  const auto path = ResolveDosPathForCreate(dosPath);
  if (!path) return false;
  FileReplacement file(*path);
  return file.Write(bytes) && file.Commit();
}
