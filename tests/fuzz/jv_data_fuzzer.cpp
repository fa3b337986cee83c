// The racing authority's odds records of any bytes: never a crash; a race
// the reader takes has a place to name, and written back as records it reads
// as the same race, and writes as the same records again.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "feed/jv_data_input.h"
#include "feed/jv_data_output.h"
#include "forms/diagnostics.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<RaceRecord> Read(const std::string& text) {
  std::istringstream in(text);
  std::ostringstream messages;
  odds_io::Diagnostics diagnostics(messages);
  std::vector<RaceRecord> races;
  feed::ReadJvDataRaces(in, "input", diagnostics, [&races](const odds_io::InputRace& input) {
    FUZZ_CHECK(!input.where.empty());
    races.push_back(input.race);
    return true;
  });
  return races;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (RaceRecord& race : Read(text)) {
    const feed::JvRecords records = feed::JvDataRecordsOf(race);
    // Every race read names a JRA course and has a part.
    FUZZ_CHECK(!records.refusal);
    const std::vector<RaceRecord> back = Read(records.records);
    FUZZ_CHECK(back.size() == 1);
    // The totals of a record's pools not on sale come back as on sale with
    // what the record gave; every odds part comes back as it was.
    RaceRecord again = back.front();
    again.m.reset();
    race.m.reset();
    FUZZ_CHECK(again == race);
    FUZZ_CHECK(feed::JvDataRecordsOf(back.front()).records == records.records);
  }
  return 0;
}
