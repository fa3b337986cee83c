#include "serve/day_races.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "catalog/odds_file_races.h"
#include "forms/race_json.h"
#include "host/dos_path.h"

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

// The names of the races the listing gives, in its order.
std::vector<std::string> ListedRaces(const odds_io::RacePath& path) {
  std::vector<std::string> names;
  if (path.oddsFile) {
    names.push_back(path.oddsFile->race);
    return names;
  }
  ForEachOddsFileRace(
      DosPathIn(path.directory, ""), odds_io::kOddsFilePattern, [](const std::string&) {},
      [&names](const OddsFileRace& race) {
        names.push_back(std::string(oddsfile::BaseNameOf(race.name)));
      });
  return names;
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
  std::unordered_map<std::string, RaceRecord> read;
  odds_io::ForEachRace(path_, diagnostics,
                       [&read](const RaceRecord& race) { read.emplace(race.race, race); });

  auto next = std::make_shared<DaySnapshot>();
  next->version = before->version + 1;
  std::vector<std::string> changed;
  for (const std::string& name : ListedRaces(path_)) {
    if (next->byName.contains(name)) continue;
    const DayRace* old = before->Find(name);
    const auto fresh = read.find(name);
    const bool good = fresh != read.end() && AllWhole(fresh->second);
    if (!good && old != nullptr) {
      next->byName.emplace(name, next->races.size());
      next->races.push_back(*old);
      continue;
    }
    if (fresh == read.end()) continue;  // nothing of it could be read, ever
    if (old != nullptr && *old->record == fresh->second) {
      next->byName.emplace(name, next->races.size());
      next->races.push_back(*old);
      continue;
    }
    DayRace race;
    race.race = name;
    race.record = std::make_shared<const RaceRecord>(std::move(fresh->second));
    race.previous = old != nullptr ? old->record : nullptr;
    race.title = DayRaceTitle(*race.record);
    race.reading = ReadingTime(*race.record);
    race.version = next->version;
    race.json = std::make_shared<const std::string>(odds_io::RaceJsonLine(*race.record));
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
