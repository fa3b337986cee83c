#pragma once

// The options of the commands that show a recorded race: --db and --date
// for its day, --bet and RACE.

#include <string>

#include "cli/commands.h"
#include "oddsfile/file_kind_set.h"
#include "oddsfile/pool_table.h"

inline void AddHistoryDayOptions(CLI::App* command, std::string& db, std::string& date) {
  command->add_option("--db", db, "The history database (default as for record)");
  command->add_option("--date", date,
                      "The race day, YYYY-MM-DD (default: the latest day recorded of the race)");
}

// --bet, a pool's name; `help` says what the command shows of each pool.
inline void AddBetOption(CLI::App* command, std::string& bet, const std::string& help) {
  command->add_option("--bet", bet, help)->check(CLI::IsMember(oddsfile::EveryPoolName()));
}

inline void AddRaceArgument(CLI::App* command, std::string& race) {
  command
      ->add_option("RACE", race,
                   "A race's base name (O0511.QXT) or the path of its " +
                       oddsfile::TypeLettersInWords(oddsfile::EveryFileKind()) + " file")
      ->required();
}
