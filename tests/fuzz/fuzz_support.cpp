#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace {

// $TMPDIR, else memory (/dev/shm) where the machine has it: millions of small
// files rewritten on a disk file system cost far more than the code they feed.
std::string TempBase() {
  const char* base = std::getenv("TMPDIR");
  if (base != nullptr && *base != '\0') return base;
  if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return "/tmp";
}

std::string MakeWorkDir() {
  std::string pattern = TempBase() + "/tarvex-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make the work directory");
  return pattern;
}

void RemoveWorkDir() {
  std::error_code ignored;
  std::filesystem::remove_all(WorkDir(), ignored);
}

}  // namespace

const std::string& WorkDir() {
  static const std::string dir = MakeWorkDir();
  // Registered after the text exists, so it runs before the text is gone.
  [[maybe_unused]] static const bool removed = std::atexit(RemoveWorkDir) == 0;
  return dir;
}

InWorkDir::InWorkDir() : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (previous_ < 0 || chdir(WorkDir().c_str()) != 0) Fail("cannot enter the work directory");
}

InWorkDir::~InWorkDir() {
  if (fchdir(previous_) != 0) Fail("cannot leave the work directory");
  close(previous_);
}

std::string WriteFile(std::string_view name, std::string_view bytes) {
  std::string path = WorkDir() + "/" + std::string(name);
  // Overwritten and then cut to size rather than emptied on open: ext4 writes
  // a file emptied that way back to disk when it is closed.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot write an input file");
  const off_t size = static_cast<off_t>(bytes.size());
  for (off_t at = 0; !bytes.empty();) {
    const ssize_t put = pwrite(fd, bytes.data(), bytes.size(), at);
    if (put <= 0) Fail("cannot write an input file");
    bytes.remove_prefix(static_cast<std::size_t>(put));
    at += put;
  }
  if (ftruncate(fd, size) != 0) Fail("cannot write an input file");
  close(fd);
  return path;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
