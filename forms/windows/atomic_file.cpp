#include "forms/atomic_file.h"

#include <windows.h>

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "forms/temporary_files.h"
#include "host/windows/system_error.h"
#include "host/windows/wide_path.h"

// Windows' file names are found without regard to case by the system itself,
// so a race's file has one name at most and the writer asks the system which;
// the lock of a temporary file is its sharing: opened without FILE_SHARE_DELETE,
// no other process can remove it while its writer runs.

namespace odds_io {

namespace {

using temporary_files::Join;
using temporary_files::UniqueSuffix;
constexpr std::string_view kTempPrefix = temporary_files::kPrefix;
constexpr int kTempTries = temporary_files::kTries;
// The one attribute that stands for a POSIX file's permission bits: a file
// that was read-only is read-only again once replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY;

std::string Reason(DWORD error) {
  return SystemErrorText(error);
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct FindCloser {
  void operator()(HANDLE handle) const { FindClose(handle); }
};

// What the directory holds under a name, in whatever case: its own name for
// it and its attributes.
struct Existing {
  std::string name;
  DWORD attributes = 0;
};

std::optional<Existing> FindExisting(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::unique_ptr<void, FindCloser> closer(search);
  const std::optional<std::string> name = DosName(found.cFileName);
  if (!name) return std::nullopt;
  return Existing{*name, found.dwFileAttributes};
}

// A temporary file, held open without leave to remove it while it lives,
// and removed unless it was put in place.
class TempFile {
 public:
  explicit TempFile(const std::string& directory) {
    for (int attempt = 0; attempt < kTempTries && !handle_; ++attempt) {
      std::string path = Join(directory, std::string(kTempPrefix) + UniqueSuffix());
      const std::optional<std::wstring> wide = WidePath(path);
      if (!wide) {
        error_ = ERROR_INVALID_NAME;
        return;
      }
      const HANDLE made = CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (made == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        if (!AlreadyThere(error_)) return;
        continue;
      }
      handle_.reset(made);
      path_ = std::move(path);
      widePath_ = *wide;
    }
  }
  ~TempFile() {
    handle_.reset();
    if (!widePath_.empty()) DeleteFileW(widePath_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool IsOpen() const { return static_cast<bool>(handle_); }
  DWORD error() const { return error_; }
  const std::wstring& widePath() const { return widePath_; }

  bool WriteAndFlush(std::string_view bytes) {
    while (!bytes.empty()) {
      constexpr std::size_t kLargestWrite = 1U << 30U;
      const DWORD asked = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
      DWORD put = 0;
      if (!WriteFile(handle_.get(), bytes.data(), asked, &put, nullptr) || put == 0) {
        error_ = GetLastError();
        return false;
      }
      bytes.remove_prefix(put);
    }
    if (!FlushFileBuffers(handle_.get())) {
      error_ = GetLastError();
      return false;
    }
    return true;
  }

  // The file closed, so that it can be renamed; no other writer's cleanup
  // runs between this and the rename but one that starts in that moment.
  void Close() { handle_.reset(); }
  // Done: the file is in place and no longer this object's to remove.
  void Kept() { widePath_.clear(); }

 private:
  Handle handle_;
  std::string path_;
  std::wstring widePath_;
  DWORD error_ = ERROR_SUCCESS;
};

struct Prepared {
  std::string target;  // the race's own name for the file, in the directory
  std::wstring wideTarget;
  // The name the directory holds for it in another case, which the new file
  // replaces first and then renames to its own.
  std::string via;
  std::wstring wideVia;
  std::optional<DWORD> replacedAttributes;
  std::unique_ptr<TempFile> temp;
};

}  // namespace

RaceFileWriter::RaceFileWriter(std::string directory) : directory_(std::move(directory)) {
  const std::optional<std::wstring> pattern = WidePath(Join(directory_, "*"));
  if (!pattern) return;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::unique_ptr<void, FindCloser> closer(search);
  do {
    const std::optional<std::string> name = DosName(found.cFileName);
    if (!name || !name->starts_with(kTempPrefix)) continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    // One whose writer runs is open without leave to remove it: refused.
    const std::optional<std::wstring> path = WidePath(Join(directory_, *name));
    if (path && DeleteFileW(path->c_str())) ++removedLeftovers_;
  } while (FindNextFileW(search, &found));
}

std::optional<WriteFailure> RaceFileWriter::Write(const std::vector<FileToWrite>& files,
                                                  bool replace, std::vector<std::string>& notes) {
  using Kind = WriteFailure::Kind;
  std::vector<Prepared> race;
  for (const FileToWrite& file : files) {
    Prepared prepared;
    prepared.target = Join(directory_, file.name);
    const std::optional<std::wstring> wideTarget = WidePath(prepared.target);
    if (!wideTarget) {
      return WriteFailure{Kind::kCannotWrite, prepared.target, "has a name Windows cannot take"};
    }
    if (const std::optional<Existing> existing = FindExisting(*wideTarget)) {
      if (!replace) {
        const std::string what = existing->name == file.name
                                     ? "exists"
                                     : "exists as " + Join(directory_, existing->name) +
                                           " (a name differing only in case)";
        return WriteFailure{Kind::kExists, prepared.target, what + "; --force replaces it"};
      }
      if ((existing->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return WriteFailure{Kind::kCannotWrite, Join(directory_, existing->name),
                            "is a directory, not a file"};
      }
      if (existing->name != file.name) {
        prepared.via = Join(directory_, existing->name);
        const std::optional<std::wstring> wideVia = WidePath(prepared.via);
        if (!wideVia) {
          return WriteFailure{Kind::kCannotWrite, prepared.via, "has a name Windows cannot take"};
        }
        prepared.wideVia = *wideVia;
      }
      prepared.replacedAttributes = existing->attributes;
    }
    prepared.wideTarget = *wideTarget;
    prepared.temp = std::make_unique<TempFile>(directory_);
    if (!prepared.temp->IsOpen()) {
      return WriteFailure{Kind::kCannotWrite, prepared.target,
                          "cannot be written: a temporary file beside it cannot be made: " +
                              Reason(prepared.temp->error())};
    }
    if (!prepared.temp->WriteAndFlush(file.bytes)) {
      return WriteFailure{Kind::kCannotWrite, prepared.target,
                          "cannot be written: " + Reason(prepared.temp->error())};
    }
    race.push_back(std::move(prepared));
  }

  for (std::size_t i = 0; i < race.size(); ++i) {
    Prepared& file = race[i];
    const std::wstring& first = file.via.empty() ? file.wideTarget : file.wideVia;
    const std::wstring& target = file.wideTarget;
    const bool readOnly =
        file.replacedAttributes && (*file.replacedAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    // A read-only file is not replaced by a rename: it is made writable
    // just before, and the new file read-only after.
    if (readOnly) SetFileAttributesW(first.c_str(), *file.replacedAttributes & ~kKeptAttributes);
    file.temp->Close();
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    bool placed = MoveFileExW(file.temp->widePath().c_str(), first.c_str(), flags) != 0;
    DWORD error = placed ? ERROR_SUCCESS : GetLastError();
    if (placed) file.temp->Kept();
    if (!placed && readOnly) SetFileAttributesW(first.c_str(), *file.replacedAttributes);
    if (placed && !file.via.empty()) {
      placed = MoveFileExW(first.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
      if (!placed) error = GetLastError();
    }
    if (!placed) {
      const bool exists = AlreadyThere(error);
      std::string what =
          exists ? "exists; --force replaces it" : "cannot be put in place: " + Reason(error);
      for (std::size_t done = 0; done < i; ++done) {
        what += "; " + race[done].target + " is already written";
      }
      return WriteFailure{exists ? Kind::kExists : Kind::kCannotWrite, file.target, what, i > 0};
    }
    const DWORD now = GetFileAttributesW(target.c_str());
    if (readOnly && (now == INVALID_FILE_ATTRIBUTES ||
                     !SetFileAttributesW(target.c_str(), now | kKeptAttributes))) {
      notes.push_back(file.target +
                      " is written but could not be made read-only again as it was (" +
                      Reason(GetLastError()) + ")");
    }
  }
  return std::nullopt;
}

}  // namespace odds_io
