#include "catalog/odds_file_races.h"

#include <unordered_map>

#include "catalog/odds_file_name.h"
#include "host/dos_dir.h"

std::vector<OddsFileRace> ListOddsFileRaces(std::string_view directory, std::string_view pattern) {
  std::string searchPath(directory);
  if (!searchPath.empty()) searchPath += '\\';
  searchPath += pattern;
  const std::vector<std::string> names = FindDosFiles(searchPath);

  std::vector<OddsFileRace> races;
  // Base name -> position in `races`, so pairing takes constant time.
  std::unordered_map<std::string_view, std::size_t> byBaseName;
  byBaseName.reserve(names.size());
  for (const std::string& name : names) {
    // The key views the name kept in `names`, which outlives the map.
    const auto [at, added] = byBaseName.try_emplace(OddsFileBaseName(name), races.size());
    if (added) races.push_back({name, false, false});
    OddsFileRace& race = races[at->second];
    race.hasZ = race.hasZ || IsZFileName(name);
    race.hasU = race.hasU || IsUFileName(name);
  }
  return races;
}
