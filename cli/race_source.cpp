/*
 * Turns a path into the races it stands for and reads them one at a time. A path is first resolved
 * to a RacePath, which holds either a directory to list or the files of a single race; a settings
 * file is resolved to the directory it names. ForEachRace then walks that result, and ReadRace
 * fills a record from the Z and U files the race has. Problems go to the Diagnostics object passed
 * through the calls, while the return values only tell whether there is something to use.
 */
#include "cli/race_source.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/settings.h"
#include "catalog/odds_file_name.h"
#include "catalog/odds_file_races.h"
#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "race/race_reading.h"
#include "text/ascii_case.h"

namespace odds_io {

namespace {

namespace fs = std::filesystem;

constexpr char kZLetter = 'Z';
constexpr char kULetter = 'U';

// The path is a DOS one: directory "DATA", letter Z and base name "O0511.QXT" give
// "DATA\ZO0511.QXT". An empty directory adds no backslash, since a leading one would name the root
// instead of the current directory.
std::string OddsFilePath(const RaceFiles& files, char letter) {
  std::string path = files.directory;
  if (!path.empty()) path += '\\';
  path += letter;
  path += files.race;
  return path;
}

// These are warnings only: the part that was read is kept, and ReadRace does not fail because of
// them.
void ReportReplaced(const ReplacedFields& replaced, const std::string& file,
                    Diagnostics& diagnostics) {
  for (const std::string_view field : replaced) {
    diagnostics.Report(Problem::kWarning, file, field,
                       "bytes that are no code page 932 character became U+FFFD");
  }
}

// The overload with an error code does not throw for a path that cannot be examined; it gives
// false. Links are followed, so a link to a directory counts as one.
bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// A directory whose entries cannot be listed would give no race, as an
// empty one does; it is told apart here.
bool CanList(const std::string& path, const std::string& given, Diagnostics& diagnostics) {
  std::error_code error;
  const fs::directory_iterator entries(path, error);
  if (!error) return true;
  diagnostics.Report(Problem::kFileError, given, "",
                     "the directory cannot be read (" + error.message() + ")");
  return false;
}

// The last line of a settings file that names the data directory, as the
// viewer reads it: its number from 1 and its text up to the line end (CR LF
// is one line end) or a zero byte.
struct DataDirLine {
  int number = 0;
  std::string text;
};

// A later line replaces an earlier one, so the last match wins. A file that cannot be opened
// yields no line at all and so gives nullopt, which DataDirFits lets pass; FindSettingsDirectory
// reports the unreadable file afterwards.
std::optional<DataDirLine> LastDataDirLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::optional<DataDirLine> last;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Without a zero byte find() gives npos, the largest size, so the minimum keeps the whole
    // line.
    line.resize(std::min(line.size(), line.find('\0')));
    if (line.starts_with(kDataDirKey)) last = DataDirLine{number, line};
  }
  return last;
}

// The viewer takes a settings line in pieces, so a data directory longer
// than its piece would be cut to name another directory: refused, never
// followed to that other directory or to nothing.
bool DataDirFits(const std::string& path, Diagnostics& diagnostics) {
  const std::optional<DataDirLine> line = LastDataDirLine(path);
  // The text still includes the key, so the limit here is on key and directory together; the
  // message takes the key off both numbers.
  if (!line || line->text.size() <= kSettingsPieceBytes) return true;
  const std::size_t most = kSettingsPieceBytes - kDataDirKey.size();
  diagnostics.Report(
      Problem::kBadInput, path, "line " + std::to_string(line->number),
      "the data directory is " + std::to_string(line->text.size() - kDataDirKey.size()) +
          " bytes long; the viewer's settings hold at most " + std::to_string(most) +
          " bytes after " + std::string(kDataDirKey) + ", so the viewer would cut it");
  return false;
}

// Changes the working directory of the whole process for a while, so nothing that relies on
// relative paths may run beside it. DataDirFits comes first because `path` may itself be relative
// and would name something else after the change.
std::optional<RacePath> FindSettingsDirectory(const std::string& path, Diagnostics& diagnostics) {
  if (!DataDirFits(path, diagnostics)) return std::nullopt;
  // The settings name their directory as the viewer, started beside them,
  // would find it.
  std::error_code error;
  const fs::path back = fs::current_path(error);
  const fs::path beside = fs::path(path).parent_path();
  if (!beside.empty()) fs::current_path(beside, error);
  if (error) {
    diagnostics.Report(Problem::kFileError, path, "", "its directory cannot be entered");
    return std::nullopt;
  }
  cEnv settings;
  const bool read = settings.ReadSettings() == 1;
  const std::optional<std::string> found = ResolveDosPath(settings.dataDir.view());
  std::optional<std::string> directory;
  // Made absolute while still beside the settings file: a relative name such as "DATA" would mean
  // another directory once the old working directory is back.
  if (found && IsDirectory(*found)) directory = fs::absolute(*found, error).string();
  // Restored before the outcomes are judged, so that the returns below leave the working directory
  // as it was, and the relative `path` means the same file again.
  fs::current_path(back, error);
  if (!read) {
    diagnostics.Report(Problem::kFileError, path, "", "cannot be read");
    return std::nullopt;
  }
  if (!directory) {
    diagnostics.Report(Problem::kFileError, path, kDataDirKey,
                       "the data directory it names, " + std::string(settings.dataDir.view()) +
                           ", does not exist");
    return std::nullopt;
  }
  if (!CanList(*directory, path, diagnostics)) return std::nullopt;
  return RacePath{path, *directory, std::nullopt};
}

// Naming one file of a race selects the whole race: the search also finds the file with the other
// letter, and both flags are set from what it lists.
std::optional<RacePath> FindOddsFile(const std::string& path, Diagnostics& diagnostics) {
  const fs::path host(path);
  const std::string name = host.filename().string();
  const std::string directory = host.parent_path().string();
  if (!IsZFileName(name) && !IsUFileName(name)) {
    diagnostics.Report(Problem::kBadInput, path, "",
                       "not a data directory, a " + std::string(kSettingsFileName) +
                           " or an odds file (an odds file's name begins with Z or U)");
    return std::nullopt;
  }
  // Only what the catalogue would list is opened: no hidden file, FIFO,
  // device or directory.
  RaceFiles files{directory, std::string(OddsFileBaseName(name)), false, false};
  bool listed = false;
  // For "DATA/ZO0511.QXT" this is "DATA\?O0511.QXT", which matches the race's files whatever their
  // type letter.
  const std::string search = (directory.empty() ? "" : directory + "\\") + "?" + files.race;
  for (const std::string& found : FindDosFiles(search)) {
    if (OddsFileBaseName(found) != files.race) continue;
    // The name must be listed exactly as given. Finding only a sibling of the race is not enough,
    // or a hidden Z file would pass because its U file is ordinary.
    if (found == name) listed = true;
    files.hasZ = files.hasZ || IsZFileName(found);
    files.hasU = files.hasU || IsUFileName(found);
  }
  if (!listed) {
    diagnostics.Report(Problem::kFileError, path, "",
                       "not an ordinary file the viewer would list (hidden, special, a link to "
                       "nothing or too long a name)");
    return std::nullopt;
  }
  return RacePath{path, "", std::move(files)};
}

// The order of the tests decides the meaning of a path: a directory is taken as a data directory
// even when it bears the name of a settings file, and what is neither must be an odds file.
std::optional<RacePath> FindRacePath(const std::string& path, Diagnostics& diagnostics) {
  std::error_code error;
  // Not followed, so that a link to nothing is told as such.
  const fs::file_status status = fs::symlink_status(path, error);
  // Tested before `error`, which may be set for a missing path too and would then give the vaguer
  // message below.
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
    if (!CanList(path, path, diagnostics)) return std::nullopt;
    return RacePath{path, path, std::nullopt};
  }
  if (EqualIgnoringAsciiCase(fs::path(path).filename().string(), kSettingsFileName)) {
    return FindSettingsDirectory(path, diagnostics);
  }
  return FindOddsFile(path, diagnostics);
}

}  // namespace

// Starts from an empty record, so a caller can reuse one for many races without parts of the last
// race remaining. A Z file that fails does not stop the U file from being tried, so both are
// reported; on false the record may be half filled and is not to be used.
bool ReadRace(const RaceFiles& files, RaceRecord& race, Diagnostics& diagnostics) {
  race = RaceRecord{};
  race.race = files.race;
  bool ok = true;
  const auto cannotOpen = [&ok, &diagnostics](const std::string& path) {
    diagnostics.Report(Problem::kFileError, path, "", "cannot be opened");
    ok = false;
  };
  if (files.hasZ) {
    const std::string path = OddsFilePath(files, kZLetter);
    ReplacedFields replaced;
    race.z = ReadZPart(path, replaced);
    ReportReplaced(replaced, path, diagnostics);
    if (!race.z) cannotOpen(path);
  }
  if (files.hasU) {
    const std::string path = OddsFilePath(files, kULetter);
    ReplacedFields replaced;
    race.u = ReadUPart(path, replaced);
    ReportReplaced(replaced, path, diagnostics);
    if (!race.u) cannotOpen(path);
  }
  return ok;
}

// All or nothing: one path that fails makes the result nullopt, but the rest are still looked at,
// so that a single run reports every bad path.
std::optional<std::vector<RacePath>> FindRacePaths(const std::vector<std::string>& paths,
                                                   Diagnostics& diagnostics) {
  std::vector<RacePath> found;
  bool all = true;
  for (const std::string& path : paths) {
    std::optional<RacePath> one = FindRacePath(path, diagnostics);
    if (one) found.push_back(std::move(*one));
    // Moving the value out of `one` leaves the optional engaged, so has_value() still tells
    // whether the path was found.
    all = all && one.has_value();
  }
  if (!all) return std::nullopt;
  return found;
}

// The same record is refilled for each race, so `take` must copy what it wants to keep after it
// returns. A race that cannot be read is reported and skipped, and the walk goes on with the next.
void ForEachRace(const RacePath& path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take) {
  RaceRecord race;
  if (path.oddsFile) {
    if (ReadRace(*path.oddsFile, race, diagnostics)) take(race);
    return;
  }
  for (const OddsFileRace& found : ListOddsFileRaces(path.directory, kOddsFilePattern)) {
    const RaceFiles files{path.directory, std::string(OddsFileBaseName(found.name)), found.hasZ,
                          found.hasU};
    if (ReadRace(files, race, diagnostics)) take(race);
  }
}

void ForEachRace(std::string_view path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take) {
  if (const std::optional<RacePath> found = FindRacePath(std::string(path), diagnostics)) {
    ForEachRace(*found, diagnostics, take);
  }
}

}  // namespace odds_io
