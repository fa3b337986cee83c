#pragma once

// A race written back as the racing authority's odds records (JV-Data O1 to
// O6), for tools that take them and for the round trip of import and export.

#include <optional>
#include <string>

#include "race/race_record.h"

namespace feed {

// The records of a race, each a line ending in CR LF: an O1 record for its Z
// file, O2 for U, O3 for W, O4 for E, O5 for T and O6 for S; pool totals from
// its M file. What the odds files do not hold is made thus: data kind 1, the
// record made on the race's day, the odds announced on that day at the
// header's hour and minute, every pool on sale (the bracket quinella only
// with pairs), popularity ranked from the odds (equal odds share a rank).
// A horse counts as scratched, before or after the sale opened, when every
// combination of it in the pools that keep such marks (wide, exacta, trio,
// trifecta) says so; its 0.0 odds in the win, place and quinella fields then
// carry that mark, other 0.0 odds are zeros (no money yet).
struct JvRecords {
  std::string records;
  // Why the race cannot be sent, or what of it is left out.
  std::optional<std::string> refusal;
  std::optional<std::string> leftOut;
};

JvRecords JvDataRecordsOf(const RaceRecord& race);

}  // namespace feed
