#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_path.h"
#include "host/host_file.h"

// The directory search of a DOS program, on the host's file system.

// The longest name the search gives: the catalogue keeps names in 32-byte
// buffers, and a cut name would name another file.
inline constexpr std::size_t kLongestDosFileName = 31;

// True when `name` matches the wildcard `pattern` as DOS matches names: name
// and extension (the parts before and after the last dot) are matched each on
// its own, "?" takes any one byte, "*" any run of bytes, and a part that has
// run out still matches any "?" and "*" left in its pattern part, as the blanks
// of a DOS name would. Letters match without regard to ASCII case.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// The names of the ordinary files that match a search path, a DOS path whose
// last component is the pattern ("DATA\?O*.QXT"; a pattern alone searches the
// current directory). A symbolic link to an ordinary file counts. Directories,
// other special files, hidden files (their names begin with "."), names that
// hold a backslash (no DOS path can address them) and names longer than
// kLongestDosFileName are passed over. The names come in ascending byte order,
// so the result is the same on every machine. A directory that does not exist
// or cannot be read gives no match. No file is opened.
std::vector<std::string> FindDosFiles(const DosPathIn& searchPath);

// How a listing found a file: by its directory entry, which said "ordinary
// file", or through stat (a link to an ordinary file, or an entry of a file
// system that does not say).
enum class ListedAs : std::uint8_t { kNotListed, kOrdinaryFile, kThroughStat };

struct ListedFile {
  std::string_view name;
  ListedAs as = ListedAs::kNotListed;
};

// Lists the directory at a DOS path once, calling `take` with every visible
// ordinary file (or link to one) whose name matches `pattern`, in the
// directory's own order: the names FindDosFiles gives and also those it
// passes over for their length or a backslash, for the caller to tell. No
// file is opened. False when the directory does not exist or could not be
// read to its end (whatever was taken before that is no listing).
bool ListDosFiles(const DosPathIn& directory, std::string_view pattern,
                  const std::function<void(const ListedFile&)>& take);

// The same search, keeping its directory open so that each file found opens
// without its path being looked up again: the catalogue scan opens thousands.
class DosFileSearch {
 public:
  explicit DosFileSearch(const DosPathIn& searchPath);
  ~DosFileSearch();
  DosFileSearch(DosFileSearch&&) noexcept;
  DosFileSearch& operator=(DosFileSearch&&) noexcept;
  DosFileSearch(const DosFileSearch&) = delete;
  DosFileSearch& operator=(const DosFileSearch&) = delete;

  // The names found, as FindDosFiles gives them.
  const std::vector<std::string>& Names() const { return names_; }
  std::vector<std::string> TakeNames() { return std::move(names_); }

  // Opens the `found`-th name read-only, never blocking: the search saw it
  // to be an ordinary file, so nothing else is opened unless the directory
  // changes meanwhile, and never a FIFO through a link. Not open when it
  // cannot be, or when there is no such name.
  HostFile OpenFound(std::size_t found) const;

 private:
  struct Directory;
  std::unique_ptr<Directory> directory_;
  std::vector<std::string> names_;
  std::vector<std::string> throughStat_;  // names whose entry did not say "ordinary file"
};
