#include "host/dos_path.h"

#include <cstdint>

#include "host/windows/wide_path.h"
#include "text/cp932.h"

// Windows finds names whatever their case and takes backslashes as they
// are: a DOS path is a host path already, once it is known to exist.

namespace {

constexpr std::string_view kSeparators = "\\/";

// Where the last component starts, skipping the trail bytes of double-byte
// characters: many of them are a backslash (ソ is 0x83 0x5C).
std::size_t LastComponentStart(std::string_view dosPath) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < dosPath.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(dosPath[i]);
    if (text::cp932::IsLeadByte(byte)) {
      ++i;
    } else if (kSeparators.find(dosPath[i]) != std::string_view::npos) {
      start = i + 1;
    }
  }
  return start;
}

}  // namespace

std::string JoinedDosPath(const DosPathIn& path) {
  const std::string_view dos = path.dos;
  const bool absolute = (!dos.empty() && kSeparators.find(dos.front()) != std::string_view::npos) ||
                        dos.find(':') != std::string_view::npos;
  if (path.hostDirectory.empty() || absolute) return std::string(dos);
  // A doubled separator names the same directory.
  std::string joined(path.hostDirectory);
  joined += '\\';
  joined += dos;
  return joined;
}

std::optional<std::string> ResolveDosPath(const DosPathIn& path) {
  const std::string dosPath = JoinedDosPath(path);
  const std::optional<std::wstring> wide = WidePath(dosPath);
  if (!wide || wide->empty() || KindOf(*wide) == PathKind::Missing) return std::nullopt;
  return std::string(dosPath);
}

std::optional<std::string> ResolveDosPathForCreate(std::string_view dosPath) {
  const std::size_t start = LastComponentStart(dosPath);
  if (start == dosPath.size()) return std::nullopt;
  if (start > 0) {
    const std::string_view directory = dosPath.substr(0, start);
    const std::optional<std::wstring> wide = WidePath(directory);
    if (!wide || KindOf(*wide) != PathKind::Directory) return std::nullopt;
  }
  if (!WidePath(dosPath)) return std::nullopt;
  return std::string(dosPath);
}
