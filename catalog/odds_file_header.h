#pragma once

#include <cstdint>
#include <string_view>

#include "oddsfile/odds_file_header.h"
#include "text/fixed_text.h"

namespace oddsfile {
class OddsFileReader;
}

using TitleText = text::FixedText<128>;

// Reads the header of the file `name` in `directory` (none: the name alone)
// and writes its catalogue title. 1, or 0 when the file cannot be opened; the
// title then stays as it was.
std::int16_t ReadOddsFileTitle(const char* directory, std::string_view name, TitleText& title);

// The same for a file already open (1, or 0 when it is not).
std::int16_t ReadOddsFileTitle(oddsfile::OddsFileReader& file, TitleText& title);

// Writes the viewer's headline and race-name text of a header's fields.
void FormatOddsFileHeadline(const oddsfile::OddsFileHeaderFields& fields,
                            text::FixedText<128>& headline, text::FixedText<128>& raceName);

// Reads the header of an open odds file, writes the headline and the
// race-name text, and gives the horse count as it stands in the file. With
// `fields` it also gives the header's fields there.
std::int16_t ReadOddsFileHeader(oddsfile::OddsFileReader& file, text::FixedText<128>& headline,
                                text::FixedText<128>& raceName,
                                oddsfile::OddsFileHeaderFields* fields = nullptr);
