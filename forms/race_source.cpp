#include "forms/race_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "catalog/odds_file_races.h"
#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "host/fs_path.h"
#include "host/host_file.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_parts.h"
#include "oddsfile/odds_file_shape.h"
#include "race/race_reading.h"
#include "settings/settings.h"
#include "text/ascii_case.h"

namespace odds_io {

namespace {

namespace fs = std::filesystem;

std::string OddsFilePath(const RaceFiles& files, char letter) {
  std::string path = files.directory;
  if (!path.empty()) path += '\\';
  path += letter;
  path += files.race;
  return path;
}

// A file as messages name it: in the host's form, in the directory the user
// knows it by.
std::string ShownFile(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : FsPathText(FsPath(directory) / FsPath(name));
}

std::string ShownPath(const std::string& directory, char letter, const std::string& race) {
  return ShownFile(directory, letter + race);
}

// The files the search lists of one race, of any type letter, in the DOS
// directory (empty for the one its DOS paths start from).
std::vector<std::string> FilesOfRace(const std::string& hostDirectory, const std::string& directory,
                                     const std::string& race) {
  const std::string prefix = directory.empty() ? "" : directory + "\\";
  std::vector<std::string> files = FindDosFiles(DosPathIn(hostDirectory, prefix + "?" + race));
  std::erase_if(files,
                [&race](const std::string& name) { return oddsfile::BaseNameOf(name) != race; });
  return files;
}

// The readers take DOS paths, in which a backslash separates components. A
// data directory is the host directory its DOS paths start from, never a
// part of them, so that any path the host takes, whatever its length or
// bytes, gives its races.

// Empty when the directory can be entered: searched for the files it holds.
std::string EnterFailure(const std::string& directory) {
  if (directory.empty()) return "";
  // Its "." is found only through a directory that can be searched.
  std::error_code error;
  if (fs::exists(FsPath(directory) / ".", error)) return "";
  if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
  return error.message();
}

void ReportReplaced(const ReplacedFields& replaced, const std::string& file,
                    Diagnostics& diagnostics) {
  for (const std::string_view field : replaced) {
    diagnostics.Report(Problem::kWarning, file, field,
                       "bytes that are no code page 932 character became U+FFFD");
  }
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(FsPath(path), error);
}

// A directory that cannot be entered or listed would give no race, as an
// empty one does; it is told apart before anything is read.
bool CanWalk(const std::string& path, const std::string& given, Diagnostics& diagnostics) {
  const std::string failure = EnterFailure(path);
  if (!failure.empty()) {
    diagnostics.Report(Problem::kFileError, given, "",
                       "the directory cannot be entered (" + failure + ")");
    return false;
  }
  std::error_code error;
  const fs::directory_iterator entries(FsPath(path.empty() ? "." : path), error);
  if (!error) return true;
  diagnostics.Report(Problem::kFileError, given, "",
                     "the directory cannot be read (" + error.message() + ")");
  return false;
}

// The viewer takes a settings line in pieces, so a data directory longer
// than its piece would be cut to name another directory: refused, never
// followed to that other directory or to nothing.
bool DataDirFits(const std::string& path, const std::optional<settings::DataDirLine>& line,
                 Diagnostics& diagnostics) {
  using settings::kDataDirKey;
  using settings::kSettingsPieceBytes;
  if (!line || line->length <= kSettingsPieceBytes) return true;
  const std::size_t most = kSettingsPieceBytes - kDataDirKey.size();
  diagnostics.Report(Problem::kBadInput, path, "line " + std::to_string(line->number),
                     "the data directory is " + std::to_string(line->length - kDataDirKey.size()) +
                         " bytes long; the viewer's settings hold at most " + std::to_string(most) +
                         " bytes after " + std::string(kDataDirKey) +
                         ", so the viewer would cut it");
  return false;
}

std::optional<RacePath> FindSettingsDirectory(const std::string& path, Diagnostics& diagnostics) {
  // The settings name their directory as the viewer, started beside them,
  // would find it.
  const std::string beside = FsPathText(FsPath(path).parent_path());
  const std::string failure = EnterFailure(beside);
  if (!failure.empty()) {
    diagnostics.Report(Problem::kFileError, path, "",
                       "its directory cannot be entered (" + failure + ")");
    return std::nullopt;
  }
  settings::cEnv found;
  if (found.ReadSettings(beside) != 1) {
    diagnostics.Report(Problem::kFileError, path, "", "cannot be read");
    return std::nullopt;
  }
  if (!DataDirFits(path, found.dataDirLine, diagnostics)) return std::nullopt;
  std::optional<std::string> directory;
  const std::optional<std::string> host = ResolveDosPath(DosPathIn(beside, found.dataDir.view()));
  std::error_code error;
  if (host && IsDirectory(*host)) directory = FsPathText(fs::absolute(FsPath(*host), error));
  if (!directory) {
    const std::string named(found.dataDir.view());
    if (found.dataDirLine) {
      diagnostics.Report(Problem::kFileError, path,
                         "line " + std::to_string(found.dataDirLine->number),
                         "the data directory it names, " + named + ", does not exist");
    } else {
      diagnostics.Report(Problem::kFileError, path, "",
                         "it names no data directory (" + std::string(settings::kDataDirKey) +
                             "), and the viewer's default, " + named + ", does not exist");
    }
    return std::nullopt;
  }
  if (!CanWalk(*directory, path, diagnostics)) return std::nullopt;
  return RacePath{path, *directory, std::nullopt};
}

std::optional<RacePath> FindOddsFile(const std::string& path, Diagnostics& diagnostics) {
  const fs::path host = FsPath(path);
  const std::string name = FsPathText(host.filename());
  const std::string directory = FsPathText(host.parent_path());
  if (!oddsfile::FileKindOfName(name)) {
    diagnostics.Report(Problem::kBadInput, path, "",
                       "not a data directory, a " + std::string(settings::kSettingsFileName) +
                           " or an odds file (an odds file's name begins with " +
                           oddsfile::TypeLettersInWords(PartKinds()) + ")");
    return std::nullopt;
  }
  // Only what the catalogue would list is opened: no hidden file, FIFO,
  // device or directory.
  RaceFiles files{directory, std::string(oddsfile::BaseNameOf(name)), {}};
  bool listed = false;
  const std::string failure = EnterFailure(directory);
  if (!failure.empty()) {
    diagnostics.Report(Problem::kFileError, path, "",
                       "its directory cannot be entered (" + failure + ")");
    return std::nullopt;
  }
  for (const std::string& found : FilesOfRace(directory, "", files.race)) {
    if (found == name) listed = true;
    files.files.AddName(found);
  }
  if (!listed) {
    const OddsFileRaces names = ListOddsFileRaces(DosPathIn(directory, ""), "?" + files.race);
    const bool unnamable =
        std::find(names.leftOut.begin(), names.leftOut.end(), name) != names.leftOut.end();
    diagnostics.Report(Problem::kFileError, path, "",
                       unnamable ? LeftOutBecause(name)
                                 : "not an ordinary file the viewer would list (a directory, "
                                   "FIFO or device, or a link to nothing)");
    return std::nullopt;
  }
  return RacePath{path, "", std::move(files)};
}

std::optional<RacePath> FindRacePath(const std::string& path, Diagnostics& diagnostics) {
  std::error_code error;
  // Not followed, so that a link to nothing is told as such.
  const fs::file_status status = fs::symlink_status(FsPath(path), error);
  if (status.type() == fs::file_type::not_found) {
    diagnostics.Report(Problem::kFileError, path, "", "does not exist");
    return std::nullopt;
  }
  if (error) {
    diagnostics.Report(Problem::kFileError, path, "",
                       "cannot be looked at (" + error.message() + ")");
    return std::nullopt;
  }
  if (IsDirectory(path)) {
    if (!CanWalk(path, path, diagnostics)) return std::nullopt;
    return RacePath{path, path, std::nullopt};
  }
  if (text::EqualIgnoringAsciiCase(FsPathText(FsPath(path).filename()),
                                   settings::kSettingsFileName)) {
    return FindSettingsDirectory(path, diagnostics);
  }
  return FindOddsFile(path, diagnostics);
}

// The readers give infinity for a field whose text is beyond the largest
// double (" 9e999"); it is no odds value, so each is told, by the member the
// JSON form gives it. The member's name is made only for such a value.
template <typename FieldName>
void ReportNotFinite(double odds, const std::string& file, const FieldName& field,
                     Diagnostics& diagnostics) {
  if (std::isfinite(odds)) return;
  diagnostics.Report(Problem::kWarning, file, field(),
                     "the odds read as no finite number (the field's text is beyond the largest "
                     "double); export writes them as null in JSON, an empty cell in CSV");
}

void ReportNotFinite(const std::vector<PairOdds>& pairs, std::string_view list,
                     const std::string& file, Diagnostics& diagnostics) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    ReportNotFinite(
        pairs[i].odds, file, [&] { return std::string(list) + "[" + std::to_string(i) + "].odds"; },
        diagnostics);
  }
}

void ReportNotFinite(const ZPart& z, const std::string& file, Diagnostics& diagnostics) {
  for (std::size_t i = 0; i < z.horses.size(); ++i) {
    const HorseOdds& h = z.horses[i];
    const auto at = [i](std::string_view member) {
      return "horses[" + std::to_string(i) + "]." + std::string(member);
    };
    ReportNotFinite(
        h.win, file, [&] { return at("win"); }, diagnostics);
    ReportNotFinite(
        h.placeMin, file, [&] { return at("place_min"); }, diagnostics);
    ReportNotFinite(
        h.placeMax, file, [&] { return at("place_max"); }, diagnostics);
  }
  ReportNotFinite(z.bracketQuinella, "bracket_quinella", file, diagnostics);
}

void ReportNotFinite(const UPart& u, const std::string& file, Diagnostics& diagnostics) {
  ReportNotFinite(u.quinella, "quinella", file, diagnostics);
}

// The new pools' odds fields are too narrow for a value beyond a double's.
template <typename Part>
void ReportNotFinite(const Part&, const std::string&, Diagnostics&) {}

// A race the catalogue lists by a file of another type letter (XO1.QXT) has
// nothing to read: told, naming its files, and left out.
void ReportNoOddsFile(const std::string& hostDirectory, const RaceFiles& files,
                      const std::string& shownDirectory, Diagnostics& diagnostics) {
  std::string named;
  for (const std::string& found : FilesOfRace(hostDirectory, files.directory, files.race)) {
    named += (named.empty() ? "" : ", ") + ShownFile(shownDirectory, found);
  }
  if (named.empty()) named = ShownPath(shownDirectory, '?', files.race);
  diagnostics.Report(Problem::kWarning, named, "",
                     "left out: the race has no " + oddsfile::TypeLettersInWords(PartKinds()) +
                         " file, and a file of another type letter holds no odds the viewer "
                         "reads");
}

// How each file of a race was listed, by kind: none, for a race not read
// from a listing.
using ListedFiles = std::array<ListedAs, oddsfile::kEveryFileKind.size()>;
constexpr ListedFiles kNoneListed{};

// Where a race's files are read from: the DOS paths from a host directory,
// and the directory itself held open when its races came from a listing.
struct RaceDirectory {
  const std::string& host;
  const HostDirectory* listed = nullptr;
};

// The bytes of one file of the race, as much of it as its reads can take,
// into `room` (kept from file to file): by the name its listing gave, or
// else by its DOS path, whose lookup finds a name of another case. None when
// it cannot be opened.
std::optional<std::string_view> ReadOddsFile(const RaceDirectory& directory, const RaceFiles& files,
                                             oddsfile::FileKind kind, ListedAs listed,
                                             std::string& room) {
  const char letter = oddsfile::TypeLetter(kind);
  const std::size_t most = oddsfile::MostOddsFileBytesRead(kind);
  if (directory.listed != nullptr && directory.listed->IsOpen() && listed != ListedAs::kNotListed &&
      files.directory.empty()) {
    if (room.size() < most) room.resize(most);
    std::string name;
    name.reserve(1 + files.race.size());
    name += letter;
    name += files.race;
    const std::optional<std::size_t> read = directory.listed->Read(
        name, listed == ListedAs::kThroughStat, std::span<char>(room.data(), most));
    if (!read) return std::nullopt;
    return std::string_view(room.data(), *read);
  }
  std::optional<std::string> read =
      oddsfile::ReadOddsFileBytes(DosPathIn(directory.host, OddsFilePath(files, letter)), most);
  if (!read) return std::nullopt;
  room = std::move(*read);
  return std::string_view(room);
}

// ReadRace of the files in `directory` (by the names `listed` tells of, the
// others by their DOS paths), naming the files in messages as in
// `shownDirectory`; `room` is where each file is read, kept from race to race.
bool ReadRaceShown(const RaceDirectory& directory, const RaceFiles& files,
                   const std::string& shownDirectory, const ListedFiles& listed, RaceRecord& race,
                   std::string& room, Diagnostics& diagnostics) {
  race = RaceRecord{};
  race.race = files.race;
  if (files.files.And(PartKinds()).Empty()) {
    ReportNoOddsFile(directory.host, files, shownDirectory, diagnostics);
    return false;
  }
  bool ok = true;
  const auto cannotOpen = [&ok, &diagnostics](const std::string& path) {
    diagnostics.Report(Problem::kFileError, path, "", "cannot be opened");
    ok = false;
  };
  ForEachPartSlot(race, [&](oddsfile::FileKind kind, auto& part) {
    if (!files.files.Has(kind)) return;
    const std::string shown = ShownPath(shownDirectory, oddsfile::TypeLetter(kind), files.race);
    const std::optional<std::string_view> bytes =
        ReadOddsFile(directory, files, kind, listed[static_cast<std::size_t>(kind)], room);
    if (!bytes) {
      cannotOpen(shown);
      return;
    }
    ReplacedFields replaced;
    part.emplace();
    PartOf(oddsfile::OddsFilePartsOf(*bytes, kind), replaced, *part);
    ReportReplaced(replaced, shown, diagnostics);
    ReportNotFinite(*part, shown, diagnostics);
  });
  return ok;
}

}  // namespace

bool ReadRace(const RaceFiles& files, RaceRecord& race, Diagnostics& diagnostics) {
  std::string room;
  const std::string fromHere;
  return ReadRaceShown({fromHere}, files, files.directory, kNoneListed, race, room, diagnostics);
}

std::optional<std::vector<RacePath>> FindRacePaths(const std::vector<std::string>& paths,
                                                   Diagnostics& diagnostics) {
  std::vector<RacePath> found;
  bool all = true;
  for (const std::string& path : paths) {
    std::optional<RacePath> one = FindRacePath(path, diagnostics);
    if (one) found.push_back(std::move(*one));
    all = all && one.has_value();
  }
  if (!all) return std::nullopt;
  return found;
}

void ForEachRace(const RacePath& path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take) {
  const std::string& directory = path.oddsFile ? path.oddsFile->directory : path.directory;
  const std::string failure = EnterFailure(directory);
  if (!failure.empty()) {
    diagnostics.Report(Problem::kFileError, directory, "",
                       "the directory cannot be entered (" + failure + ")");
    return;
  }
  RaceRecord race;
  std::string room;
  if (path.oddsFile) {
    RaceFiles files = *path.oddsFile;
    files.directory.clear();
    if (ReadRaceShown({directory}, files, directory, kNoneListed, race, room, diagnostics)) {
      take(race);
    }
    return;
  }
  const HostDirectory listed(directory);
  RaceFiles files;
  ForEachOddsFileRace(
      DosPathIn(directory, ""), kOddsFilePattern,
      [&](const std::string& name) {
        diagnostics.Report(Problem::kFileError, FsPathText(FsPath(directory) / FsPath(name)), "",
                           LeftOutBecause(name));
      },
      [&](const OddsFileRace& found) {
        files.race = oddsfile::BaseNameOf(found.name);
        files.files = found.files;
        if (ReadRaceShown({directory, &listed}, files, directory, found.listed, race, room,
                          diagnostics)) {
          take(race);
        }
      });
}

void ForEachRace(std::string_view path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take) {
  if (const std::optional<RacePath> found = FindRacePath(std::string(path), diagnostics)) {
    ForEachRace(*found, diagnostics, take);
  }
}

void ForEachSourceFile(const RacePath& path, const std::function<void(const std::string&)>& take) {
  if (path.oddsFile || !path.directory.empty()) {
    // The path itself, unless it is the data directory.
    std::error_code error;
    if (!fs::is_directory(FsPath(path.given), error)) take(path.given);
  }
  if (path.oddsFile) return;
  // Absolute, whatever the directory was given as.
  std::error_code error;
  const fs::path directory = fs::absolute(FsPath(path.directory), error);
  if (error || !EnterFailure(path.directory).empty()) return;
  for (const std::string& name : FindDosFiles(DosPathIn(path.directory, kOddsFilePattern))) {
    take(FsPathText(directory / FsPath(name)));
  }
}

}  // namespace odds_io
