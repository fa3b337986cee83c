#pragma once

#include <string_view>

// How odds files are named: a type letter, then the base name that the Z file
// and the U file of one race share ("ZO123.QXT" and "UO123.QXT").

inline bool IsZFileName(std::string_view name) {
  return !name.empty() && (name.front() == 'Z' || name.front() == 'z');
}

inline bool IsUFileName(std::string_view name) {
  return !name.empty() && (name.front() == 'U' || name.front() == 'u');
}

// The name from its second character on.
inline std::string_view OddsFileBaseName(std::string_view name) {
  return name.empty() ? name : name.substr(1);
}
