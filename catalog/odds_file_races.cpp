#include "catalog/odds_file_races.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "catalog/odds_file_entry.h"
#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/file_kind_set.h"

namespace {

bool Nameable(std::string_view name) {
  return name.size() <= kLongestDosFileName && name.find('\\') == std::string_view::npos;
}

// A name the listing found, as its place in the names packed end to end:
// eight bytes a file, whatever the directory holds.
struct Found {
  std::uint32_t at = 0;
  std::uint8_t length = 0;
  ListedAs as = ListedAs::kNotListed;
};
static_assert(kLongestDosFileName <= std::numeric_limits<std::uint8_t>::max());

// A race by the first of its names in byte order, and what the others add.
struct Race {
  std::uint32_t first = 0;  // into the names found, sorted by base name
  oddsfile::FileKindSet files;
  std::array<ListedAs, oddsfile::kEveryFileKind.size()> listed{};
};

class Listing {
 public:
  std::string_view Name(const Found& found) const {
    return {packed_.data() + found.at, found.length};
  }
  std::string_view Name(std::uint32_t found) const { return Name(found_[found]); }

  // The names that fit the packing; one that would not is no odds file name.
  void Add(std::string_view name, ListedAs as) {
    if (packed_.size() + name.size() > std::numeric_limits<std::uint32_t>::max()) return;
    found_.push_back(
        {static_cast<std::uint32_t>(packed_.size()), static_cast<std::uint8_t>(name.size()), as});
    packed_ += name;
  }

  // The races in the catalogue's order: each base name's, by the first name
  // of it in byte order, those the scan takes last (ScannedLast) after the
  // others.
  std::vector<Race> Races() {
    // The names by base name, each base's in the scan's order, so a race's
    // first name comes first.
    std::sort(found_.begin(), found_.end(), [this](const Found& a, const Found& b) {
      const std::string_view nameA = Name(a);
      const std::string_view nameB = Name(b);
      const std::string_view baseA = oddsfile::BaseNameOf(nameA);
      const std::string_view baseB = oddsfile::BaseNameOf(nameB);
      if (baseA != baseB) return baseA < baseB;
      return ScanKey(nameA) < ScanKey(nameB);
    });
    std::vector<Race> races;
    for (std::uint32_t i = 0; i < found_.size();) {
      const std::string_view base = oddsfile::BaseNameOf(Name(i));
      Race race{i, {}, {}};
      for (; i < found_.size() && oddsfile::BaseNameOf(Name(i)) == base; ++i) {
        const std::string_view name = Name(i);
        const std::optional<oddsfile::FileKind> kind = oddsfile::FileKindOfName(name);
        race.files.AddName(name);
        if (kind && name.front() == oddsfile::TypeLetter(*kind)) {
          race.listed[static_cast<std::size_t>(*kind)] = found_[i].as;
        }
      }
      races.push_back(race);
    }
    std::sort(races.begin(), races.end(), [this](const Race& a, const Race& b) {
      return ScanKey(Name(a.first)) < ScanKey(Name(b.first));
    });
    return races;
  }

 private:
  static std::pair<bool, std::string_view> ScanKey(std::string_view name) {
    return {ScannedLast(name), name};
  }

  std::string packed_;
  std::vector<Found> found_;
};

}  // namespace

std::string LeftOutBecause(std::string_view name) {
  if (name.size() > kLongestDosFileName) {
    return "left out: its name is " + std::to_string(name.size()) + " bytes long, more than the " +
           std::to_string(kLongestDosFileName) + " of an odds file name the viewer lists";
  }
  return "left out: its name holds a backslash, which the viewer's paths take as a separator";
}

void ForEachOddsFileRace(const DosPathIn& directory, std::string_view pattern,
                         const std::function<void(const std::string&)>& leftOut,
                         const std::function<void(const OddsFileRace&)>& take) {
  Listing listing;
  std::vector<std::string> unnamable;
  const bool whole = ListDosFiles(directory, pattern, [&](const ListedFile& file) {
    if (Nameable(file.name)) {
      listing.Add(file.name, file.as);
    } else {
      unnamable.emplace_back(file.name);
    }
  });
  std::sort(unnamable.begin(), unnamable.end());
  for (const std::string& name : unnamable) leftOut(name);
  // A listing cut by an error gives no race, as the search gives none.
  if (!whole) return;
  OddsFileRace race;
  for (const Race& found : listing.Races()) {
    race.name = listing.Name(found.first);
    race.files = found.files;
    race.listed = found.listed;
    take(race);
  }
}

OddsFileRaces ListOddsFileRaces(const DosPathIn& directory, std::string_view pattern) {
  OddsFileRaces list;
  ForEachOddsFileRace(
      directory, pattern, [&list](const std::string& name) { list.leftOut.push_back(name); },
      [&list](const OddsFileRace& race) { list.races.push_back(race); });
  return list;
}
