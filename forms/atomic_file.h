#pragma once

// A race's files replaced whole or not at all: each is written to a hidden
// temporary file in its own directory and flushed to disk, and only when
// every file of the race is ready are they renamed over their names, one
// after the other. A reader sees each file old or new, never half of one.
// The catalogue passes over hidden files, so the viewer never lists a
// temporary one.
//
// Names are compared as the catalogue finds them, without regard to ASCII
// case: a file whose name differs from a race's only in case is that race's
// file.
//
// While an import runs, each of its temporary files is locked (flock; on
// Windows, held open without leave to remove it). One that nothing holds
// locked was left by an import that was killed; the next writer in that
// directory removes it.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace odds_io {

struct FileToWrite {
  std::string name;  // in the directory
  std::string bytes;
};

struct WriteFailure {
  enum class Kind {
    kExists,       // a file of that name (in any case) is there, and replacing was not asked
    kCannotWrite,  // the file could not be prepared or put in place
  };
  Kind kind = Kind::kCannotWrite;
  std::string file;      // the path the failure is about
  std::string what;      // what failed, to follow the path in a message
  bool changed = false;  // a file of the race was put in place before the failure
};

// Writes races into one directory (a host path).
class RaceFileWriter {
 public:
  // Looks through the directory once: for names that differ from their
  // upper-case form (an upper-case one is found by its own name), and for
  // temporary files that a killed import left, which it removes.
  explicit RaceFileWriter(std::string directory);

  // How many left temporary files were removed.
  std::size_t removedLeftovers() const { return removedLeftovers_; }

  // Writes one race's `files` whole or not at all. Without `replace` a file
  // that exists under any case of its name is never replaced. With it the
  // new file takes the race's own name, and the permission bits and, where
  // the process may give them, the owner and group of the file it replaces;
  // the file's names in other cases go, so the race ends with one file of
  // each kind. On a failure before the first rename nothing was changed
  // (`changed` says otherwise). `notes` gets what went wrong after the race
  // was in place.
  std::optional<WriteFailure> Write(const std::vector<FileToWrite>& files, bool replace,
                                    std::vector<std::string>& notes);

 private:
  void Forget(const std::string& name);
  void Remember(const std::string& name);

  std::string directory_;
  // Upper-case form -> names of the directory not in upper case.
  std::unordered_map<std::string, std::vector<std::string>> mixedCase_;
  std::size_t removedLeftovers_ = 0;
};

}  // namespace odds_io
