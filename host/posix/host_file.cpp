#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

HostFile CreateDosFile(std::string_view dosPath) {
  const auto path = ResolveDosPathForCreate(dosPath);
  if (!path) return {};
  return OpenOrdinaryFile(*path, O_WRONLY | O_CREAT | O_TRUNC);
}
