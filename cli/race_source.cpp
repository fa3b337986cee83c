#include "cli/race_source.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/settings.h"
#include "catalog/odds_file_entry.h"
#include "catalog/odds_file_name.h"
#include "cli/cp932_text.h"
#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "odds/odds.h"
#include "odds/odds_file_limits.h"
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

std::string Text(std::string_view bytes, const std::string& file, std::string_view field,
                 Diagnostics& diagnostics) {
  bool replaced = false;
  std::string text = DecodeCp932(bytes, replaced);
  if (replaced) {
    diagnostics.Report(Problem::kWarning, file, field,
                       "bytes that are no code page 932 character became U+FFFD");
  }
  return text;
}

RaceHeader HeaderOf(const OddsFileHeaderFields& fields, const std::string& file,
                    Diagnostics& diagnostics) {
  RaceHeader header;
  header.year = fields.year;
  header.month = fields.month;
  header.day = fields.day;
  header.place = Text(fields.place.view(), file, "header.place", diagnostics);
  header.meeting = fields.meeting;
  header.dayOfMeeting = fields.meetingDay;
  header.raceNumber = fields.race;
  header.hour = fields.hour;
  header.minute = fields.minute;
  header.name[0] = Text(fields.namePart1.view(), file, "header.name[0]", diagnostics);
  header.name[1] = Text(fields.namePart2.view(), file, "header.name[1]", diagnostics);
  header.name[2] = Text(fields.nameRest.view(), file, "header.name[2]", diagnostics);
  header.horseCount = LimitHorseCount(fields.horseCount);
  return header;
}

// Records the readers leave empty (number 0 or below) are no odds: the
// viewer passes over them too.
ZPart ZPartOf(const cOdds& odds, const std::string& file, Diagnostics& diagnostics) {
  ZPart z;
  z.header = HeaderOf(odds.zHeader, file, diagnostics);
  for (int i = 0; i < z.header.horseCount; ++i) {
    const cOddsType1& h = *odds.horses[static_cast<std::size_t>(i)];
    if (h.number > 0) z.horses.push_back({h.number, h.win, h.placeMin, h.placeMax});
  }
  for (const auto& pair : odds.brackets) {
    if (pair->first > 0) z.bracketQuinella.push_back({pair->first, pair->second, pair->odds});
  }
  return z;
}

UPart UPartOf(const cOdds& odds, const std::string& file, Diagnostics& diagnostics) {
  UPart u;
  u.header = HeaderOf(odds.uHeader, file, diagnostics);
  for (const auto& pair : odds.quinellas) {
    if (pair->first > 0) u.quinella.push_back({pair->first, pair->second, pair->odds});
  }
  return u;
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

}  // namespace

bool ReadRace(const RaceFiles& files, RaceRecord& race, Diagnostics& diagnostics) {
  race = RaceRecord{};
  race.race = files.race;
  const auto odds = std::make_unique<cOdds>();
  bool ok = true;
  if (files.hasZ) {
    const std::string path = OddsFilePath(files, kZLetter);
    if (odds->ReadZFile(path) == 1) {
      race.z = ZPartOf(*odds, path, diagnostics);
    } else {
      diagnostics.Report(Problem::kFileError, path, "", "cannot be opened");
      ok = false;
    }
  }
  if (files.hasU) {
    const std::string path = OddsFilePath(files, kULetter);
    if (odds->ReadUFile(path) == 1) {
      race.u = UPartOf(*odds, path, diagnostics);
    } else {
      diagnostics.Report(Problem::kFileError, path, "", "cannot be opened");
      ok = false;
    }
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

}  // namespace odds_io
