#pragma once

// Names for races whose feed gives none (the odds records carry no race
// names): a simple CSV, one race a row, its base name and then up to three
// name texts, UTF-8: the name area's first part, its second, and the rest.
// A first row whose first cell is "race" is a header.

#include <array>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "forms/diagnostics.h"
#include "race/race_record.h"

namespace feed {

using RaceNames = std::map<std::string, std::array<std::string, kNameParts>>;

// The names of `in`, or none after a report naming `source` and the line.
std::optional<RaceNames> ReadRaceNames(std::istream& in, std::string_view source,
                                       odds_io::Diagnostics& diagnostics);

// Gives every part of the race the names its base name has, if any.
void NameRace(const RaceNames& names, RaceRecord& race);

}  // namespace feed
