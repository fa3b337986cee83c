#pragma once

#include <string>

#include "console/screen.h"

// Reading the in-memory screen back in tests, as bytes and colours.

// The text bytes of `length` cells from a column of a row (1-based).
std::string ScreenBytes(int column, int row, int length);
// The same of a screen kept earlier.
std::string ScreenBytes(const console::Screen& screen, int column, int row, int length);
// A whole row's 80 bytes.
std::string ScreenRow(int row);
// Each cell's colours as two hex digits, foreground then background ("F0"),
// for `length` cells from a column of a row.
std::string ScreenColors(int column, int row, int length);
// True when every cell of the row is a blank in colours `fg` on `bg`, from
// `fromColumn` to `toColumn`.
bool ScreenRowBlank(int row, int fg = 7, int bg = 0, int fromColumn = 1, int toColumn = 80);
