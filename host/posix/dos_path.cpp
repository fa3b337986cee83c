/*
 * Turns DOS paths, with either separator and in any ASCII case, into host paths by walking them
 * one component at a time. Split cuts the path into a start and its components, and
 * ResolveComponent looks for each on the disk, first as spelled and then ignoring case. Each
 * result is the directory for the next step, so a component that is not found ends the walk
 * without a path. Only the form for creating lets the last one be missing.
 */
#include "host/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "text/ascii_case.h"

namespace {

// lstat does not follow links, so a dangling link still counts as existing.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// An empty directory must add no slash, or a relative name would become absolute.
std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory == "/") return "/" + std::string(name);
  return directory + "/" + std::string(name);
}

// The entry of `directory` that equals `name` but for case; of several, the
// lowest in byte order, so the choice is the same on every machine.
std::optional<std::string> FindIgnoringCase(const std::string& directory, std::string_view name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    // For `readme`, `README` wins over `ReadMe` whichever readdir gives first, as `E` sorts below
    // `e`.
    if (text::EqualIgnoringAsciiCase(candidate, name) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  closedir(dir);
  return best;
}

struct SplitPath {
  // "/" for an absolute path; for a relative one its host directory, empty
  // for the current one.
  std::string start;
  std::vector<std::string_view> components;
};

// Runs of separators leave no empty components: `\DATA\\CAR.DAT` gives the start `/` with `DATA`
// and `CAR.DAT`. A leading separator overrides the host directory. The components are views into
// the caller's text.
SplitPath Split(const DosPathIn& path) {
  const std::string_view dosPath = path.dos;
  SplitPath split;
  split.start = path.hostDirectory;
  if (!dosPath.empty() && (dosPath.front() == '\\' || dosPath.front() == '/')) split.start = "/";
  std::size_t begin = 0;
  while (begin <= dosPath.size()) {
    std::size_t end = dosPath.find_first_of("\\/", begin);
    if (end == std::string_view::npos) end = dosPath.size();
    if (end > begin) split.components.push_back(dosPath.substr(begin, end - begin));
    begin = end + 1;
  }
  return split;
}

std::optional<std::string> ResolveComponent(const std::string& directory, std::string_view name) {
  std::string exact = Join(directory, name);
  // An exact match spares the directory scan and wins over other spellings. `.` and `..` pass
  // without a look at the disk.
  if (name == "." || name == ".." || Exists(exact)) return exact;
  if (auto found = FindIgnoringCase(directory, name)) return Join(directory, *found);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolveDosPath(const DosPathIn& dosPath) {
  SplitPath split = Split(dosPath);
  if (split.components.empty()) {
    // Only the root; an empty path names nothing.
    if (split.start != "/") return std::nullopt;
    return split.start;
  }
  std::string current = split.start;
  for (std::string_view name : split.components) {
    auto next = ResolveComponent(current, name);
    if (!next) return std::nullopt;
    current = std::move(*next);
  }
  return current;
}

std::optional<std::string> ResolveDosPathForCreate(std::string_view dosPath) {
  SplitPath split = Split(dosPath);
  if (split.components.empty()) return std::nullopt;
  std::string current = split.start;
  for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
    auto next = ResolveComponent(current, split.components[i]);
    if (!next) return std::nullopt;
    current = std::move(*next);
  }
  const std::string_view last = split.components.back();
  // An existing file keeps its spelling: creating `car.dat` where `CAR.DAT` exists names that
  // file, not a second one.
  if (auto existing = ResolveComponent(current, last)) return existing;
  return Join(current, last);
}
