#pragma once

// The racing authority's odds records (JV-Data O1 to O6), one a line, read into the races import
// writes.

#include <istream>
#include <string_view>

#include "forms/diagnostics.h"
#include "forms/race_input.h"

namespace feed {

// Reads `in` to its end and hands each race on to `take`, reporting on
// `diagnostics` what it refuses (naming `source`, the line and the field).
// Records may come in any order: only each race's latest reading (by the
// time its odds were announced) is kept while reading, and the races are
// handed on at the end, in course and race order. A race with any record
// refused is not handed on; docs/jv-data.md gives every rule.
void ReadJvDataRaces(std::istream& in, std::string_view source, odds_io::Diagnostics& diagnostics,
                     const odds_io::RaceTaker& take);

}  // namespace feed
