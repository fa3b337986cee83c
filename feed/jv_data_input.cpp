#include "feed/jv_data_input.h"

namespace feed {

void ReadJvDataRaces(std::istream&, std::string_view source, odds_io::Diagnostics& diagnostics,
                     const odds_io::RaceTaker&) {
  diagnostics.Report(odds_io::Problem::kBadInput, std::string(source), "", "not read yet");
}

}  // namespace feed
