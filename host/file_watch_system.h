#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the file watch (host/file_watch.cpp) asks of each platform: a look at
// the files of a directory, and the system's news of one where it gives any.
// The watch's timing, its polling and its coming back to a directory that
// went are the same everywhere and live in the watch itself.

// Whether the watch cares about a file of that name.
using WatchedName = std::function<bool(std::string_view name)>;

// What one look at a file sees; any difference between two looks is a change.
// Fields a system does not have stay 0.
struct FileLook {
  std::string name;
  std::uint64_t identity = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::uint32_t attributes = 0;
  bool operator==(const FileLook&) const = default;
};

// The files of the directory at the DOS path whose names `watched` takes,
// sorted by name; none when no directory is there.
std::optional<std::vector<FileLook>> LookInDirectory(std::string_view dosDirectory,
                                                     const WatchedName& watched);

// The system's news of one directory at a time.
class DirectoryNews {
 public:
  // How soon a change can be read whole, the shorter first.
  enum class Settle {
    AtOnce,       // renamed into place or removed
    AfterWrites,  // written in place: once the writes stop
  };
  struct News {
    // The longest wait any change to a watched file since the last call
    // needs, if there was one.
    std::optional<Settle> change;
    // A watched file renamed into place is still open for writing, so its
    // writer is not done: one that replaces a race's files together makes
    // them all, renames them one after the other, and only then closes them.
    // Told while it lasts.
    bool stillOpen = false;
    // Such a file has been closed since the last call, and none is open any
    // more: its writer is done.
    bool doneWriting = false;
    // The directory itself was removed or moved away: the news has stopped
    // until Arm() is called again.
    bool gone = false;
  };

  virtual ~DirectoryNews() = default;
  // Readable when there is news; stays the same for the object's life.
  virtual int descriptor() const = 0;
  // Starts telling of the directory now at the DOS path, and stops telling of
  // any other; false when it cannot (the directory is not there).
  virtual bool Arm(std::string_view dosDirectory) = 0;
  // Takes in what the system told since the last call, never blocking.
  virtual News Take(const WatchedName& watched) = 0;
};

// None where the system gives no news of directories: the watch then looks.
std::unique_ptr<DirectoryNews> OpenDirectoryNews();
