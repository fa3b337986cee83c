#pragma once

#include <cstdint>
#include <string_view>

#include "catalog/odds_file_entry.h"
#include "console/vga.h"

// The pick list: a box over a screen region that shows the titles of a list
// of odds file entries, one a row, and lets the arrow keys move a highlight
// through them, scrolling a list longer than the box. The region keeps what
// the box covers; the caller puts it back with Restore.
class cDialog : public console::cVGA {
 public:
  cDialog(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
      : console::cVGA(left, top, right, bottom) {}

  // Runs the list until Enter or Esc and gives the index of the highlighted
  // entry; closingKey tells which ended it. An empty list gives 0 at once,
  // with nothing saved or drawn.
  std::int16_t Select(OddsFileEntry* list);

  // Saves the region, then draws the box: border 0 on 11 over columns left to
  // right - 1, interior 15 on 0, and the edge texts on its top and bottom
  // rows. Column `right` is saved but never drawn.
  std::int16_t DrawFrame();

  // Writes the rows from `first` on, when `redraw` asks for it: the marker
  // and the title of each entry, nothing else of the row. 1 when it wrote.
  std::int16_t DrawItems(const OddsFileEntry* first);

  const OddsFileEntry* entries = nullptr;  // not owned
  std::int16_t current = 0;                // index of the highlighted entry
  std::int16_t last = 0;                   // index of the last entry
  std::int16_t redraw = 0;                 // 1: the next DrawItems writes
  std::int16_t closingKey = 0;             // Key::Enter or Key::Esc, once Select ends
  // Written on the top and bottom rows of the box from its third column, in
  // the border's colours; none by default. They must fit the box.
  std::string_view topEdgeText;
  std::string_view bottomEdgeText;
};
