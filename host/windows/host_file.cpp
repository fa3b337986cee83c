#include "host/host_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "host/dos_path.h"
#include "host/windows/wide_path.h"

namespace {

// The C runtime counts in unsigned int.
constexpr std::size_t kLargestTransfer = INT_MAX;

}  // namespace

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) _close(descriptor_);
    descriptor_ = other.Release();
  }
  return *this;
}

HostFile::~HostFile() {
  if (descriptor_ >= 0) _close(descriptor_);
}

std::size_t HostFile::Read(void* into, std::size_t count) {
  if (descriptor_ < 0) return 0;
  const int got =
      _read(descriptor_, into, static_cast<unsigned>(std::min(count, kLargestTransfer)));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool HostFile::WriteAll(std::string_view bytes) {
  if (descriptor_ < 0) return false;
  while (!bytes.empty()) {
    const int put = _write(descriptor_, bytes.data(),
                           static_cast<unsigned>(std::min(bytes.size(), kLargestTransfer)));
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool HostFile::Sync() {
  return descriptor_ >= 0 && _commit(descriptor_) == 0;
}

namespace {

// Opens an ordinary file on a disk and nothing else: a directory is refused
// by name, and a device (CON, NUL, COM1 answer in every directory) once open,
// before a single byte moves.
HostFile OpenOrdinaryFile(const std::string& path, int flags) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide || KindOf(*wide) == PathKind::Directory) return {};
  const int descriptor =
      _wopen(wide->c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return {};
  HostFile file(descriptor);
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return {};
  return file;
}

}  // namespace

HostFile OpenDosFileForReading(std::string_view dosPath) {
  const auto path = ResolveDosPath(dosPath);
  if (!path) return {};
  return OpenOrdinaryFile(*path, _O_RDONLY);
}

namespace {

// Hidden by its name, as the program's searches pass over every name that
// begins with a dot.
constexpr std::string_view kTempPrefix = ".tarvex-new-";
constexpr int kTempNameTries = 100;

// The directory part with its last separator (C:\DATA\ of C:\DATA\Z1), empty
// for a bare name.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TempNameIn(const std::string& directory) {
  static std::mt19937_64 random{std::random_device{}()};
  constexpr int kHexadecimal = 16;
  constexpr std::size_t kDigits = 2 * sizeof(std::uint64_t);
  std::array<char, kDigits> suffix{};
  const auto written =
      std::to_chars(suffix.data(), suffix.data() + suffix.size(), random(), kHexadecimal);
  return directory + std::string(kTempPrefix) + std::string(suffix.data(), written.ptr);
}

std::string LastErrorText() {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof text, nullptr);
  std::string reason(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return reason;
}

std::wstring Wide(const std::string& path) {
  return WidePath(path).value_or(std::wstring());
}

}  // namespace

FileReplacement::FileReplacement(std::string hostPath) : target_(std::move(hostPath)) {
  const std::wstring wide = Wide(target_);
  if (wide.empty()) {
    Fail("has a name Windows cannot take");
    return;
  }
  if (KindOf(wide) == PathKind::Directory) {
    Fail("is not an ordinary file");
    return;
  }
  const std::string directory = DirectoryOf(target_);
  int descriptor = -1;
  for (int attempt = 0; attempt < kTempNameTries && descriptor < 0; ++attempt) {
    std::string temp = TempNameIn(directory);
    descriptor =
        _wopen(Wide(temp).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (descriptor >= 0) temp_ = std::move(temp);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    Fail(std::string("no temporary file can be made beside it: ") + std::strerror(errno));
    return;
  }
  file_ = HostFile(descriptor);
}

FileReplacement::~FileReplacement() {
  file_ = HostFile();
  if (!temp_.empty()) _wunlink(Wide(temp_).c_str());
}

void FileReplacement::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  file_ = HostFile();
  if (!temp_.empty()) _wunlink(Wide(temp_).c_str());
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
  if (!MoveFileExW(Wide(temp_).c_str(), Wide(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail("cannot be put in place: " + LastErrorText());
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
