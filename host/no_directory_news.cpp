#include "host/file_watch_system.h"

// Where the system gives the watch no news of a directory (POSIX systems
// without inotify, Windows): the watch looks at the files every poll interval.
std::unique_ptr<DirectoryNews> OpenDirectoryNews() {
  return nullptr;
}
