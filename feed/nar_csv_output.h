#pragma once

// Races written as local racing's odds table, which the table's reader
// takes back: for tests, and for tools that read such tables.

#include <string>

#include "race/race_record.h"

namespace feed {

// The race's rows: every odds value of its pools, by pool in the pool
// table's order, with each pool's popularity worked out from its odds. A
// table holds no sales, meeting, time or race name: those are not written.
std::string NarCsvRows(const RaceRecord& race);

}  // namespace feed
