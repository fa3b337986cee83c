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
#include "text/ascii_case.h"

namespace {

// One part (name or extension) against its pattern part. "?" takes one byte
// while the name lasts, "*" any run; on a mismatch the last "*" takes one
// byte more and the match goes on from there. A "*" only ever takes more, so
// the work stays within name length times pattern length, and needs no buffer.
bool MatchesPart(std::string_view name, std::string_view pattern) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t star = kNoStar;
  std::size_t starTakesFrom = 0;
  while (i < name.size()) {
    if (j < pattern.size() && pattern[j] == '*') {
      star = j++;
      starTakesFrom = i;
    } else if (j < pattern.size() &&
               (pattern[j] == '?' || FoldAsciiCase(pattern[j]) == FoldAsciiCase(name[i]))) {
      ++i;
      ++j;
    } else if (star != kNoStar) {
      j = star + 1;
      i = ++starTakesFrom;
    } else {
      return false;
    }
  }
  // Past the name's end its blanks match every "?" and "*" left.
  while (j < pattern.size() && (pattern[j] == '*' || pattern[j] == '?')) ++j;
  return j == pattern.size();
}

struct NameParts {
  std::string_view name;
  std::string_view extension;
};

NameParts SplitAtLastDot(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

struct SearchPath {
  std::optional<std::string> directory;  // host path, none when it is missing
  std::string_view pattern;
};

SearchPath Split(std::string_view searchPath) {
  const std::size_t slash = searchPath.find_last_of("\\/");
  if (slash == std::string_view::npos) return {std::string("."), searchPath};
  const std::string_view directory = searchPath.substr(0, slash);
  const std::string_view pattern = searchPath.substr(slash + 1);
  if (directory.empty()) return {std::string("/"), pattern};
  return {ResolveDosPath(directory), pattern};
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
  const bool ordinary = fstatat(dirfd(dir), entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
  return ordinary ? FileType::kOrdinaryThroughStat : FileType::kOther;
}

bool CanBeFound(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find('\\') == std::string_view::npos &&
         name.size() <= kLongestDosFileName;
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  const NameParts n = SplitAtLastDot(name);
  const NameParts p = SplitAtLastDot(pattern);
  return MatchesPart(n.name, p.name) && MatchesPart(n.extension, p.extension);
}

struct DosFileSearch::Directory {
  std::unique_ptr<DIR, DirCloser> dir;
};

DosFileSearch::DosFileSearch(std::string_view searchPath) {
  const SearchPath search = Split(searchPath);
  if (!search.directory) return;
  std::unique_ptr<DIR, DirCloser> dir(opendir(search.directory->c_str()));
  if (!dir) return;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) {
        names_.clear();
        return;
      }
      break;
    }
    const std::string_view name(entry->d_name);
    if (!CanBeFound(name) || !MatchesDosPattern(name, search.pattern)) continue;
    const FileType type = TypeOf(dir.get(), *entry);
    if (type == FileType::kOther) continue;
    names_.emplace_back(name);
    if (type == FileType::kOrdinaryThroughStat) throughStat_.emplace_back(name);
  }
  std::sort(names_.begin(), names_.end());
  std::sort(throughStat_.begin(), throughStat_.end());
  directory_ = std::make_unique<Directory>(Directory{std::move(dir)});
}

DosFileSearch::~DosFileSearch() = default;
DosFileSearch::DosFileSearch(DosFileSearch&&) noexcept = default;
DosFileSearch& DosFileSearch::operator=(DosFileSearch&&) noexcept = default;

HostFile DosFileSearch::OpenFound(std::size_t found) const {
  if (!directory_ || found >= names_.size()) return {};
  const int at = dirfd(directory_->dir.get());
  const std::string& name = names_[found];
  if (std::binary_search(throughStat_.begin(), throughStat_.end(), name)) {
    return OpenOrdinaryFileAt(at, name.c_str(), O_RDONLY);
  }
  return OpenListedOrdinaryFileAt(at, name.c_str());
}

std::vector<std::string> FindDosFiles(std::string_view searchPath) {
  return DosFileSearch(searchPath).TakeNames();
}
