#pragma once

#include <algorithm>
#include <cstdint>

#include "odds/odds.h"

// A horse count outside 0 to 18 lies outside the format; both readers limit
// it to that range before anything uses it, so no table is read past its
// slots and the views never draw more rows than there are horses.
inline std::int16_t LimitHorseCount(std::int16_t count) {
  return std::clamp<std::int16_t>(count, 0, kHorseSlots);
}
