#include "catalog/odds_file_races.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "oddsfile/file_kind.h"

namespace {

bool Nameable(std::string_view name) {
  return name.size() <= kLongestDosFileName && name.find('\\') == std::string_view::npos;
}

// The search passes over what it cannot name without a word; these are
// found apart, by the same rules otherwise: visible ordinary files (or links
// to them) that match.
std::vector<std::string> LeftOut(const DosPathIn& directory, std::string_view pattern) {
  std::vector<std::string> names;
  const std::optional<std::string> host =
      ResolveDosPath(directory.dos.empty() ? directory.Beside(".") : directory);
  if (!host) return names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(*host, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.empty() || name.front() == '.' || Nameable(name)) continue;
    if (!MatchesDosPattern(name, pattern)) continue;
    std::error_code notOrdinary;
    if (entry->is_regular_file(notOrdinary)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string LeftOutBecause(std::string_view name) {
  if (name.size() > kLongestDosFileName) {
    return "left out: its name is " + std::to_string(name.size()) + " bytes long, more than the " +
           std::to_string(kLongestDosFileName) + " of an odds file name the viewer lists";
  }
  return "left out: its name holds a backslash, which the viewer's paths take as a separator";
}

OddsFileRaces ListOddsFileRaces(const DosPathIn& directory, std::string_view pattern) {
  std::string searchPath(directory.dos);
  if (!searchPath.empty()) searchPath += '\\';
  searchPath += pattern;
  const std::vector<std::string> names = FindDosFiles(directory.Beside(searchPath));

  OddsFileRaces list;
  // Base name -> position in the races, so pairing takes constant time.
  std::unordered_map<std::string_view, std::size_t> byBaseName;
  byBaseName.reserve(names.size());
  for (const std::string& name : names) {
    // The key views the name kept in `names`, which outlives the map.
    const auto [at, added] = byBaseName.try_emplace(oddsfile::BaseNameOf(name), list.races.size());
    if (added) list.races.push_back({name, {}});
    list.races[at->second].files.AddName(name);
  }
  list.leftOut = LeftOut(directory, pattern);
  return list;
}
