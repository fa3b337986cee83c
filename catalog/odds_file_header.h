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

// Reads the 143-byte header of an open odds file, writes the headline and the
// race-name text, and gives the horse count as it stands in the file.
std::int16_t ReadOddsFileHeader(OddsFileReader& file, FixedText<128>& headline,
                                FixedText<128>& raceName);
