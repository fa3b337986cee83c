/*
 * Lists the files of a directory whose names match a DOS pattern, and opens the ones found.
 * FindDosFiles and ListDosFiles both get the directory from Split, ask Windows for all its
 * entries, turn the names into code page 932 and do the matching themselves. The first returns a
 * sorted list, the second hands matches to a callback as Windows gives them. DosFileSearch runs
 * FindDosFiles once, when constructed, and later opens a name from that list by joining it to the
 * directory text it kept.
 */
#include "host/dos_dir.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "host/dos_path.h"
#include "host/windows/wide_path.h"
#include "text/cp932.h"

namespace {

// Attributes of an entry the search never gives.
constexpr DWORD kPassedOver = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;

struct DirectorySearch {
  std::wstring directory;
  std::wstring pattern;
};

// The directory part keeps its own spelling; "\\*" lists all of it, and the
// pattern is matched by the program, the DOS way, not by Windows (which also
// matches generated short names).
std::optional<DirectorySearch> Split(std::string_view searchPath) {
  // The split is made on UTF-16, where a backslash is a separator; among code page 932 bytes it
  // may be the second half of a character.
  const std::optional<std::wstring> wide = WidePath(searchPath);
  if (!wide) return std::nullopt;
  const std::size_t slash = wide->find_last_of(L"\\/");
  if (slash == std::wstring::npos) return DirectorySearch{L".", *wide};
  std::wstring directory = wide->substr(0, slash);
  // The root needs its separator back: "C:\*.DAT" is cut to "C:", which alone would mean the
  // current directory of that drive.
  if (directory.empty() || directory.back() == L':') directory.push_back(L'\\');
  return DirectorySearch{directory, wide->substr(slash + 1)};
}

struct FindCloser {
  void operator()(HANDLE find) const { FindClose(find); }
};

bool CanBeFound(const WIN32_FIND_DATAW& entry, std::string_view name) {
  // The length is counted in code page 932 bytes, so a double-byte character takes two.
  return (entry.dwFileAttributes & kPassedOver) == 0 && !name.empty() && name.front() != '.' &&
         name.size() <= kLongestDosFileName;
}

}  // namespace

std::vector<std::string> FindDosFiles(const DosPathIn& path) {
  const std::string searchPath = JoinedDosPath(path);
  const std::optional<DirectorySearch> search = Split(searchPath);
  if (!search) return {};
  const std::optional<std::string> pattern = DosName(search->pattern);
  if (!pattern) return {};
  std::wstring everything = search->directory;
  if (everything.back() != L'\\' && everything.back() != L'/') everything.push_back(L'\\');
  everything.push_back(L'*');

  WIN32_FIND_DATAW entry{};
  HANDLE first = FindFirstFileExW(everything.c_str(), FindExInfoBasic, &entry,
                                  FindExSearchNameMatch, nullptr, 0);
  // Tested before the handle gets its owner, because INVALID_HANDLE_VALUE is not null and the
  // closer would be run on it.
  if (first == INVALID_HANDLE_VALUE) return {};
  const std::unique_ptr<void, FindCloser> find(first);
  std::vector<std::string> names;
  do {
    // A name with no code page 932 form cannot be asked for by a DOS path.
    const std::optional<std::string> name = DosName(entry.cFileName);
    if (name && CanBeFound(entry, *name) && MatchesDosPattern(*name, *pattern)) {
      names.push_back(*name);
    }
  } while (FindNextFileW(find.get(), &entry));
  // FindNextFileW returns false both at the end and on an error, and only the last error tells
  // them apart. A list cut short is dropped whole.
  if (GetLastError() != ERROR_NO_MORE_FILES) return {};
  std::sort(names.begin(), names.end());
  return names;
}

// Returns false when the directory cannot be searched or the walk breaks off; by then `take` may
// already have had some of the files. Unlike FindDosFiles, it sets no limit on the length of a
// name.
bool ListDosFiles(const DosPathIn& directory, std::string_view pattern,
                  const std::function<void(const ListedFile&)>& take) {
  std::string searchPath(directory.dos);
  if (!searchPath.empty()) searchPath += '\\';
  searchPath += "*";
  // Only the directory part of this split is used: "SAVE" becomes "SAVE\*", which gives back
  // "SAVE".
  const std::optional<DirectorySearch> search = Split(JoinedDosPath(directory.Beside(searchPath)));
  if (!search) return false;
  std::wstring everything = search->directory;
  if (everything.back() != L'\\' && everything.back() != L'/') everything.push_back(L'\\');
  everything.push_back(L'*');
  WIN32_FIND_DATAW entry{};
  HANDLE first = FindFirstFileExW(everything.c_str(), FindExInfoBasic, &entry,
                                  FindExSearchNameMatch, nullptr, 0);
  if (first == INVALID_HANDLE_VALUE) return false;
  const std::unique_ptr<void, FindCloser> find(first);
  do {
    const std::optional<std::string> name = DosName(entry.cFileName);
    if (name && (entry.dwFileAttributes & kPassedOver) == 0 && !name->empty() &&
        name->front() != '.' && MatchesDosPattern(*name, pattern)) {
      take({*name, ListedAs::kOrdinaryFile});
    }
  } while (FindNextFileW(find.get(), &entry));
  return GetLastError() == ERROR_NO_MORE_FILES;
}

// Windows opens by path whatever the directory: the search keeps the
// directory's DOS path, not a handle.
struct DosFileSearch::Directory {
  std::string dosPath;
};

DosFileSearch::DosFileSearch(const DosPathIn& path)
    : directory_(std::make_unique<Directory>()), names_(FindDosFiles(path)) {
  const std::string searchPath = JoinedDosPath(path);
  // Ends just past the last separator, so the kept text can be put straight before a name:
  // "DATA\*.DAT" gives 5 and keeps "DATA\".
  std::size_t start = 0;
  for (std::size_t i = 0; i < searchPath.size(); ++i) {
    if (text::cp932::IsLeadByte(static_cast<std::uint8_t>(searchPath[i]))) {
      ++i;  // its trail byte may be a backslash
    } else if (searchPath[i] == '\\' || searchPath[i] == '/') {
      start = i + 1;
    }
  }
  directory_->dosPath = std::string(searchPath.substr(0, start));
}

// Defaulted here, where Directory is complete, as destroying the unique_ptr requires.
DosFileSearch::~DosFileSearch() = default;
DosFileSearch::DosFileSearch(DosFileSearch&&) noexcept = default;
DosFileSearch& DosFileSearch::operator=(DosFileSearch&&) noexcept = default;

// `found` is an index into the sorted names. One past the end gives a closed file, and so does a
// name that no longer exists.
HostFile DosFileSearch::OpenFound(std::size_t found) const {
  if (found >= names_.size()) return {};
  return OpenDosFileForReading(directory_->dosPath + names_[found]);
}
