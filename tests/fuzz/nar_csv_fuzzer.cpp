// Local racing's odds table of any bytes: never a crash; every refusal has a
// place; and a race the files can hold, written back as the table, reads as
// the same race.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "feed/nar_csv_input.h"
#include "feed/nar_csv_output.h"
#include "feed/nar_csv_table.h"
#include "forms/diagnostics.h"
#include "race/race_writing.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool CheckRace(const odds_io::InputRace& input) {
  using namespace odds_io;
  try {
    CheckRaceName(input.race.race);
    ForEachPart(input.race,
                [](oddsfile::FileKind kind, const auto& part) { (void)FileBytes(kind, part); });
  } catch (const Refusal& refusal) {
    FUZZ_CHECK(!PlaceOf(input, refusal.ref()).empty());
    return true;
  }
  std::istringstream table(feed::NarCsvHeaderRow() + feed::NarCsvRows(input.race));
  std::ostringstream messages;
  Diagnostics diagnostics(messages);
  int races = 0;
  feed::ReadNarCsvRaces(table, "written", diagnostics, [&](const InputRace& back) {
    ++races;
    FUZZ_CHECK(back.race == input.race);
    return true;
  });
  FUZZ_CHECK(races == 1);
  FUZZ_CHECK(messages.str().empty());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace odds_io;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream refused;
  Diagnostics diagnostics(refused);
  try {
    feed::ReadNarCsvRaces(in, "input", diagnostics, CheckRace);
  } catch (const LocatedError& error) {
    // The reading stops with a reason.
    FUZZ_CHECK(std::string(error.what()).size() > 0);
  }
  return 0;
}
