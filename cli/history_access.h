#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "history/history_query.h"
#include "history/history_store.h"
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

// "2024年11月24日 東京 11R ジャパンカップ（Ｇ１）": the name is the first
// name part, or the second where the first is blank.
std::string RaceTitle(const history::RecordedRace& race);
