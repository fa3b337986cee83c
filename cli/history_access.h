#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_query.h"
#include "history/history_store.h"
#include "history/pool_sales.h"
#include "oddsfile/pool_table.h"

// What the history and chart subcommands share: the database, the race
// asked for, and the failures they end with.
std::unique_ptr<history::HistoryStore> OpenHistory(const std::string& dbOption, bool create);

// Refuses (as bad usage) an -o that names the database `command` reads, one
// of the files SQLite keeps beside it, or the odds file named as the race.
void RefuseOutputOverInputs(const std::string& output, const history::HistoryStore& store,
                            const std::string& raceArgument, std::string_view command);

// --date, checked; none when not given.
std::optional<history::RaceDate> DateOption(const std::string& text);

history::RecordedRace FindRaceOrFail(history::HistoryStore& store, const std::string& raceArgument,
                                     const std::optional<history::RaceDate>& date);

// The race's odds of one pool; a race without any fails.
history::OddsHistory LoadHistoryOrFail(history::HistoryStore& store,
                                       const history::RecordedRace& race, oddsfile::Pool pool);

// What a command that shows one recorded race is given: --db, --date,
// --bet (checked already as a pool's name), -o and RACE.
struct RaceArguments {
  std::string db;
  std::string date;
  std::string bet = "win";
  std::string output;
  std::string race;
};

enum class WithSales : bool { kNo, kYes };

// The race's odds of the pool asked for, and the pool's sales where asked.
struct RecordedPool {
  history::OddsHistory history;
  std::vector<history::PoolSales> sales;
};

// Opens the database, refuses an -o over what `command` reads, and reads the
// race; a failure of any step ends the command.
RecordedPool ReadRecordedPool(const RaceArguments& arguments, std::string_view command,
                              WithSales sales);

// "2024年11月24日 東京 11R ジャパンカップ（Ｇ１）": the name is the first
// name part, or the second where the first is blank.
std::string RaceTitle(const history::RecordedRace& race);
