/*
 * Creates user-data files and their directories with owner-only modes, tells whether a path
 * exists, and gives SQLite its file name unchanged. The functions share no state, and a failed
 * creation leaves as HistoryError with the system's reason.
 */
#include "history/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "history/sqlite_db.h"

namespace history {

namespace {

constexpr mode_t kPrivateDirectory = 0700;
constexpr mode_t kPrivateFile = 0600;

std::string Reason() {
  return std::strerror(errno);
}

}  // namespace

void MakePrivateFile(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::filesystem::path made;
  for (const std::filesystem::path& part : parent) {
    made /= part;
    // For a/b/c.db this makes a, then a/b; one already there gives EEXIST and keeps its mode.
    if (mkdir(made.c_str(), kPrivateDirectory) != 0 && errno != EEXIST) {
      throw HistoryError("cannot make the directory " + made.string() + ": " + Reason());
    }
  }
  const int descriptor =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
  if (descriptor < 0) {
    // O_EXCL makes check and creation one step, so a file made meanwhile is left untouched.
    if (errno == EEXIST) return;
    throw HistoryError("cannot make " + path + ": " + Reason());
  }
  close(descriptor);
}

bool SomethingAt(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// POSIX names are bytes: SQLite opens them as they are.
std::string SqliteFileName(const std::string& path) {
  return path;
}

}  // namespace history
