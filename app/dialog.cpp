/*
 * Draws a framed pick list and runs its key loop. Select measures the list, has DrawFrame save the
 * region and paint the box, then alternates between DrawItems and a key read until Enter or Esc.
 * The members current and redraw carry the highlight and the need to paint between the two, while
 * the scroll position lives only in Select's locals.
 */
#include "app/dialog.h"

#include <algorithm>
#include <limits>

#include "console/keys.h"
#include "console/pc_colors.h"
#include "console/print_at.h"

namespace Key = console::Key;
using console::MoveCursor;
namespace PcColor = console::PcColor;
using console::WriteFormatted;

namespace {

// Each piece of the box is one blank cell.
void Piece() {
  WriteFormatted(" ");
}

void Colors(std::int16_t text, std::int16_t background) {
  console::SetTextColor(text);
  console::SetBackgroundColor(background);
}

}  // namespace

std::int16_t cDialog::DrawFrame() {
  Save();
  Colors(PcColor::Black, PcColor::LightCyan);
  // Places the cursor once and lets it advance with each blank. With left 5 and right 69 the loop
  // covers columns 6 to 67 and the outer pieces add 5 and 68.
  auto edgeRow = [this](std::int16_t row) {
    MoveCursor(left, row);
    Piece();
    for (int column = left + 1; column < right - 1; ++column) Piece();
    Piece();
  };
  edgeRow(top);
  // Each row must end in the border's colours again, because the next row's left piece and the
  // bottom edge are drawn without setting them.
  for (int row = top + 1; row < bottom; ++row) {
    MoveCursor(left, static_cast<std::int16_t>(row));
    Piece();
    Colors(PcColor::White, PcColor::Black);
    for (int column = left + 1; column < right - 1; ++column) Piece();
    Colors(PcColor::Black, PcColor::LightCyan);
    Piece();
  }
  edgeRow(bottom);
  const auto edgeText = [this](std::int16_t row, std::string_view text) {
    if (text.empty()) return;
    console::PrintAt(static_cast<std::int16_t>(left + 2), row, text, PcColor::Black,
                     PcColor::LightCyan);
  };
  // The texts go on after both edges are painted; earlier, the blanks would wipe them out.
  edgeText(top, topEdgeText);
  edgeText(bottom, bottomEdgeText);
  Colors(PcColor::White, PcColor::Black);
  return 1;
}

std::int16_t cDialog::DrawItems(const OddsFileEntry* first) {
  if (redraw == 0) return 0;
  const OddsFileEntry* entry = first;
  for (int row = top + 1; row < bottom && entry != nullptr; ++row, entry = entry->next.get()) {
    MoveCursor(static_cast<std::int16_t>(left + 2), static_cast<std::int16_t>(row));
    // Matches by the entry's own index, not its position, so the list has to be numbered from 0 in
    // order for the highlight to follow current.
    if (entry->index == current) {
      Colors(PcColor::White, PcColor::Blue);
      WriteFormatted(">%s", entry->title.view());
    } else {
      Colors(PcColor::White, PcColor::Black);
      WriteFormatted(" %s", entry->title.view());
    }
  }
  Colors(PcColor::White, PcColor::Black);
  return 1;
}

std::int16_t cDialog::Select(OddsFileEntry* list) {
  entries = list;
  // Indexes are 16-bit: a longer list than that is shown up to its last
  // index that fits.
  long count = 0;
  for (const OddsFileEntry* e = list; e != nullptr; e = e->next.get()) ++count;
  // Three entries give 2 and an empty list gives -1; 40000 entries are cut to 32768 and give
  // 32767.
  last = static_cast<std::int16_t>(
      std::min<long>(count, std::numeric_limits<std::int16_t>::max() + 1L) - 1);
  if (list == nullptr) return 0;

  DrawFrame();
  current = 0;
  redraw = 1;
  const OddsFileEntry* topEntry = list;
  int rowOffset = 0;
  // The rows between the edges number bottom - top - 1, and offsets start at 0: top 4 and bottom 8
  // leave three rows and a last offset of 2.
  const int lastOffset = bottom - top - 2;

  for (;;) {
    DrawItems(topEntry);
    redraw = 1;
    std::int16_t key = console::ReadKey();
    // Remembers the prefix, so a typed 'H', which has the same value as Up, does not move the
    // highlight.
    const bool withoutCharacter = key == Key::Extended;
    if (withoutCharacter) key = console::ReadKey();

    if (withoutCharacter && (key == Key::Up || key == Key::Left)) {
      if (current > 0) {
        --current;
        if (--rowOffset < 0) {
          if (topEntry->prev != nullptr) topEntry = topEntry->prev;
          rowOffset = 0;
        }
      } else {
        redraw = 0;
      }
    } else if (withoutCharacter && (key == Key::Down || key == Key::Right)) {
      if (current < last) {
        ++current;
        // With three rows showing entries 0 to 2 and the highlight on 2, Down makes the offset 3;
        // the window then starts at entry 1 and the offset returns to 2.
        if (++rowOffset > lastOffset) {
          if (topEntry->next != nullptr) topEntry = topEntry->next.get();
          rowOffset = lastOffset;
        }
      } else {
        redraw = 0;
      }
    }
    if (key == Key::Enter || key == Key::Esc) {
      // Esc returns the highlighted index just as Enter does, so a caller has to look at
      // closingKey before using it.
      closingKey = key;
      return current;
    }
  }
}
