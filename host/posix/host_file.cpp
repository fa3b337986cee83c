#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/dos_path.h"
#include "host/posix/open_ordinary_file.h"
#include "host/posix/owner_and_mode.h"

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

HostFile OpenOrdinaryFileAt(int at, const char* name, int flags, struct stat* info) {
  const int descriptor = openat(at, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (descriptor < 0) return {};
  HostFile file(descriptor);
  struct stat found {};
  if (fstat(descriptor, &found) != 0 || !S_ISREG(found.st_mode)) return {};
  if (info != nullptr) *info = found;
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

HostFile OpenDosFileForReading(const DosPathIn& dosPath) {
  const auto path = ResolveDosPath(dosPath);
  if (!path) return {};
  return OpenOrdinaryFile(*path, O_RDONLY);
}

HostDirectory::HostDirectory(std::string_view path) : path_(path) {
  descriptor_ = open(path_.empty() ? "." : path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

HostDirectory::~HostDirectory() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool HostDirectory::IsOpen() const {
  return descriptor_ >= 0;
}

std::optional<std::size_t> HostDirectory::Read(std::string_view name, bool followLink,
                                               std::span<char> into) const {
  if (descriptor_ < 0) return std::nullopt;
  const std::string named(name);
  // A link may lead anywhere: what it leads to is looked at before the open,
  // so that no FIFO is opened through one.
  struct stat target {};
  if (followLink &&
      (fstatat(descriptor_, named.c_str(), &target, 0) != 0 || !S_ISREG(target.st_mode))) {
    return std::nullopt;
  }
  struct stat info {};
  HostFile file = OpenOrdinaryFileAt(descriptor_, named.c_str(),
                                     O_RDONLY | (followLink ? 0 : O_NOFOLLOW), &info);
  if (!file.IsOpen()) return std::nullopt;
  std::size_t got = 0;
  while (got < into.size()) {
    // An error ends the bytes, as the end of the file would.
    const std::size_t read = file.Read(into.data() + got, into.size() - got);
    if (read == 0) break;
    got += read;
    // All the file held when it was opened is in: no read to find its end.
    if (static_cast<off_t>(got) >= info.st_size) break;
  }
  return got;
}

namespace {

// A new file may be read by anyone the umask allows, as the shell's `>` makes it.
constexpr mode_t kNewFileMode = 0666;
// The permission bits alone: a set-id bit would go to a new owner where the
// old one could not be kept.
constexpr mode_t kPermissionBits = 0777;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The rename itself is on the disk only once the directory is.
void SyncDirectory(const std::string& directory) {
  const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

void KeepOwnerAndMode(int descriptor, const struct stat& replaced) {
  // The owner first, as a change of owner clears the set-id bits.
  if (fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0) {
    (void)!fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid);
  }
  fchmod(descriptor, replaced.st_mode & kPermissionBits);
}

bool FileReplacement::CheckTarget() {
  struct stat old {};
  if (lstat(target_.c_str(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    Fail("is not an ordinary file");
    return false;
  }
  return true;
}

std::string_view FileReplacement::PathSeparators() {
  return "/";
}

int FileReplacement::OpenTemporary(const std::string& temp) {
  return open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
}

void FileReplacement::KeepAttributes(int descriptor) {
  struct stat old {};
  if (lstat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  KeepOwnerAndMode(descriptor, old);
}

void FileReplacement::RemoveTemporary() {
  unlink(temp_.c_str());
}

bool FileReplacement::PutInPlace(std::string& why) {
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    why = std::strerror(errno);
    return false;
  }
  SyncDirectory(DirectoryOf(target_));
  return true;
}
