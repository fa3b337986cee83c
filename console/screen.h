#pragma once

#include <array>
#include <cstdint>

#include "console/pc_colors.h"

namespace console {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// Row 1 is the title bar and row 25 the function-key bar; the views and
// panels own the rows between.
inline constexpr int kTitleRow = 1;
inline constexpr int kFirstContentRow = 2;
inline constexpr int kLastContentRow = 24;
inline constexpr int kFunctionKeyRow = 25;

// A fresh screen's colours: light grey on black.
inline constexpr auto kDefaultForeground = static_cast<std::uint8_t>(PcColor::LightGrey);
inline constexpr auto kDefaultBackground = static_cast<std::uint8_t>(PcColor::Black);

// A mark on a cell besides its colours: the value shown there went down or up
// since it was last read. Colours alone carry it where a terminal has all
// sixteen; presenters of fewer colours show it as an attribute. Writing a
// byte into a cell takes its mark away.
enum class CellMark : std::uint8_t { None = 0, Down = 1, Up = 2 };

// One character cell: a byte of Shift-JIS text, its PC colours (0-15) and
// its mark.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = kDefaultForeground;
  std::uint8_t bg = kDefaultBackground;
  CellMark mark = CellMark::None;
  bool operator==(const Cell&) const = default;
};

// The 80x25 text screen in memory, with its cursor and current colours. All
// drawing lands here; a presenter shows it on a real terminal.
class Screen {
 public:
  // Columns and rows are 1-based; the caller keeps them on the screen.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  Cell& At(int column, int row) { return cells_[Index(column, row)]; }

  int cursorColumn() const { return cursorColumn_; }
  int cursorRow() const { return cursorRow_; }
  std::uint8_t textColor() const { return textColor_; }
  std::uint8_t backgroundColor() const { return backgroundColor_; }

  void SetTextColor(int color) { textColor_ = static_cast<std::uint8_t>(color & 0x0F); }
  void SetBackgroundColor(int color) { backgroundColor_ = static_cast<std::uint8_t>(color & 0x0F); }
  // Positions outside the screen are brought to its nearest edge.
  void MoveCursor(int column, int row);
  // Writes one byte at the cursor in the current colours. Past column 80 the
  // cursor goes on at column 1 of the next row; past the last cell further
  // bytes are dropped until the cursor is moved: the screen never scrolls.
  void Write(std::uint8_t byte);
  // All cells blank in the current colours, cursor home.
  void Clear();
  // Back to the state of a fresh screen: blank, light grey on black.
  void Reset();

 private:
  static int Index(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }

  std::array<Cell, kScreenColumns * kScreenRows> cells_{};
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  bool pastEnd_ = false;
  std::uint8_t textColor_ = kDefaultForeground;
  std::uint8_t backgroundColor_ = kDefaultBackground;
};

}  // namespace console
