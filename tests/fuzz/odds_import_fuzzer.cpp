// Races given to import as JSON or CSV of any bytes: never a crash, and
// whatever is written reads back, through the viewer's readers, as the race
// that was accepted.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/odds_file_writer.h"
#include "cli/race_input.h"
#include "cli/race_source.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kRace = "O1.QXT";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace odds_io;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<InputRace> races;
  try {
    races = SplitRaceInput(text);
  } catch (const LocatedError&) {
    return 0;
  }
  for (const InputRace& input : races) {
    RaceRecord accepted;
    std::string z;
    std::string u;
    try {
      accepted = TakeRace(input);
      CheckRaceName(accepted.race);
      if (accepted.z) z = ZFileBytes(*accepted.z);
      if (accepted.u) u = UFileBytes(*accepted.u);
    } catch (const Refusal&) {
      continue;
    }
    // Under a fixed name: the name's own rules are checked above.
    if (accepted.z) fuzz::WriteFile("ZO1.QXT", z);
    if (accepted.u) fuzz::WriteFile("UO1.QXT", u);
    std::ostringstream messages;
    Diagnostics diagnostics(messages);
    RaceRecord back;
    FUZZ_CHECK(ReadRace(
        {fuzz::WorkDir(), std::string(kRace), accepted.z.has_value(), accepted.u.has_value()}, back,
        diagnostics));
    accepted.race = std::string(kRace);
    FUZZ_CHECK(back == accepted);
    FUZZ_CHECK(messages.str().empty());
  }
  return 0;
}
