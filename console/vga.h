#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "console/console.h"

namespace console {

// A rectangle of the screen whose cells and cursor position are saved once and
// put back as often as needed.
class cVGA {
 public:
  cVGA() : cVGA(1, 1, kScreenColumns, kScreenRows) {}
  cVGA(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
      : top(top), left(left), right(right), bottom(bottom) {}

  std::int16_t Save();
  // Puts back the saved cells and cursor; a region never saved changes nothing.
  std::int16_t Restore();

  std::unique_ptr<std::array<std::uint8_t, kCellBufferSize>> save;
  std::int16_t curX = 1;
  std::int16_t curY = 1;
  std::int16_t top;
  std::int16_t left;
  std::int16_t right;
  std::int16_t bottom;
};

}  // namespace console
