#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/fixed_text.h"

// The settings file's data directory line, "[TOSKA]=" and the directory. A
// line is taken in pieces of at most kSettingsPieceBytes bytes, its line end
// included, so a longer one is cut.
inline constexpr std::string_view kDataDirKey = "[TOSKA]=";
inline constexpr std::size_t kSettingsPieceBytes = 255;

// Where the data directory came from, to tell the user when it holds nothing.
enum class DataDirSource : std::uint8_t {
  Default,       // no settings file
  DefaultKept,   // a settings file that names no directory
  SettingsFile,  // a [TOSKA]= line
  CommandLine,   // --data
};

// The settings: the directory the odds files are in, from "tarvex.env", and
// the race the user chose last.
class cEnv {
 public:
  FixedText<256> dataDir;
  DataDirSource dataDirSource = DataDirSource::Default;
  // The chosen race's file name without its type letter.
  FixedText<32> fileName;
  std::int16_t hasZ = 0;
  std::int16_t hasU = 0;

  // Sets dataDir from the settings file in the current directory, or to the
  // default when it names none.
  std::int16_t ReadSettings();
};
