#pragma once

#include <string>
#include <string_view>

struct VTerm;

// A real terminal emulator (libvterm) in memory, to read back cell by cell
// what the renderer's bytes make a terminal show.
class VtermTerminal {
 public:
  explicit VtermTerminal(int rows = 25, int columns = 80);
  ~VtermTerminal();
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;

  void Write(std::string_view bytes);

  struct CellView {
    std::string text;  // UTF-8; " " for an empty cell, "" for a wide character's second half
    int width = 1;
    int fg = -1;  // indexed colours; -1 for the terminal's default or an RGB colour
    int bg = -1;
    long fgRgb = -1;  // 0xRRGGBB of a colour given as RGB, else -1
    long bgRgb = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
  };
  // Rows and columns are 1-based.
  CellView At(int row, int column) const;

  // Where the cursor is, 1-based, and whether it is shown.
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }

  int bells() const { return bells_; }
  int scrolledLines() const { return scrolledLines_; }

 private:
  VTerm* vt_;
  int bells_ = 0;
  int scrolledLines_ = 0;
  bool cursorVisible_ = true;
};
