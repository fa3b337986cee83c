#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// Writes a text at a column and row in a foreground and background colour.
// The text is written as it stands, never taken as a format; the colours stay
// set and the cursor stands behind the last byte written.
void PrintAt(std::int16_t column, std::int16_t row, std::string_view text, std::int16_t foreground,
             std::int16_t background);

}  // namespace console
