/*
 * Gives a POSIX descriptor one owner and opens ordinary files by DOS path. Both open functions
 * resolve the path, open it and hand the descriptor to a HostFile at once, so that each later
 * early return closes it. They then check the type with fstat and turn blocking back on before
 * giving the file out. A negative descriptor stands for no file, which is what a failed open
 * returns.
 */
#include "host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_path.h"

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  // Without this test a move onto itself would close the descriptor and then keep its number.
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
    // A read broken off by a signal is tried again; another error looks like the end of the file.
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
    // A write may take only a part: when 4 of 10 bytes went, the next turn sends the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

HostFile OpenDosFileForReading(std::string_view dosPath) {
  const auto path = ResolveDosPath(dosPath);
  if (!path) return {};
  // O_NONBLOCK keeps a FIFO from blocking the open; fstat then refuses
  // everything that is not an ordinary file before a single byte is read.
  const int descriptor = open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return {};
  HostFile file(descriptor);
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

HostFile CreateDosFile(std::string_view dosPath) {
  const auto path = ResolveDosPathForCreate(dosPath);
  if (!path) return {};
  // O_NONBLOCK makes opening a FIFO that has no reader fail instead of wait.
  const int descriptor =
      open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) return {};
  HostFile file(descriptor);
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}
