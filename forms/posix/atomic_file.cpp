#include "forms/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "forms/temporary_files.h"
#include "host/host_file.h"
#include "host/posix/owner_and_mode.h"
#include "text/ascii_case.h"

namespace odds_io {

namespace {

using temporary_files::Join;
using temporary_files::UniqueSuffix;
constexpr std::string_view kTempPrefix = temporary_files::kPrefix;
constexpr int kTempTries = temporary_files::kTries;
constexpr mode_t kNewFileMode = 0644;

std::string Reason() {
  return std::strerror(errno);
}

std::string UpperCase(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), text::FoldAsciiCase);
  return name;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// A temporary file, locked while it lives, removed unless it was renamed into
// place. The name goes before the lock does, so a file that nothing holds
// locked is one whose writer is gone.
class TempFile {
 public:
  explicit TempFile(const std::string& directory) {
    for (int attempt = 0; attempt < kTempTries && !file_.IsOpen(); ++attempt) {
      Make(directory);
      if (!file_.IsOpen() && error_ != EEXIST && !unlinked_) break;
      unlinked_ = false;
    }
  }
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool IsOpen() const { return file_.IsOpen(); }
  // Why it could not be made.
  int error() const { return error_; }
  const std::string& path() const { return path_; }

  // Gives the file the owner and permission bits of the one it replaces. The
  // owner only where the process may (root; or the group, for one of its
  // members); the bits in any case.
  void TakeOwnerAndMode(const struct stat& replaced) const { KeepOwnerAndMode(fd_, replaced); }

  bool WriteAndSync(const std::string& bytes) { return file_.WriteAll(bytes) && fsync(fd_) == 0; }

  // Done: the file is in place and no longer this object's to remove. The
  // lock goes with the descriptor, when the object does.
  void Kept() { path_.clear(); }

 private:
  void Make(const std::string& directory) {
    std::string path = Join(directory, std::string(kTempPrefix) + UniqueSuffix());
    // Made with the odds files' mode, which the umask narrows as for any
    // new file.
    const int fd =
        open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
      error_ = errno;
      return;
    }
    HostFile file(fd);
    // A file system without locks (some network ones) leaves the file
    // unlocked; the cleanup there cannot lock it either, so passes it over.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Between the making and the lock another writer's cleanup may have
    // locked the new file, taken it for a left one and removed its name.
    struct stat mine {};
    if (fstat(fd, &mine) != 0 || mine.st_nlink == 0) {
      unlinked_ = true;
      error_ = EAGAIN;
      return;
    }
    path_ = std::move(path);
    file_ = std::move(file);
    fd_ = fd;
  }

  std::string path_;
  HostFile file_;
  int fd_ = -1;
  int error_ = EAGAIN;
  bool unlinked_ = false;  // the last try's file was removed under it
};

// Removes `name` in the directory `at` when it is an ordinary file that no
// process holds locked: a temporary file of a writer that was killed.
bool RemoveIfLeft(int at, const char* name) {
  const int fd = openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const HostFile file(fd);
  struct stat opened {};
  struct stat named {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;  // its writer is running
  // Only the file locked: the name might have gone to another since.
  if (fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) {
    return false;
  }
  return unlinkat(at, name, 0) == 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

void SyncDirectory(const std::string& directory) {
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// What a name of the directory can be replaced as: an ordinary file, or a
// link (the link is replaced, its target untouched).
bool Replaceable(const struct stat& info) {
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

std::string NotReplaceable(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? "is a directory, not a file" : "is not an ordinary file";
}

// One file of a race, ready to go into place.
struct Prepared {
  std::string name;    // the race's own name for it
  std::string target;  // its path
  // Where the file has a name in another case only: that name, which the new
  // file replaces first and then takes its own name from, so that a reader
  // never sees two files of one kind.
  std::string via;
  std::vector<std::string> otherCases;  // more such names, removed at the end
  std::unique_ptr<TempFile> temp;
};

// The names in the directory that share this upper-case form, this one
// first when it is there itself, each with what lstat says of it.
template <typename MixedCase>
std::vector<std::pair<std::string, struct stat>> NamesLike(const std::string& directory,
                                                           const MixedCase& mixedCase,
                                                           const std::string& name) {
  std::vector<std::string> candidates = {name};
  const std::string upper = UpperCase(name);
  if (upper != name) candidates.push_back(upper);
  if (const auto found = mixedCase.find(upper); found != mixedCase.end()) {
    for (const std::string& other : found->second) {
      if (other != name) candidates.push_back(other);
    }
  }
  // What the look at the start saw may have gone since.
  std::vector<std::pair<std::string, struct stat>> existing;
  for (std::string& candidate : candidates) {
    if (const std::optional<struct stat> info = StatOf(Join(directory, candidate))) {
      existing.emplace_back(std::move(candidate), *info);
    }
  }
  return existing;
}

}  // namespace

RaceFileWriter::RaceFileWriter(std::string directory) : directory_(std::move(directory)) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(directory_.empty() ? "." : directory_.c_str()));
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.starts_with(kTempPrefix)) {
      if (RemoveIfLeft(dirfd(dir.get()), entry->d_name)) ++removedLeftovers_;
    } else {
      Remember(std::string(name));
    }
  }
}

void RaceFileWriter::Remember(const std::string& name) {
  std::string upper = UpperCase(name);
  if (upper == name) return;
  std::vector<std::string>& names = mixedCase_[std::move(upper)];
  // Sorted, so that which of several is kept does not hang on the
  // directory's order.
  const auto place = std::lower_bound(names.begin(), names.end(), name);
  if (place == names.end() || *place != name) names.insert(place, name);
}

void RaceFileWriter::Forget(const std::string& name) {
  const auto found = mixedCase_.find(UpperCase(name));
  if (found == mixedCase_.end()) return;
  std::erase(found->second, name);
  if (found->second.empty()) mixedCase_.erase(found);
}

std::optional<WriteFailure> RaceFileWriter::Write(const std::vector<FileToWrite>& files,
                                                  bool replace, std::vector<std::string>& notes) {
  using Kind = WriteFailure::Kind;
  // Every file of the race made and flushed before any is put in place.
  std::vector<Prepared> race;
  for (const FileToWrite& file : files) {
    Prepared prepared;
    prepared.name = file.name;
    prepared.target = Join(directory_, file.name);
    const std::vector<std::pair<std::string, struct stat>> existing =
        NamesLike(directory_, mixedCase_, file.name);
    std::optional<struct stat> replaced;
    if (!existing.empty()) {
      const std::string& found = existing.front().first;
      if (!replace) {
        const std::string what = found == file.name ? "exists"
                                                    : "exists as " + Join(directory_, found) +
                                                          " (a name differing only in case)";
        return WriteFailure{Kind::kExists, prepared.target, what + "; --force replaces it"};
      }
      for (const auto& [name, info] : existing) {
        if (!Replaceable(info)) {
          return WriteFailure{Kind::kCannotWrite, Join(directory_, name), NotReplaceable(info)};
        }
      }
      replaced = existing.front().second;
      if (found != file.name) prepared.via = found;
      for (auto other = existing.begin() + 1; other != existing.end(); ++other) {
        prepared.otherCases.push_back(other->first);
      }
    }
    prepared.temp = std::make_unique<TempFile>(directory_);
    if (!prepared.temp->IsOpen()) {
      return WriteFailure{Kind::kCannotWrite, prepared.target,
                          "cannot be written: a temporary file beside it cannot be made: " +
                              std::string(std::strerror(prepared.temp->error()))};
    }
    if (replaced && S_ISREG(replaced->st_mode)) prepared.temp->TakeOwnerAndMode(*replaced);
    if (!prepared.temp->WriteAndSync(file.bytes)) {
      return WriteFailure{Kind::kCannotWrite, prepared.target, "cannot be written: " + Reason()};
    }
    race.push_back(std::move(prepared));
  }

  for (std::size_t i = 0; i < race.size(); ++i) {
    Prepared& file = race[i];
    const std::string first = file.via.empty() ? file.target : Join(directory_, file.via);
    // Without --force a hard link puts the file in place only where nothing
    // is, even should another program make the name meanwhile.
    bool placed = replace ? rename(file.temp->path().c_str(), first.c_str()) == 0
                          : link(file.temp->path().c_str(), first.c_str()) == 0;
    if (placed && replace) file.temp->Kept();
    if (placed && !file.via.empty()) {
      placed = rename(first.c_str(), file.target.c_str()) == 0;
      if (placed) Forget(file.via);
    }
    if (!placed) {
      const bool exists = errno == EEXIST;
      std::string what =
          exists ? "exists; --force replaces it" : "cannot be put in place: " + Reason();
      // Only what changed under our feet since the race was prepared gets
      // here; say what is new already.
      for (std::size_t done = 0; done < i; ++done) {
        what += "; " + race[done].target + " is already written";
      }
      return WriteFailure{exists ? Kind::kExists : Kind::kCannotWrite, file.target, what, i > 0};
    }
    Remember(file.name);
  }
  for (const Prepared& file : race) {
    if (file.otherCases.empty()) continue;
    const std::optional<struct stat> written = StatOf(file.target);
    for (const std::string& other : file.otherCases) {
      const std::string path = Join(directory_, other);
      // Where the file system itself ignores case, the other name is the
      // new file.
      const std::optional<struct stat> info = StatOf(path);
      if (!info || (written && SameFile(*info, *written))) continue;
      if (unlink(path.c_str()) == 0) {
        Forget(other);
      } else {
        notes.push_back(path + " cannot be removed (" + Reason() + "), so the race has two " +
                        file.name.substr(0, 1) + " files");
      }
    }
  }
  SyncDirectory(directory_);
  return std::nullopt;
}

}  // namespace odds_io
