/*
 * Sets the console's colours and cursor first, since the write that follows takes them from the
 * console's state.
 */
#include "console/print_at.h"

#include "console/console.h"

namespace console {

void PrintAt(std::int16_t column, std::int16_t row, std::string_view text, std::int16_t foreground,
             std::int16_t background) {
  SetTextColor(foreground);
  SetBackgroundColor(background);
  MoveCursor(column, row);
  WriteFormatted("%s", text);
}

}  // namespace console
