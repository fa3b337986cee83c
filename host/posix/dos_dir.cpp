/*
 * Finds the ordinary files of one directory whose names match a DOS pattern, either as the sorted
 * result of a search or handed one by one to a callback. A search splits its path into directory
 * and pattern, filters the entries, and keeps the directory open so that OpenFound can open a
 * result relative to it, without resolving the path again. Names whose type came from stat also go
 * into a second list, which decides how OpenFound opens them.
 */
#include "host/dos_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "host/dos_path.h"
#include "host/posix/open_ordinary_file.h"

namespace {

// The pattern is a view into the caller's path and must not outlive it.
struct SearchPath {
  std::optional<std::string> directory;  // host path, none when it is missing
  std::string_view pattern;
};

// Cuts at the last separator of either kind: `CARS\*.DAT` gives the directory `CARS` and the
// pattern `*.DAT`, and `\*.DAT` gives the root. With no separator the whole text is the pattern.
SearchPath Split(const DosPathIn& path) {
  const std::string_view searchPath = path.dos;
  const std::size_t slash = searchPath.find_last_of("\\/");
  if (slash == std::string_view::npos) {
    if (path.hostDirectory.empty()) return {std::string("."), searchPath};
    return {ResolveDosPath(path.Beside(".")), searchPath};
  }
  const std::string_view directory = searchPath.substr(0, slash);
  const std::string_view pattern = searchPath.substr(slash + 1);
  if (directory.empty()) return {std::string("/"), pattern};
  return {ResolveDosPath(path.Beside(directory)), pattern};
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

enum class FileType { kOther, kListedOrdinary, kOrdinaryThroughStat };

// The directory entry tells most types; stat, never open, tells the rest (a
// link or a file system that does not say): a FIFO cannot block the search,
// and a link loop only makes stat fail.
FileType TypeOf(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_REG) return FileType::kListedOrdinary;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return FileType::kOther;
  struct stat info {};
  // Flags of 0 make fstatat follow a link, so a link to an ordinary file counts and a dangling one
  // does not.
  const bool ordinary = fstatat(dirfd(dir), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
  return ordinary ? FileType::kOrdinaryThroughStat : FileType::kOther;
}

// The leading dot rules out `.` and `..` along with hidden files. A backslash in a host name would
// read as a separator in a DOS path.
bool CanBeFound(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('\\') == std::string_view::npos &&
         name.size() <= kLongestDosFileName;
}

}  // namespace

struct DosFileSearch::Directory {
  std::unique_ptr<DIR, DirCloser> dir;
};

DosFileSearch::DosFileSearch(const DosPathIn& searchPath) {
  const SearchPath search = Split(searchPath);
  if (!search.directory) return;
  std::unique_ptr<DIR, DirCloser> dir(opendir(search.directory->c_str()));
  if (!dir) return;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) {
        // A listing that breaks off is dropped whole, so a partial result never passes for a full
        // one.
        names_.clear();
        return;
      }
      break;
    }
    const std::string_view name(entry->d_name);
    // The name is tested first because finding the type may cost a stat.
    if (!CanBeFound(name) || !MatchesDosPattern(name, search.pattern)) continue;
    const FileType type = TypeOf(dir.get(), *entry);
    if (type == FileType::kOther) continue;
    names_.emplace_back(name);
    if (type == FileType::kOrdinaryThroughStat) throughStat_.emplace_back(name);
  }
  // readdir promises no order, and the binary search in OpenFound needs its list sorted.
  std::sort(names_.begin(), names_.end());
  std::sort(throughStat_.begin(), throughStat_.end());
  directory_ = std::make_unique<Directory>(Directory{std::move(dir)});
}

DosFileSearch::~DosFileSearch() = default;
DosFileSearch::DosFileSearch(DosFileSearch&&) noexcept = default;
DosFileSearch& DosFileSearch::operator=(DosFileSearch&&) noexcept = default;

HostFile DosFileSearch::OpenFound(std::size_t found) const {
  // A search that failed holds no directory, and gives a closed file just as an index past the end
  // does.
  if (!directory_ || found >= names_.size()) return {};
  const int at = dirfd(directory_->dir.get());
  const std::string& name = names_[found];
  if (std::binary_search(throughStat_.begin(), throughStat_.end(), name)) {
    return OpenOrdinaryFileAt(at, name.c_str(), O_RDONLY);
  }
  return OpenListedOrdinaryFileAt(at, name.c_str());
}

// Files arrive in readdir's order, and `take` may already have been called for some when an error
// makes the result false.
bool ListDosFiles(const DosPathIn& directory, std::string_view pattern,
                  const std::function<void(const ListedFile&)>& take) {
  // An empty path resolves to nothing, so `.` stands in for the directory itself.
  const std::optional<std::string> host =
      ResolveDosPath(directory.dos.empty() ? directory.Beside(".") : directory);
  if (!host) return false;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(host->c_str()));
  if (!dir) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) return errno == 0;
    const std::string_view name(entry->d_name);
    if (name.empty() || name.front() == '.' || !MatchesDosPattern(name, pattern)) continue;
    const FileType type = TypeOf(dir.get(), *entry);
    if (type == FileType::kOther) continue;
    take({name,
          type == FileType::kListedOrdinary ? ListedAs::kOrdinaryFile : ListedAs::kThroughStat});
  }
}

std::vector<std::string> FindDosFiles(const DosPathIn& searchPath) {
  return DosFileSearch(searchPath).TakeNames();
}
