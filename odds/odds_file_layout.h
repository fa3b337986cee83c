#pragma once

#include <cstddef>
#include <string_view>

// The layouts of the two kinds of odds file.
enum class OddsLayout { Z, U };

// The bytes a file of this kind needs for the layout its header announces:
// the header, then a Z file's eighteen horse slots or a U file's record of
// every pair of its horses. 0 when the header itself is incomplete.
std::size_t OddsLayoutBytes(OddsLayout kind, std::string_view fileBytes);

// True when the file holds at least what its layout needs: a file caught
// while it is being written is shorter.
bool HoldsWholeOddsLayout(OddsLayout kind, std::string_view fileBytes);
