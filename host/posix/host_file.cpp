#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/dos_path.h"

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

namespace {

// Opens an ordinary file and nothing else. An entry that is something else
// is refused by name before any open: even an open that does not block would
// wake a program waiting at the other end of a FIFO. Should the entry change
// in between, O_NONBLOCK keeps a FIFO from blocking the open, and fstat then
// refuses everything that is not an ordinary file before a single byte moves.
HostFile OpenOrdinaryFile(const std::string& path, int flags) {
  struct stat named {};
  if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return {};
  const int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (descriptor < 0) return {};
  HostFile file(descriptor);
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const int status = fcntl(descriptor, F_GETFL);
  if (status >= 0) fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK);
  return file;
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
