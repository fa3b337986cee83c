/*
 * Reads, writes and replaces files on Windows through C runtime descriptors opened by wide path.
 * HostFile owns its descriptor, and a negative one means that no file is open.
 * OpenDosFileForReading resolves the DOS path and passes it to OpenOrdinaryFile, which does the
 * refusing; HostDirectory::Read goes the same way for each name. The FileReplacement methods are
 * the system's share of replacing a file: check the target, create a temporary file, then move it
 * over the target or remove it.
 */
#include "host/host_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "host/dos_path.h"
#include "host/windows/wide_path.h"

namespace {

// The C runtime counts in unsigned int.
constexpr std::size_t kLargestTransfer = INT_MAX;

}  // namespace

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  // Without this test a move onto itself would close the file and keep the dead descriptor.
  if (this != &other) {
    if (descriptor_ >= 0) _close(descriptor_);
    descriptor_ = other.Release();
  }
  return *this;
}

HostFile::~HostFile() {
  if (descriptor_ >= 0) _close(descriptor_);
}

// Returns 0 at the end of the file, on an error and on a closed file alike. One call may give less
// than `count`, so a caller that needs it all must loop.
std::size_t HostFile::Read(void* into, std::size_t count) {
  if (descriptor_ < 0) return 0;
  const int got =
      _read(descriptor_, into, static_cast<unsigned>(std::min(count, kLargestTransfer)));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool HostFile::WriteAll(std::string_view bytes) {
  if (descriptor_ < 0) return false;
  // One write may take only part of the bytes: 3,000,000,000 go as at most 2,147,483,647 and then
  // the remaining 852,516,353. A write of 0 counts as a failure, or the loop might never end.
  while (!bytes.empty()) {
    const int put = _write(descriptor_, bytes.data(),
                           static_cast<unsigned>(std::min(bytes.size(), kLargestTransfer)));
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

bool HostFile::Sync() {
  return descriptor_ >= 0 && _commit(descriptor_) == 0;
}

namespace {

// Opens an ordinary file on a disk and nothing else: a directory is refused
// by name, and a device (CON, NUL, COM1 answer in every directory) once open,
// before a single byte moves.
HostFile OpenOrdinaryFile(const std::string& path, int flags) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide || KindOf(*wide) == PathKind::Directory) return {};
  // Without _O_BINARY the runtime would turn CR LF into LF and take a Ctrl-Z byte for the end of
  // the file.
  const int descriptor =
      _wopen(wide->c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return {};
  // Owned before the checks, so a refused descriptor is closed on return. The handle below belongs
  // to the descriptor and is not closed by itself.
  HostFile file(descriptor);
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return {};
  return file;
}

}  // namespace

HostFile OpenDosFileForReading(const DosPathIn& dosPath) {
  const auto path = ResolveDosPath(dosPath);
  if (!path) return {};
  return OpenOrdinaryFile(*path, _O_RDONLY);
}

// Windows opens by path whatever the directory; the links of POSIX are not
// followed here.
HostDirectory::HostDirectory(std::string_view path) : path_(path) {}

HostDirectory::~HostDirectory() = default;

// No handle is held, so a missing directory shows only when Read returns nullopt.
bool HostDirectory::IsOpen() const {
  return true;
}

std::optional<std::size_t> HostDirectory::Read(std::string_view name, bool /*followLink*/,
                                               std::span<char> into) const {
  HostFile file = OpenDosFileForReading(DosPathIn(path_, name));
  if (!file.IsOpen()) return std::nullopt;
  std::size_t got = 0;
  // Reads until `into` is full or nothing more comes. A longer file is cut at the buffer's size,
  // and an error ends the bytes like the end of the file.
  while (got < into.size()) {
    const std::size_t read = file.Read(into.data() + got, into.size() - got);
    if (read == 0) break;
    got += read;
  }
  return got;
}

namespace {

// Gives the calling thread's last error in words, or an empty string when the system has none for
// it.
std::string LastErrorText() {
  char text[256] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 GetLastError(), 0, text, sizeof text, nullptr);
  std::string reason(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
  return reason;
}

// An empty result stands for a path that cannot be converted; CheckTarget refuses it with a
// message.
std::wstring Wide(const std::string& path) {
  return WidePath(path).value_or(std::wstring());
}

}  // namespace

// A target that does not exist passes, since the replacement may create it.
bool FileReplacement::CheckTarget() {
  const std::wstring wide = Wide(target_);
  if (wide.empty()) {
    Fail("has a name Windows cannot take");
    return false;
  }
  if (KindOf(wide) == PathKind::Directory) {
    Fail("is not an ordinary file");
    return false;
  }
  return true;
}

// The colon counts too, as in "C:NAME" the file's name starts right after the drive.
std::string_view FileReplacement::PathSeparators() {
  return "\\/:";
}

// _O_EXCL makes the open fail when the name is already there, so no existing file is overwritten.
int FileReplacement::OpenTemporary(const std::string& temp) {
  return _wopen(Wide(temp).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

// Windows files have no mode or owner of the kind a POSIX file has.
void FileReplacement::KeepAttributes(int) {}

void FileReplacement::RemoveTemporary() {
  _wunlink(Wide(temp_).c_str());
}

// Without MOVEFILE_REPLACE_EXISTING an existing target would stop the move; MOVEFILE_WRITE_THROUGH
// holds the return until the move is on the disk.
bool FileReplacement::PutInPlace(std::string& why) {
  if (!MoveFileExW(Wide(temp_).c_str(), Wide(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    why = LastErrorText();
    return false;
  }
  return true;
}
