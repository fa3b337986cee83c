#pragma once

// Local racing's published odds table (CSV with a Japanese header row), read into the races import
// writes.

#include <istream>
#include <string_view>

#include "forms/diagnostics.h"
#include "forms/race_input.h"

namespace feed {

// Reads `in` to its end and hands each race on to `take`, reporting on
// `diagnostics` what it refuses (naming `source`, the line and the field).
void ReadNarCsvRaces(std::istream& in, std::string_view source, odds_io::Diagnostics& diagnostics,
                     const odds_io::RaceTaker& take);

}  // namespace feed
