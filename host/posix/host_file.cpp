#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "host/dos_path.h"
#include "host/posix/open_ordinary_file.h"

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = other.Release();
  }
  return *this;
}

HostFile::~HostFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::size_t HostFile::Read(void* into, std::size_t count) {
  if (descriptor_ < 0) return 0;
  for (;;) {
    const ssize_t got = read(descriptor_, into, count);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

bool HostFile::WriteAll(std::string_view bytes) {
  if (descriptor_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t put = write(descriptor_, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool HostFile::Sync() {
  return descriptor_ >= 0 && fsync(descriptor_) == 0;
}

HostFile OpenOrdinaryFileAt(int at, const char* name, int flags) {
  const int descriptor = openat(at, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (descriptor < 0) return {};
  HostFile file(descriptor);
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return file;
}

HostFile OpenListedOrdinaryFileAt(int at, const char* name) {
  return HostFile(openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

namespace {

// A path has no directory entry to tell its type, so the entry is looked up
// by name first.
HostFile OpenOrdinaryFile(const std::string& path, int flags) {
  struct stat named {};
  if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return {};
  return OpenOrdinaryFileAt(AT_FDCWD, path.c_str(), flags);
}

}  // namespace

HostFile OpenDosFileForReading(std::string_view dosPath) {
  const auto path = ResolveDosPath(dosPath);
  if (!path) return {};
  return OpenOrdinaryFile(*path, O_RDONLY);
}

namespace {

// A new file may be read by anyone the umask allows, as the shell's `>` makes it.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;
// Hidden, so that no directory search of ours lists it.
constexpr std::string_view kTempPrefix = ".tarvex-new-";
constexpr int kTempNameTries = 100;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string TempNameIn(const std::string& directory) {
  static std::mt19937_64 random{std::random_device{}()};
  constexpr int kHexadecimal = 16;
  constexpr std::size_t kDigits = 2 * sizeof(std::uint64_t);
  std::array<char, kDigits> suffix{};
  const auto written =
      std::to_chars(suffix.data(), suffix.data() + suffix.size(), random(), kHexadecimal);
  return directory + "/" + std::string(kTempPrefix) + std::string(suffix.data(), written.ptr);
}

// The rename itself is on the disk only once the directory is.
void SyncDirectory(const std::string& directory) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

FileReplacement::FileReplacement(std::string hostPath) : target_(std::move(hostPath)) {
  struct stat old {};
  const bool exists = lstat(target_.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    Fail("is not an ordinary file");
    return;
  }
  const std::string directory = DirectoryOf(target_);
  int descriptor = -1;
  for (int attempt = 0; attempt < kTempNameTries && descriptor < 0; ++attempt) {
    std::string temp = TempNameIn(directory);
    descriptor =
        open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (descriptor >= 0) temp_ = std::move(temp);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    Fail(std::string("no temporary file can be made beside it: ") + std::strerror(errno));
    return;
  }
  file_ = HostFile(descriptor);
  if (exists && S_ISREG(old.st_mode)) {
    // The owner first, as a change of owner clears the set-id bits. Only the
    // superuser may give a file away; anyone else keeps at least the group.
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
      (void)!fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
    }
    fchmod(descriptor, old.st_mode & kPermissionBits);
  }
}

FileReplacement::~FileReplacement() {
  file_ = HostFile();
  if (!temp_.empty()) unlink(temp_.c_str());
}

void FileReplacement::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  file_ = HostFile();
  if (!temp_.empty()) unlink(temp_.c_str());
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
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(std::string("cannot be put in place: ") + std::strerror(errno));
    return false;
  }
  temp_.clear();
  SyncDirectory(DirectoryOf(target_));
  return true;
}

bool ReplaceDosFile(std::string_view dosPath, std::string_view bytes) {
  const auto path = ResolveDosPathForCreate(dosPath);
  if (!path) return false;
  FileReplacement file(*path);
  return file.Write(bytes) && file.Commit();
}
