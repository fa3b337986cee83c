#include "serve/day_races.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

#include "catalog/odds_file_races.h"
#include "forms/race_json.h"
#include "host/dos_path.h"
#include "host/fs_path.h"

namespace serve {

namespace {

bool AllWhole(const RaceRecord& race) {
  bool whole = true;
  ForEachPart(race, [&whole](oddsfile::FileKind, const auto& part) {
    whole = whole && part.shape == OddsFileShape::Whole;
  });
  return whole;
}

std::string ReadingTime(const RaceRecord& race) {
  const std::optional<RaceHeader> header = FirstHeader(race);
  if (!header) return {};
  constexpr std::size_t kTimeBytes = sizeof "00:00";
  char text[kTimeBytes] = {};
  constexpr int kMostHour = 99;
  constexpr int kMostMinute = 99;
  if (header->hour < 0 || header->hour > kMostHour || header->minute < 0 ||
      header->minute > kMostMinute) {
    return {};
  }
  std::snprintf(text, sizeof text, "%02d:%02d", header->hour, header->minute);
  return text;
}

// A file's time of change is told apart from a later one only after this
// long: a file changed again within the file system's tick keeps its time.
constexpr std::chrono::seconds kStampTrustedAfter{1};

// The races the listing gives, in its order, with the kinds of file of each.
std::vector<odds_io::RaceFiles> ListedRaces(const odds_io::RacePath& path) {
  std::vector<odds_io::RaceFiles> races;
  if (path.oddsFile) {
    races.push_back(*path.oddsFile);
    return races;
  }
  ForEachOddsFileRace(
      DosPathIn(path.directory, ""), odds_io::kOddsFilePattern, [](const std::string&) {},
      [&](const OddsFileRace& race) {
        races.push_back({path.directory, std::string(oddsfile::BaseNameOf(race.name)), race.files});
      });
  return races;
}

// The sizes and times of change of the race's files, by the names their
// kinds give; empty when one of them changed within kStampTrustedAfter.
std::string StampOf(const odds_io::RaceFiles& files) {
  namespace fs = std::filesystem;
  std::string stamp;
  const auto now = fs::file_time_type::clock::now();
  for (const oddsfile::FileKind kind : oddsfile::kEveryFileKind) {
    if (!files.files.Has(kind)) continue;
    std::error_code error;
    const fs::path file = FsPath(files.directory) / FsPath(oddsfile::TypeLetter(kind) + files.race);
    const std::uintmax_t size = fs::file_size(file, error);
    const fs::file_time_type changed = fs::last_write_time(file, error);
    if (error || now - changed < kStampTrustedAfter) return {};
    stamp += oddsfile::TypeLetter(kind);
    stamp += std::to_string(size) + ":" + std::to_string(changed.time_since_epoch().count()) + ";";
  }
  return stamp;
}

// The race's files read through the readers, none when none could be read.
std::optional<RaceRecord> ReadOne(const odds_io::RacePath& path, const odds_io::RaceFiles& files,
                                  odds_io::Diagnostics& diagnostics) {
  std::optional<RaceRecord> read;
  const odds_io::RacePath one{path.given, "", files};
  odds_io::ForEachRace(one, diagnostics, [&read](const RaceRecord& race) { read = race; });
  return read;
}

}  // namespace

std::optional<RaceHeader> FirstHeader(const RaceRecord& race) {
  std::optional<RaceHeader> header;
  ForEachPart(race, [&header](oddsfile::FileKind, const auto& part) {
    if (!header) header = part.header;
  });
  return header;
}

std::string DayRaceTitle(const RaceRecord& race) {
  const std::optional<RaceHeader> header = FirstHeader(race);
  if (!header) return odds_io::RaceNameText(race.race);
  const std::string& name = header->name[0].empty() ? header->name[1] : header->name[0];
  return std::to_string(header->year) + "年" + std::to_string(header->month) + "月" +
         std::to_string(header->day) + "日 " + header->place + " " +
         std::to_string(header->raceNumber) + "R " + name;
}

const DayRace* DaySnapshot::Find(const std::string& race) const {
  const auto found = byName.find(race);
  return found == byName.end() ? nullptr : &races[found->second];
}

DayRaces::DayRaces(odds_io::RacePath path)
    : path_(std::move(path)), current_(std::make_shared<DaySnapshot>()) {}

std::shared_ptr<const DaySnapshot> DayRaces::Current() const {
  const std::lock_guard lock(mutex_);
  return current_;
}

DayRaces::Changes DayRaces::Refresh() {
  const std::shared_ptr<const DaySnapshot> before = Current();
  // The readers' messages are for a command's user; the page shows the last
  // good reading instead.
  std::ostringstream ignored;
  odds_io::Diagnostics diagnostics(ignored);
  auto next = std::make_shared<DaySnapshot>();
  next->version = before->version + 1;
  std::vector<std::string> changed;
  for (const odds_io::RaceFiles& files : ListedRaces(path_)) {
    const std::string& name = files.race;
    if (next->byName.contains(name)) continue;
    const DayRace* old = before->Find(name);
    const auto keepOld = [&] {
      next->byName.emplace(name, next->races.size());
      next->races.push_back(*old);
    };
    // Taken before the reading, so that a change during it is read next time.
    const std::string stamp = StampOf(files);
    if (old != nullptr && !stamp.empty() && stamp == old->stamp) {
      keepOld();
      continue;
    }
    std::optional<RaceRecord> fresh = ReadOne(path_, files, diagnostics);
    const bool good = fresh && AllWhole(*fresh);
    if (!good && old != nullptr) {
      keepOld();
      continue;
    }
    if (!fresh) continue;  // nothing of it could be read, ever
    if (old != nullptr && *old->record == *fresh) {
      keepOld();
      next->races.back().stamp = stamp;
      continue;
    }
    DayRace race;
    race.race = name;
    race.record = std::make_shared<const RaceRecord>(std::move(*fresh));
    race.previous = old != nullptr ? old->record : nullptr;
    race.title = DayRaceTitle(*race.record);
    race.reading = ReadingTime(*race.record);
    race.version = next->version;
    race.json = std::make_shared<const std::string>(odds_io::RaceJsonLine(*race.record));
    race.stamp = good ? stamp : std::string();
    changed.push_back(name);
    next->byName.emplace(name, next->races.size());
    next->races.push_back(std::move(race));
  }
  bool list = next->races.size() != before->races.size();
  for (const DayRace& race : before->races) list = list || !next->byName.contains(race.race);
  if (changed.empty() && !list) return {};
  const std::lock_guard lock(mutex_);
  current_ = std::move(next);
  return {std::move(changed), list};
}

}  // namespace serve
