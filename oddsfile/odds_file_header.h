#pragma once

#include <cstdint>

#include "text/fixed_text.h"

namespace oddsfile {

class OddsFileReader;

// The fields of the header as the reader converts them: numbers as the odds
// field conversion gives them, texts as their Shift-JIS bytes (each ending
// early at a zero byte). The horse count is as it stands in the file.
struct OddsFileHeaderFields {
  std::int16_t year = 0;
  std::int16_t month = 0;
  std::int16_t day = 0;
  text::FixedText<8> place;
  std::int16_t meeting = 0;
  std::int16_t meetingDay = 0;
  std::int16_t race = 0;
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  text::FixedText<32> namePart1;  // the name area's first part
  text::FixedText<32> namePart2;  // its second
  text::FixedText<40> nameRest;   // the rest of it
  text::FixedText<96> nameArea;   // all of it
  std::int16_t horseCount = 0;
};

// Reads the header of an open odds file into its fields, read by read as
// its layout (odds_file_layout.h) lays them out.
OddsFileHeaderFields ReadOddsFileHeaderFields(OddsFileReader& file);

}  // namespace oddsfile
