#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/fixed_text.h"

namespace settings {

// The settings file, found in its directory whatever the case of its name.
inline constexpr std::string_view kSettingsFileName = "tarvex.env";

// The settings file's data directory line, "[TOSKA]=" and the directory. A
// line is taken in pieces of at most kSettingsPieceBytes bytes, its line end
// included, so a longer one is cut.
inline constexpr std::string_view kDataDirKey = "[TOSKA]=";
inline constexpr std::size_t kSettingsPieceBytes = 255;

// The directory for ReadSettings that is the current one, where the viewer
// looks for its settings.
inline constexpr std::string_view kCurrentDirectory;

// Where the data directory came from, to tell the user when it holds nothing.
enum class DataDirSource : std::uint8_t {
  Default,       // no settings file
  DefaultKept,   // a settings file that names no directory
  SettingsFile,  // a [TOSKA]= line
  CommandLine,   // --data
};

// Where the data directory came from in the settings file, for messages
// about it: the line of the piece that named it, and how long that piece's
// text would be had the piece no limit, the key included (up to the line end
// or a zero byte). Longer than kSettingsPieceBytes: the directory was cut.
struct DataDirLine {
  int number = 0;  // from 1
  std::size_t length = 0;
};

// The settings: the directory the odds files are in, from "tarvex.env", and
// the race the user chose last.
class cEnv {
 public:
  text::FixedText<256> dataDir;
  DataDirSource dataDirSource = DataDirSource::Default;
  // The piece that named dataDir, when one did.
  std::optional<DataDirLine> dataDirLine;
  // The chosen race's file name without its type letter.
  text::FixedText<32> fileName;
  std::int16_t hasZ = 0;
  std::int16_t hasU = 0;
  std::int16_t hasW = 0;
  std::int16_t hasE = 0;
  std::int16_t hasT = 0;
  std::int16_t hasS = 0;
  std::int16_t hasB = 0;
  std::int16_t hasM = 0;

  // Sets dataDir from the settings file in `directory`, a host path taken as
  // the host names it (kCurrentDirectory for the current one), or to the
  // default when it names none. 1 when there was a settings file to read.
  std::int16_t ReadSettings(std::string_view directory);
};

}  // namespace settings
