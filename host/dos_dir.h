#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
std::vector<std::string> FindDosFiles(std::string_view searchPath);
