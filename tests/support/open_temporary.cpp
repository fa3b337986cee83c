/*
 * Holds a temporary file open in a directory, so that a test can write, flush, rename and close it
 * as separate steps.
 */
#include "tests/support/open_temporary.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

OpenTemporary::OpenTemporary(const std::filesystem::path& directory, std::string_view bytes)
    : path_((directory / ".writing-XXXXXX").string()) {
  // mkostemp fills in the X's inside path_, which then names the real file.
  fd_ = mkostemp(path_.data(), O_CLOEXEC);
  ok_ = fd_ >= 0 && Write(bytes);
}

bool OpenTemporary::Write(std::string_view bytes) const {
  // A short write counts as failure.
  return fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool OpenTemporary::Flush() const {
  return fd_ >= 0 && fsync(fd_) == 0;
}

bool OpenTemporary::RenameTo(const std::filesystem::path& target) {
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  path_ = target.string();
  return true;
}

void OpenTemporary::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}
