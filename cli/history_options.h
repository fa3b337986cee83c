#pragma once

// --db and --date, as the commands that show a recorded race day take them.

#include <string>

#include "cli/commands.h"

inline void AddHistoryDayOptions(CLI::App* command, std::string& db, std::string& date) {
  command->add_option("--db", db, "The history database (default as for record)");
  command->add_option("--date", date,
                      "The race day, YYYY-MM-DD (default: the latest day recorded of the race)");
}
