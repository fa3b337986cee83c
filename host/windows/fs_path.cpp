#include "host/fs_path.h"

#include <optional>

#include "host/windows/wide_path.h"

std::filesystem::path FsPath(std::string_view hostPath) {
  // Bytes that are no code page 932 text name no file Windows can hold; as
  // a narrow string they are refused by the system in its own words.
  const std::optional<std::wstring> wide = WidePath(hostPath);
  return wide ? std::filesystem::path(*wide) : std::filesystem::path(std::string(hostPath));
}

std::string FsPathText(const std::filesystem::path& path) {
  const std::optional<std::string> text = DosName(path.native());
  if (text) return *text;
  // A name with a character code page 932 lacks: UTF-8, which never throws,
  // so a message can still show it.
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}
