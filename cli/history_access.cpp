/*
 * Gives the history commands their way to a recorded race: open the database, find the race, load
 * one pool's odds. ReadRecordedPool runs these steps in order for the commands that show a single
 * race, and the steps can also be called one by one. Database errors and empty results become a
 * CommandFailure whose message names the file or option concerned, so callers need not test for a
 * missing race or an empty history.
 */
#include "cli/history_access.h"

#include "cli/command_failure.h"
#include "forms/diagnostics.h"
#include "forms/output_file.h"

using history::HistoryStore;
using history::RaceDate;
using history::RecordedRace;

std::unique_ptr<HistoryStore> OpenHistory(const std::string& dbOption, bool create) {
  // An empty --db means the default path, which may itself be missing; only then does the command
  // ask for --db.
  const std::optional<std::string> path =
      dbOption.empty() ? history::DefaultHistoryPath() : std::optional<std::string>(dbOption);
  if (!path) {
    throw CommandFailure(CommandFailure::kBadInput,
                         "no history database: neither XDG_DATA_HOME nor HOME names an absolute "
                         "directory to keep it in, so --db must name it");
  }
  try {
    return std::make_unique<HistoryStore>(*path, create);
  } catch (const history::HistoryError& error) {
    // SQLite's own words ("file is not a database") do not say which file.
    const std::string what = error.what();
    const std::string shown = odds_io::ShownName(*path);
    // The path is put in front only when the message lacks it, so that it is not said twice.
    throw CommandFailure(CommandFailure::kFileProblem,
                         what.find(*path) == std::string::npos ? shown + ": " + what : what);
  }
}

void RefuseOutputOverInputs(const std::string& output, const HistoryStore& store,
                            const std::string& raceArgument, std::string_view command) {
  const std::optional<std::string> input =
      odds_io::OutputAmongInputs(output, [&](const auto& take) {
        // The empty suffix is the database itself; the others are the names SQLite gives its
        // write-ahead log, shared memory and rollback journal.
        for (const std::string_view beside : {"", "-wal", "-shm", "-journal"}) {
          take(store.path() + std::string(beside));
        }
        // RACE may be a path to an odds file as well as a bare name, so it is compared too.
        take(raceArgument);
      });
  if (input) {
    throw CommandFailure(CommandFailure::kBadInput,
                         output + ": " + odds_io::InputClash(output, *input, command));
  }
}

std::optional<RaceDate> DateOption(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const std::optional<RaceDate> date = history::ParseRaceDate(text);
  if (!date) throw CommandFailure(CommandFailure::kBadInput, "--date " + text + ": not YYYY-MM-DD");
  return date;
}

RecordedRace FindRaceOrFail(HistoryStore& store, const std::string& raceArgument,
                            const std::optional<RaceDate>& date) {
  // A path and a bare name come down to the same base name here, which is what the database is
  // searched for.
  const std::string baseName = history::BaseNameOfRaceArgument(raceArgument);
  std::optional<RecordedRace> race = history::FindRecordedRace(store, baseName, date);
  if (!race) {
    std::string message = store.path() + ": no race " + baseName + " recorded";
    if (date) message += " on " + history::FormatRaceDate(*date);
    throw CommandFailure(CommandFailure::kBadInput, message);
  }
  return *race;
}

history::OddsHistory LoadHistoryOrFail(HistoryStore& store, const RecordedRace& race,
                                       oddsfile::Pool pool) {
  history::OddsHistory history = history::LoadOddsHistory(store, race, pool);
  // No rows is a failure here, so a history that is returned has at least one snapshot and the
  // writers can rely on it.
  if (history.rows.empty()) {
    throw CommandFailure(
        CommandFailure::kBadInput,
        store.path() + ": no " + std::string(oddsfile::NameOf(pool)) + " odds of " + race.baseName +
            " on " + history::FormatRaceDate(race.date) + " recorded (its " +
            oddsfile::TypeLetter(oddsfile::InfoOf(pool).file) + " file was never read)");
  }
  return history;
}

RecordedPool ReadRecordedPool(const RaceArguments& arguments, std::string_view command,
                              WithSales sales) {
  // Checked before the database is opened, so a mistyped date is reported first.
  const std::optional<RaceDate> date = DateOption(arguments.date);
  // Dereferenced without a test: `bet` must already be a pool's name, which AddBetOption's check
  // and the default "win" see to.
  const oddsfile::Pool pool = *oddsfile::PoolFromName(arguments.bet);
  // Passes false for `create`, as this path only reads.
  const std::unique_ptr<HistoryStore> store = OpenHistory(arguments.db, false);
  RefuseOutputOverInputs(arguments.output, *store, arguments.race, command);
  RecordedPool recorded;
  // OpenHistory words its own errors; this covers those of the queries, which get the store's path
  // in front.
  try {
    const RecordedRace race = FindRaceOrFail(*store, arguments.race, date);
    recorded.history = LoadHistoryOrFail(*store, race, pool);
    if (sales == WithSales::kYes) recorded.sales = history::LoadPoolSales(*store, race, pool);
  } catch (const history::HistoryError& error) {
    throw CommandFailure(CommandFailure::kFileProblem, store->path() + ": " + error.what());
  }
  return recorded;
}

std::string RaceTitle(const RecordedRace& race) {
  const std::string& name = race.name[0].empty() ? race.name[1] : race.name[0];
  // Month and day are not padded, so 5 March reads "3月5日".
  return std::to_string(race.date.year) + "年" + std::to_string(race.date.month) + "月" +
         std::to_string(race.date.day) + "日 " + race.place + " " +
         std::to_string(race.raceNumber) + "R " + name;
}
