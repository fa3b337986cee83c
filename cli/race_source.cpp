#include "cli/race_source.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "app/settings.h"
#include "catalog/odds_file_entry.h"
#include "catalog/odds_file_name.h"
#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "race/race_reading.h"
#include "text/ascii_case.h"
#include "text/fixed_text.h"

namespace odds_io {

namespace {

namespace fs = std::filesystem;

constexpr char kZLetter = 'Z';
constexpr char kULetter = 'U';

std::string OddsFilePath(const RaceFiles& files, char letter) {
  std::string path = files.directory;
  if (!path.empty()) path += '\\';
  path += letter;
  path += files.race;
  return path;
}

void ReportReplaced(const ReplacedFields& replaced, const std::string& file,
                    Diagnostics& diagnostics) {
  for (const std::string_view field : replaced) {
    diagnostics.Report(Problem::kWarning, file, field,
                       "bytes that are no code page 932 character became U+FFFD");
  }
}

void ForEachRaceOfDirectory(const std::string& directory, Diagnostics& diagnostics,
                            const std::function<void(const RaceRecord&)>& take) {
  std::unique_ptr<OddsFileEntry> list = ScanOddsFiles(directory.c_str(), kOddsFilePattern);
  RaceRecord race;
  for (const OddsFileEntry* entry = list.get(); entry != nullptr; entry = entry->next.get()) {
    const RaceFiles files{directory, std::string(OddsFileBaseName(entry->name.view())),
                          entry->hasZ == 1, entry->hasU == 1};
    if (ReadRace(files, race, diagnostics)) take(race);
  }
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

void ForEachRaceOfSettings(const std::string& path, Diagnostics& diagnostics,
                           const std::function<void(const RaceRecord&)>& take) {
  // The settings name their directory as the viewer, started beside them,
  // would find it.
  std::error_code error;
  const fs::path back = fs::current_path(error);
  const fs::path beside = fs::path(path).parent_path();
  if (!beside.empty()) fs::current_path(beside, error);
  if (error) {
    diagnostics.Report(Problem::kFileError, path, "", "its directory cannot be entered");
    return;
  }
  cEnv settings;
  const bool read = settings.ReadSettings() == 1;
  const std::optional<std::string> found = ResolveDosPath(settings.dataDir.view());
  std::optional<std::string> directory;
  if (found && IsDirectory(*found)) directory = fs::absolute(*found, error).string();
  fs::current_path(back, error);
  if (!read) {
    diagnostics.Report(Problem::kFileError, path, "", "cannot be read");
    return;
  }
  if (!directory) {
    diagnostics.Report(Problem::kFileError, path, kSettingsFileName,
                       "the data directory it names, " + std::string(settings.dataDir.view()) +
                           ", does not exist");
    return;
  }
  ForEachRaceOfDirectory(*directory, diagnostics, take);
}

void ForEachRaceOfFile(const std::string& path, Diagnostics& diagnostics,
                       const std::function<void(const RaceRecord&)>& take) {
  const fs::path host(path);
  const std::string name = host.filename().string();
  const std::string directory = host.parent_path().string();
  if (!IsZFileName(name) && !IsUFileName(name)) {
    diagnostics.Report(Problem::kBadInput, path, "",
                       "not an odds file: its name begins with neither Z nor U");
    return;
  }
  // Only what the catalogue would list is opened: no hidden file, FIFO,
  // device or directory.
  RaceFiles files{directory, std::string(OddsFileBaseName(name)), false, false};
  bool listed = false;
  const std::string search = (directory.empty() ? "" : directory + "\\") + "?" + files.race;
  for (const std::string& found : FindDosFiles(search)) {
    if (OddsFileBaseName(found) != files.race) continue;
    if (found == name) listed = true;
    files.hasZ = files.hasZ || IsZFileName(found);
    files.hasU = files.hasU || IsUFileName(found);
  }
  if (!listed) {
    diagnostics.Report(Problem::kFileError, path, "",
                       "not an ordinary file the viewer would list (missing, hidden, special "
                       "or too long a name)");
    return;
  }
  RaceRecord race;
  if (ReadRace(files, race, diagnostics)) take(race);
}

// The readers give infinity for a field whose text is beyond the largest
// double (" 9e999"); it is no odds value, so each is told, by the member the
// JSON form gives it.
void ReportNotFinite(double odds, const std::string& file, const std::string& field,
                     Diagnostics& diagnostics) {
  if (std::isfinite(odds)) return;
  diagnostics.Report(Problem::kWarning, file, field,
                     "the odds read as no finite number (the field's text is beyond the largest "
                     "double); export writes them as null in JSON, an empty cell in CSV");
}

void ReportNotFinite(const std::vector<PairOdds>& pairs, std::string_view list,
                     const std::string& file, Diagnostics& diagnostics) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    ReportNotFinite(pairs[i].odds, file, std::string(list) + "[" + std::to_string(i) + "].odds",
                    diagnostics);
  }
}

void ReportNotFinite(const ZPart& z, const std::string& file, Diagnostics& diagnostics) {
  for (std::size_t i = 0; i < z.horses.size(); ++i) {
    const HorseOdds& h = z.horses[i];
    const std::string at = "horses[" + std::to_string(i) + "].";
    ReportNotFinite(h.win, file, at + "win", diagnostics);
    ReportNotFinite(h.placeMin, file, at + "place_min", diagnostics);
    ReportNotFinite(h.placeMax, file, at + "place_max", diagnostics);
  }
  ReportNotFinite(z.bracketQuinella, "bracket_quinella", file, diagnostics);
}

// A race the catalogue lists by a file of another type letter (XO1.QXT) has
// nothing to read: told, naming its files, and left out.
void ReportNoOddsFile(const RaceFiles& files, Diagnostics& diagnostics) {
  const std::string directory = files.directory.empty() ? "" : files.directory + "\\";
  std::string named;
  for (const std::string& found : FindDosFiles(directory + "?" + files.race)) {
    if (OddsFileBaseName(found) != files.race) continue;
    named += (named.empty() ? "" : ", ") + directory + found;
  }
  if (named.empty()) named = directory + "?" + files.race;
  diagnostics.Report(Problem::kWarning, named, "",
                     "left out: the race has no Z or U file, and a file of another type letter "
                     "holds no odds the viewer reads");
}

}  // namespace

bool ReadRace(const RaceFiles& files, RaceRecord& race, Diagnostics& diagnostics) {
  race = RaceRecord{};
  race.race = files.race;
  if (!files.hasZ && !files.hasU) {
    ReportNoOddsFile(files, diagnostics);
    return false;
  }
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
    if (race.z) ReportNotFinite(*race.z, path, diagnostics);
    if (!race.z) cannotOpen(path);
  }
  if (files.hasU) {
    const std::string path = OddsFilePath(files, kULetter);
    ReplacedFields replaced;
    race.u = ReadUPart(path, replaced);
    ReportReplaced(replaced, path, diagnostics);
    if (race.u) ReportNotFinite(race.u->quinella, "quinella", path, diagnostics);
    if (!race.u) cannotOpen(path);
  }
  return ok;
}

void ForEachRace(std::string_view path, Diagnostics& diagnostics,
                 const std::function<void(const RaceRecord&)>& take) {
  const std::string host(path);
  if (IsDirectory(host)) {
    ForEachRaceOfDirectory(host, diagnostics, take);
  } else if (EqualIgnoringAsciiCase(fs::path(host).filename().string(), kSettingsFileName)) {
    if (!fs::exists(fs::path(host))) {
      diagnostics.Report(Problem::kFileError, path, "", "does not exist");
      return;
    }
    ForEachRaceOfSettings(host, diagnostics, take);
  } else {
    ForEachRaceOfFile(host, diagnostics, take);
  }
}

namespace {

// The data directory a settings file names, as ForEachRace finds it; none
// when it cannot be found.
std::optional<std::string> DataDirectoryOfSettings(const std::string& path) {
  std::error_code error;
  const fs::path back = fs::current_path(error);
  const fs::path beside = fs::path(path).parent_path();
  if (!beside.empty()) fs::current_path(beside, error);
  if (error) return std::nullopt;
  cEnv settings;
  std::optional<std::string> directory;
  if (settings.ReadSettings() == 1) {
    const std::optional<std::string> found = ResolveDosPath(settings.dataDir.view());
    if (found && IsDirectory(*found)) directory = fs::absolute(*found, error).string();
  }
  fs::current_path(back, error);
  return directory;
}

}  // namespace

void ForEachSourceFile(std::string_view path, const std::function<void(const std::string&)>& take) {
  const std::string host(path);
  std::optional<std::string> directory;
  if (IsDirectory(host)) {
    directory = host;
  } else {
    take(host);
    if (EqualIgnoringAsciiCase(fs::path(host).filename().string(), kSettingsFileName)) {
      directory = DataDirectoryOfSettings(host);
    }
  }
  if (!directory) return;
  const std::string prefix = directory->empty() ? "" : *directory + "/";
  for (const std::string& name : FindDosFiles(prefix + std::string(kOddsFilePattern))) {
    take(prefix + name);
  }
}

}  // namespace odds_io
