#pragma once

// The quick way to read a race of JSON held whole (a JSON line): the
// parser's events go straight into the race, with no tree of values built
// first. It takes only a race that follows the schema plainly, each member
// once, nothing more; for anything else it gives nothing, and the caller
// reads the text the full way (RaceFromJson), which names the fault. So a
// race this takes is the race RaceFromJson would give, and one it passes
// over is refused or read exactly as before.

#include <optional>
#include <string_view>

#include "race/race_record.h"

namespace odds_io {

// The race of `text`, one JSON object and blanks; nothing when it is not a
// plain race of the schema or not JSON.
std::optional<RaceRecord> PlainRaceFromJson(std::string_view text);

}  // namespace odds_io
