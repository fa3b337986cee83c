#include "history/private_file.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>

#include "history/sqlite_db.h"
#include "host/windows/system_error.h"
#include "host/windows/wide_path.h"

// Windows keeps no permission bits: a file made here takes its rights from the
// directory it is in, as every file the user makes does (their profile is
// theirs alone), so the database is made only where nothing is yet.

namespace history {

namespace {

std::string Reason(DWORD error) {
  return SystemErrorText(error);
}

std::wstring Wide(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path);
  if (!wide) throw HistoryError("cannot make " + path + ": the name is not one Windows can hold");
  return *wide;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

void MakePrivateFile(const std::string& path) {
  // Each directory on the way, from the top: a drive ("C:") or the root is
  // there already and is passed over.
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (!IsSeparator(path[at]) || at == 0 || path[at - 1] == ':' || IsSeparator(path[at - 1]))
      continue;
    const std::string directory = path.substr(0, at);
    if (CreateDirectoryW(Wide(directory).c_str(), nullptr) == 0) {
      const DWORD error = GetLastError();
      if (!AlreadyThere(error) && error != ERROR_ACCESS_DENIED)
        throw HistoryError("cannot make the directory " + directory + ": " + Reason(error));
    }
  }
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (AlreadyThere(error)) return;
    throw HistoryError("cannot make " + path + ": " + Reason(error));
  }
  CloseHandle(file);
}

bool SomethingAt(const std::string& path) {
  const std::optional<std::wstring> wide = WidePath(path);
  return wide && KindOf(*wide) != PathKind::Missing;
}

std::string SqliteFileName(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.empty()) return {};
  const int wideSize = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace history
