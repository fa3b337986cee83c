/*
 * Converts paths and names between code page 932 and UTF-16, and asks Windows what a path names.
 */
#include "host/windows/wide_path.h"

#include <windows.h>

#include "text/cp932.h"

std::optional<std::wstring> WidePath(std::string_view dosPath) {
  const std::optional<std::u16string> wide = text::cp932::ToUtf16(dosPath);
  // A null would end the path early in a Windows call, which would then act on another name.
  if (!wide || wide->find(u'\0') != std::u16string::npos) return std::nullopt;
  return std::wstring(wide->begin(), wide->end());
}

std::optional<std::string> DosName(std::wstring_view name) {
  const std::u16string wide(name.begin(), name.end());
  return text::cp932::FromUtf16(wide);
}

PathKind KindOf(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Any failure counts as Missing, even a refused access.
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Directory : PathKind::File;
}
