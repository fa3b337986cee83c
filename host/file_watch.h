#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Tells when some files of one directory have changed and then stayed as
// they are for a while, so that a reader never catches one half written. A
// change is a file written, replaced (renamed over), removed, or its
// attributes changed. After a rename or a removal the file is whole at once
// and the wait is kReplaceSettle, just long enough for the other files of
// the same reading renamed right after it; after writing in place it must
// have been left alone for kWriteSettle. Where the system says a file renamed
// into place is still open for writing, its writer is not done (one that
// replaces a race's files together closes them after the last rename): the
// change waits for its close, at most kLongestSettle, and is told at the
// close of the last such file, the rest of the reading being in place by then.
//
// It never blocks: the caller waits on descriptor() and the time
// msUntilDue() gives, in the same wait as everything else, then calls
// Update(). Where the system cannot watch the directory it looks at the
// files every kPollInterval instead.
//
// The directory may go (removed, or renamed away) and come back: its going
// is a change, and from then on the watch looks for it every kPollInterval
// until it is there again, then watches the new one as it did the old.
class FileWatch {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kWriteSettle{200};
  static constexpr std::chrono::milliseconds kReplaceSettle{1};
  // A file written without a pause is told at the latest this long after the
  // first change not yet told, so a feed that never stops still moves.
  static constexpr std::chrono::milliseconds kLongestSettle{1000};
  static constexpr std::chrono::milliseconds kPollInterval{2000};

  enum class Method { Best, Polling };

  // Watches `names` (found without regard to ASCII case, as DOS names are)
  // in the directory of the DOS path `dosDirectory`. None when the directory
  // cannot be found.
  static std::unique_ptr<FileWatch> Open(std::string_view dosDirectory,
                                         std::vector<std::string> names,
                                         Method method = Method::Best);
  // Watches every file of the directory whose name matches the DOS wildcard
  // `pattern` (as MatchesDosPattern takes it). Never none: a directory not
  // there yet is looked for as one that went away is.
  static std::unique_ptr<FileWatch> OpenMatching(std::string_view dosDirectory,
                                                 std::string_view pattern,
                                                 Method method = Method::Best);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Readable when the system has news of the directory; -1 where the system
  // gives none. The same for the watch's life.
  int descriptor() const;
  // Looking at the files rather than told by the system: always where the
  // system gives no news, and while the directory is away.
  bool polling() const;
  // Whether the directory was there when the watch last looked or heard.
  bool directoryThere() const;
  // Milliseconds until Update() is due (0: now), -1 when only the descriptor
  // can bring news.
  int msUntilDue() const;
  // Takes in what happened since the last call; true once a change has
  // settled. Each change is told once.
  bool Update();

  struct State;

 private:
  explicit FileWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};
