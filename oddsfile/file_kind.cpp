/*
 * Converts between file kinds and type letters, with both directions using one table so that they
 * agree.
 */
#include "oddsfile/file_kind.h"

namespace oddsfile {

namespace {

// Indexed by the enum's value, so the letters must stay in FileKind's order.
constexpr std::array<char, kEveryFileKind.size()> kTypeLetters = {'Z', 'U', 'W', 'E',
                                                                  'T', 'S', 'B', 'M'};
constexpr char kLowerCaseOffset = 'a' - 'A';

}  // namespace

char TypeLetter(FileKind kind) {
  return kTypeLetters[static_cast<std::size_t>(kind)];
}

std::optional<FileKind> FileKindOfLetter(char letter) {
  for (const FileKind kind : kEveryFileKind) {
    const char upper = TypeLetter(kind);
    // For U, 85 + 32 = 117 matches a lower-case u.
    if (letter == upper || letter == upper + kLowerCaseOffset) return kind;
  }
  return std::nullopt;
}

std::optional<FileKind> FileKindOfName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  return FileKindOfLetter(name.front());
}

}  // namespace oddsfile
