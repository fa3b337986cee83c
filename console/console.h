#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console/screen.h"

namespace console {

class Presenter;
class WakeSource;

// The text console: the screen in memory and the keyboard behind it.
Screen& ConsoleScreen();
// Installs the presenter ReadKey asks (not owned; see ScopedPresenter); with
// none, ReadKey gives Esc.
void SetPresenter(Presenter* presenter);
// Has the installed presenter wait on `source` too (none: keys only).
void SetWakeSource(WakeSource* source);
// Has the installed presenter leave out, or not, the unchanged cells between
// a row's changes (see Presenter::SetFineDiff).
void SetFineDiff(bool fine);
// Has the installed presenter ring the bell with the next frame.
void RingBell();

void SetTextColor(std::int16_t color);
void SetBackgroundColor(std::int16_t color);
void MoveCursor(std::int16_t column, std::int16_t row);
std::int16_t CursorColumn();
std::int16_t CursorRow();
void ClearScreen();

// The size of a cell buffer that holds any rectangle up to the whole screen.
inline constexpr std::size_t kCellBufferSize = 8192;

// Marks `width` cells from a column of a row (cut at the row's end), keeping
// their text and colours.
void MarkCells(std::int16_t column, std::int16_t row, std::int16_t width, CellMark mark);

// Copy a rectangle (left, top, right, bottom; edges included) out to a buffer
// and back, three bytes a cell: the character, the foreground colour with the
// cell's mark in the high nibble, the background colour. Parts of a rectangle
// off the screen are left out, the same way by both; a rectangle with nothing
// on the screen, or a buffer too small for it, copies nothing and gives 0.
std::int16_t GetCells(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                      std::span<std::uint8_t> buffer);
std::int16_t PutCells(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                      std::span<const std::uint8_t> buffer);

// Waits for a key without echo: its character code, or 0 and then, on the
// next call, its scan code.
std::int16_t ReadKey();

void WriteTexts(std::string_view format, std::initializer_list<std::string_view> texts);

// Writes at the cursor. In `format` only "%s" (the next text) and "%%" mean
// anything; every other byte, and every byte of the texts, is written as it
// stands, one cell each. A text is never taken as a format.
template <typename... Texts>
void WriteFormatted(std::string_view format, const Texts&... texts) {
  WriteTexts(format, {std::string_view(texts)...});
}

}  // namespace console
