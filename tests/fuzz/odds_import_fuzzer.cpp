// Races given to import as JSON or CSV of any bytes: never a crash, and
// whatever is written reads back, through the viewer's readers, as the race
// that was accepted; the quick reading of a line agrees with the full one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "forms/diagnostics.h"
#include "forms/race_input.h"
#include "forms/race_json.h"
#include "forms/race_json_events.h"
#include "forms/race_source.h"
#include "oddsfile/odds_file_shape.h"
#include "race/race_writing.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kRace = "O1.QXT";

// Each race handed on is checked before the next is read, as import writes it.
bool CheckRace(const odds_io::InputRace& input) {
  using namespace odds_io;
  RaceRecord accepted = input.race;
  std::string z;
  std::string u;
  try {
    CheckRaceName(accepted.race);
    if (accepted.z) z = ZFileBytes(*accepted.z);
    if (accepted.u) u = UFileBytes(*accepted.u);
  } catch (const Refusal& refusal) {
    // Every refusal has a place in the input to name.
    PlaceOf(input, refusal.ref());
    return true;
  }
  // Under a fixed name: the name's own rules are checked above.
  if (accepted.z) fuzz::WriteFile("ZO1.QXT", z);
  if (accepted.u) fuzz::WriteFile("UO1.QXT", u);
  std::ostringstream messages;
  Diagnostics diagnostics(messages);
  RaceRecord back;
  FUZZ_CHECK(ReadRace({fuzz::WorkDir(), std::string(kRace), KindsOf(accepted)}, back, diagnostics));
  accepted.race = std::string(kRace);
  // A Z file import writes is always whole; a U file with fewer pairs than
  // its horses make is one cut short by the rule (import warns of it).
  if (accepted.u && back.u) {
    const bool cutShort = accepted.u->quinella.size() <
                          PromisedOddsRecords(oddsfile::FileKind::U, accepted.u->header.horseCount);
    FUZZ_CHECK((back.u->shape == OddsFileShape::CutShort) == cutShort);
    accepted.u->shape = back.u->shape;
  }
  FUZZ_CHECK(back == accepted);
  FUZZ_CHECK(messages.str().empty());
  return true;
}

// The quick reading of a JSON line takes only what the full reading gives
// alike.
void CheckQuickReading(std::string_view text) {
  using namespace odds_io;
  const std::optional<RaceRecord> quick = PlainRaceFromJson(text);
  if (!quick) return;
  std::optional<RaceRecord> full;
  try {
    full = RaceFromJson(Json::parse(text));
  } catch (const Json::exception&) {
  } catch (const Refusal&) {
  }
  FUZZ_CHECK(full && *full == *quick);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace odds_io;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckQuickReading(text);
  std::istringstream in(text);
  std::ostringstream refused;
  Diagnostics diagnostics(refused);
  try {
    ReadInputRaces(in, "input", diagnostics, CheckRace);
  } catch (const LocatedError& error) {
    // The reading stops with a place to name.
    FUZZ_CHECK(!error.where().empty());
  }
  return 0;
}
