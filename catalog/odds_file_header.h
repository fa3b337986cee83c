#pragma once

#include <cstdint>
#include <string_view>

#include "text/fixed_text.h"

class OddsFileReader;

using TitleText = FixedText<128>;

// Reads the header of the file `name` in `directory` (none: the name alone)
// and writes its catalogue title. 1, or 0 when the file cannot be opened; the
// title then stays as it was.
std::int16_t ReadOddsFileTitle(const char* directory, std::string_view name, TitleText& title);

// The same for a file already open (1, or 0 when it is not).
std::int16_t ReadOddsFileTitle(OddsFileReader& file, TitleText& title);

// The fields of the 143-byte header as the reader converts them: numbers as
// the odds field conversion gives them, texts as their Shift-JIS bytes (each
// ending early at a zero byte). The horse count is as it stands in the file.
struct OddsFileHeaderFields {
  std::int16_t year = 0;
  std::int16_t month = 0;
  std::int16_t day = 0;
  FixedText<8> place;
  std::int16_t meeting = 0;
  std::int16_t meetingDay = 0;
  std::int16_t race = 0;
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  FixedText<32> namePart1;  // the name area's first 28 bytes
  FixedText<32> namePart2;  // its next 28 bytes
  FixedText<40> nameRest;   // its last 36 bytes
  FixedText<96> nameArea;   // all 92 bytes of it
  std::int16_t horseCount = 0;
};

// Reads the 143-byte header of an open odds file into its fields.
OddsFileHeaderFields ReadOddsFileHeaderFields(OddsFileReader& file);

// Reads the 143-byte header of an open odds file, writes the headline and the
// race-name text, and gives the horse count as it stands in the file. With
// `fields` it also gives the header's fields there.
std::int16_t ReadOddsFileHeader(OddsFileReader& file, FixedText<128>& headline,
                                FixedText<128>& raceName, OddsFileHeaderFields* fields = nullptr);
