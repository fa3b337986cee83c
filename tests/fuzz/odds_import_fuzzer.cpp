// Races given to import as JSON or CSV of any bytes: never a crash, and
// whatever is written reads back, through the viewer's readers, as the race
// that was accepted; the quick reading of a line agrees with the full one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "forms/diagnostics.h"
#include "forms/race_input.h"
#include "forms/race_json.h"
#include "forms/race_json_events.h"
#include "forms/race_source.h"
#include "oddsfile/odds_file_shape.h"
#include "race/odds_rows.h"
#include "race/race_writing.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kRace = "O1.QXT";

// A part's records in the order its file keeps them: by their numbers, an
// unordered pool's numbers rising.
void PutInFileOrder(oddsfile::FileKind kind, RaceRecord& race) {
  const auto pool = OnlyPoolOf(kind);
  const bool unordered = pool && !oddsfile::InfoOf(*pool).ordered;
  if (race.w && kind == oddsfile::FileKind::W) {
    for (WideOdds& p : race.w->wide) {
      if (p.first > p.second) std::swap(p.first, p.second);
    }
    std::stable_sort(race.w->wide.begin(), race.w->wide.end(), [](const auto& a, const auto& b) {
      return std::pair(a.first, a.second) < std::pair(b.first, b.second);
    });
  }
  ForEachPartSlot(race, [&](oddsfile::FileKind each, auto& slot) {
    using Part = typename std::decay_t<decltype(slot)>::value_type;
    if constexpr (std::is_same_v<Part, PoolPart>) {
      if (each != kind || !slot) return;
      const bool triple = oddsfile::InfoOf(PoolOfPart(kind)).numbers == 3;
      for (ComboOdds& c : slot->odds) {
        if (!unordered) continue;
        std::vector<int> numbers = {c.first, c.second};
        if (triple) numbers.push_back(c.third);
        std::sort(numbers.begin(), numbers.end());
        c.first = numbers[0];
        c.second = numbers[1];
        if (triple) c.third = numbers[2];
      }
      std::stable_sort(slot->odds.begin(), slot->odds.end(), [](const auto& a, const auto& b) {
        return std::tuple(a.first, a.second, a.third) < std::tuple(b.first, b.second, b.third);
      });
    } else if constexpr (std::is_same_v<Part, MPart>) {
      if (each != kind || !slot) return;
      std::stable_sort(slot->totals.begin(), slot->totals.end(),
                       [](const auto& a, const auto& b) { return a.pool < b.pool; });
    }
  });
}

// Each race handed on is checked before the next is read, as import writes it.
bool CheckRace(const odds_io::InputRace& input) {
  using namespace odds_io;
  RaceRecord accepted = input.race;
  std::vector<std::pair<oddsfile::FileKind, std::string>> files;
  try {
    CheckRaceName(accepted.race);
    ForEachPart(accepted, [&files](oddsfile::FileKind kind, const auto& part) {
      files.emplace_back(kind, FileBytes(kind, part));
    });
  } catch (const Refusal& refusal) {
    // Every refusal has a place in the input to name.
    PlaceOf(input, refusal.ref());
    return true;
  }
  // Under a fixed name: the name's own rules are checked above.
  for (const auto& [kind, bytes] : files) {
    fuzz::WriteFile(oddsfile::TypeLetter(kind) + std::string(kRace), bytes);
  }
  std::ostringstream messages;
  Diagnostics diagnostics(messages);
  RaceRecord back;
  FUZZ_CHECK(ReadRace({fuzz::WorkDir(), std::string(kRace), KindsOf(accepted)}, back, diagnostics));
  accepted.race = std::string(kRace);
  // A Z, B or M file import writes is always whole; one of a pool that
  // promises every combination is cut short by the rule when it has fewer
  // (import warns of a U file's).
  ForEachPartSlot(accepted, [&](oddsfile::FileKind kind, auto& part) {
    if (!part) return;
    PutInFileOrder(kind, accepted);
    const std::size_t given = OddsRows(kind, *part).size();
    const bool cutShort =
        kind != oddsfile::FileKind::Z && given < PromisedOddsRecords(kind, part->header.horseCount);
    ForEachPartSlot(back, [&](oddsfile::FileKind each, auto& read) {
      if (each != kind || !read) return;
      FUZZ_CHECK((read->shape == OddsFileShape::CutShort) == cutShort);
      part->shape = read->shape;
    });
  });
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
