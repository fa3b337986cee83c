/*
 * Keeps one in-memory text screen and at most one current presenter, and offers plain functions
 * over both. Drawing changes just the screen; ReadKey hands that screen to the presenter when it
 * asks for a key. Without a presenter drawing still works, the presenter's settings and the bell
 * do nothing, and ReadKey answers Esc. Columns and rows count from 1.
 */
#include "console/console.h"

#include <algorithm>

#include "console/keys.h"
#include "console/presenter.h"

namespace console {

namespace {

// Built on first use, so it exists whenever it is first called.
Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// Returns a reference so that SetPresenter can assign through it; the presenter is not owned.
Presenter*& ThePresenter() {
  static Presenter* presenter = nullptr;
  return presenter;
}

// All four edges are inclusive: columns 2 to 4 and rows 1 to 2 take 3 * 2 * 3 = 18 bytes. Test
// empty() before using bytes().
struct Clipped {
  int left, top, right, bottom;
  bool empty() const { return left > right || top > bottom; }
  std::size_t bytes() const {
    return static_cast<std::size_t>(right - left + 1) * static_cast<std::size_t>(bottom - top + 1) *
           3;
  }
};

constexpr std::uint8_t kColorBits = 0x0F;
constexpr int kMarkShift = 4;

// An unknown mark value reads as None.
CellMark MarkOf(std::uint8_t colorByte) {
  switch (colorByte >> kMarkShift) {
    case static_cast<int>(CellMark::Down):
      return CellMark::Down;
    case static_cast<int>(CellMark::Up):
      return CellMark::Up;
    default:
      return CellMark::None;
  }
}

// A rectangle wholly off the screen comes out with its edges crossed, which empty() detects.
Clipped Clip(int left, int top, int right, int bottom) {
  return {std::max(left, 1), std::max(top, 1), std::min(right, kScreenColumns),
          std::min(bottom, kScreenRows)};
}

}  // namespace

Screen& ConsoleScreen() {
  return TheScreen();
}
void SetPresenter(Presenter* presenter) {
  ThePresenter() = presenter;
}

// Nothing is remembered for a later presenter, so set the presenter first.
void SetWakeSource(WakeSource* source) {
  if (Presenter* presenter = ThePresenter()) presenter->SetWakeSource(source);
}

void SetFineDiff(bool fine) {
  if (Presenter* presenter = ThePresenter()) presenter->SetFineDiff(fine);
}

void RingBell() {
  if (Presenter* presenter = ThePresenter()) presenter->RingBell();
}

ScopedPresenter::ScopedPresenter(Presenter& presenter) {
  SetPresenter(&presenter);
}

// Leaves no presenter rather than the previous one, so these do not nest.
ScopedPresenter::~ScopedPresenter() {
  SetPresenter(nullptr);
}

void SetTextColor(std::int16_t color) {
  TheScreen().SetTextColor(color);
}
void SetBackgroundColor(std::int16_t color) {
  TheScreen().SetBackgroundColor(color);
}
void MoveCursor(std::int16_t column, std::int16_t row) {
  TheScreen().MoveCursor(column, row);
}
std::int16_t CursorColumn() {
  return static_cast<std::int16_t>(TheScreen().cursorColumn());
}
std::int16_t CursorRow() {
  return static_cast<std::int16_t>(TheScreen().cursorRow());
}
void ClearScreen() {
  TheScreen().Clear();
}

// Column -1 with width 4 marks columns 1 and 2.
void MarkCells(std::int16_t column, std::int16_t row, std::int16_t width, CellMark mark) {
  if (row < 1 || row > kScreenRows) return;
  const int from = std::max<int>(column, 1);
  const int to = std::min<int>(column + width - 1, kScreenColumns);
  for (int at = from; at <= to; ++at) TheScreen().At(at, row).mark = mark;
}

// The buffer holds the clipped rectangle, row by row; 0 means it was left untouched.
std::int16_t GetCells(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                      std::span<std::uint8_t> buffer) {
  const Clipped r = Clip(left, top, right, bottom);
  if (r.empty() || r.bytes() > buffer.size()) return 0;
  std::size_t at = 0;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int column = r.left; column <= r.right; ++column) {
      const Cell& cell = TheScreen().At(column, row);
      buffer[at++] = cell.ch;
      // Colour 0x07 with a mark of value 1 is stored as 0x17.
      buffer[at++] = static_cast<std::uint8_t>(cell.fg | static_cast<int>(cell.mark) << kMarkShift);
      buffer[at++] = cell.bg;
    }
  }
  return 1;
}

// Clips as GetCells does, so the same rectangle restores what was saved.
std::int16_t PutCells(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                      std::span<const std::uint8_t> buffer) {
  const Clipped r = Clip(left, top, right, bottom);
  if (r.empty() || r.bytes() > buffer.size()) return 0;
  std::size_t at = 0;
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int column = r.left; column <= r.right; ++column) {
      Cell& cell = TheScreen().At(column, row);
      cell.ch = buffer[at++];
      // This byte is read twice; the index moves on only with the mark.
      cell.fg = buffer[at] & kColorBits;
      cell.mark = MarkOf(buffer[at++]);
      cell.bg = buffer[at++] & kColorBits;
    }
  }
  return 1;
}

std::int16_t ReadKey() {
  Presenter* presenter = ThePresenter();
  return presenter != nullptr ? presenter->NextKeyValue(TheScreen()) : Key::Esc;
}

// A "%s" without a text left writes nothing, surplus texts are ignored, "%%" gives one '%', and
// any other '%' is written as it is.
void WriteTexts(std::string_view format, std::initializer_list<std::string_view> texts) {
  Screen& screen = TheScreen();
  auto next = texts.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        if (next != texts.end()) {
          for (char byte : *next) screen.Write(static_cast<std::uint8_t>(byte));
          ++next;
        }
        ++i;
        continue;
      }
      if (format[i + 1] == '%') ++i;
    }
    screen.Write(static_cast<std::uint8_t>(format[i]));
  }
}

}  // namespace console
