#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/dos_path.h"

// An open file of the host, closed when the object goes. Reads and writes go
// straight to the descriptor; callers buffer where they need to.
class HostFile {
 public:
  HostFile() = default;
  explicit HostFile(int descriptor) : descriptor_(descriptor) {}
  HostFile(HostFile&& other) noexcept : descriptor_(other.Release()) {}
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  ~HostFile();

  bool IsOpen() const { return descriptor_ >= 0; }

  // Reads up to `count` bytes; gives how many were read, 0 at the end of the
  // file or on an error.
  std::size_t Read(void* into, std::size_t count);

  // Writes all of `bytes`; false when the file took fewer.
  bool WriteAll(std::string_view bytes);

  // Puts what was written on the disk; false when the host could not.
  bool Sync();

 private:
  int Release() {
    const int d = descriptor_;
    descriptor_ = -1;
    return d;
  }
  int descriptor_ = -1;
};

// Opens an existing ordinary file read-only by its DOS path. Directories,
// FIFOs and devices are refused without ever blocking on them.
HostFile OpenDosFileForReading(const DosPathIn& dosPath);

// A host directory held open, so that the files a listing of it found open
// by the names it gave: no component of the path is looked up again, not
// even without regard to case.
class HostDirectory {
 public:
  // `path` names the directory as the host does; empty for the current one.
  explicit HostDirectory(std::string_view path);
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;
  ~HostDirectory();

  // False when the directory could not be held open: its files are then
  // to be opened by their paths.
  bool IsOpen() const;

  // Reads the file `name` of the directory into `into`, as much of it as
  // fits, and gives how many bytes that was. A link is followed only when
  // `followLink` (the listing found a link to an ordinary file there); what
  // is not an ordinary file once open is refused. None when it cannot be
  // opened; an error while reading ends the bytes, as the file's end would.
  std::optional<std::size_t> Read(std::string_view name, bool followLink,
                                  std::span<char> into) const;

 private:
  std::string path_;
  [[maybe_unused]] int descriptor_ = -1;  // where the platform has one
};

// A file replaced whole: the bytes go to a new temporary file beside it, and
// Commit puts that on the disk and renames it over the name. A reader sees the
// old file or the new one, never part of either; a link at the name is
// replaced and its target left untouched; a replaced file keeps its mode, and
// its owner where the process may give it. Nothing changes before Commit, and
// a replacement dropped without one removes its temporary file.
class FileReplacement {
 public:
  // `hostPath` names the file as the host does. The name must be free, an
  // ordinary file or a link; a directory, FIFO or device is left alone.
  explicit FileReplacement(std::string hostPath);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  bool IsOpen() const { return file_.IsOpen(); }
  // False, then and ever after, once a write failed.
  bool Write(std::string_view bytes);
  // False when the file could not be put in place; its old contents stay.
  bool Commit();
  // Why the last step failed, in words that follow the file's name
  // ("cannot be written: No space left on device").
  const std::string& error() const { return error_; }

 private:
  void Fail(std::string why);
  // The platform's steps. Whether the target may be replaced (else Fail);
  // the separators of its paths; a new file at `temp`, opened exclusively
  // (a descriptor, or -1 with errno); the old file's mode and owner given to
  // the new one where the platform has them; the temporary file removed;
  // and put in the target's place (false with `why`).
  bool CheckTarget();
  static std::string_view PathSeparators();
  static int OpenTemporary(const std::string& temp);
  void KeepAttributes(int descriptor);
  void RemoveTemporary();
  bool PutInPlace(std::string& why);

  std::string target_;
  std::string temp_;  // empty once renamed or removed
  HostFile file_;
  std::string error_;
};

// Replaces the file at a DOS path with `bytes`, whole, as FileReplacement
// does; false when it could not, with the old file as it was and no
// temporary file left.
bool ReplaceDosFile(std::string_view dosPath, std::string_view bytes);
