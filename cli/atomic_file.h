#pragma once

// Files replaced whole or not at all: each is written to a hidden temporary
// file in its own directory, flushed to disk and renamed over its name, so a
// reader at that moment sees the old file or the new one, never half of
// either. The catalogue passes over hidden files, so the viewer never lists
// a temporary one.

#include <string>
#include <vector>

namespace odds_io {

struct FileToWrite {
  std::string name;  // in the directory
  std::string bytes;
};

// Writes all of `files` into `directory` (a host path). Without `replace` an
// existing file is never replaced. False, with `error` naming the file and
// what failed, when one could not be written; no temporary file is left.
bool WriteFilesAtomically(const std::string& directory, const std::vector<FileToWrite>& files,
                          bool replace, std::string& failedFile, std::string& error);

}  // namespace odds_io
