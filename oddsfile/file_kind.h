#pragma once

// The kinds of odds file, the letter each is named by, and the name pattern
// that every odds file of a data directory matches.

#include <array>
#include <optional>
#include <string_view>

namespace oddsfile {

// Z: win, place and bracket quinella; U: quinella; W: wide; E: exacta;
// T: trio; S: trifecta; B: bracket exacta; M: every pool's sales.
enum class FileKind { Z, U, W, E, T, S, B, M };

inline constexpr std::array<FileKind, 8> kEveryFileKind = {FileKind::Z, FileKind::U, FileKind::W,
                                                           FileKind::E, FileKind::T, FileKind::S,
                                                           FileKind::B, FileKind::M};

// The kinds the viewer, the catalogue's races and the tools read today: a
// loop over these is unchanged by a kind they do not read yet.
inline constexpr std::array<FileKind, 2> kViewerFileKinds = {FileKind::Z, FileKind::U};

// The letter a kind is named by ("Z" of "ZO0511.QXT") and stored under.
char TypeLetter(FileKind kind);

// The kind a type letter names, in either case; none for another letter.
std::optional<FileKind> FileKindOfLetter(char letter);

// The kind of a file by its name's type letter; none for another letter.
std::optional<FileKind> FileKindOfName(std::string_view name);

// Every odds file's name: a type letter, then the race's base name, which all
// the files of one race share ("ZO0511.QXT" and "UO0511.QXT").
inline constexpr std::string_view kOddsFilePattern = "?O*.QXT";

// The name from its second character on.
inline std::string_view BaseNameOf(std::string_view name) {
  return name.empty() ? name : name.substr(1);
}

}  // namespace oddsfile
