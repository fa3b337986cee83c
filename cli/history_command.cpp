#include "cli/commands.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>

#include "cli/choice_option.h"
#include "cli/command_failure.h"
#include "cli/history_access.h"
#include "cli/history_formats.h"
#include "cli/history_options.h"
#include "forms/output_file.h"
#include "oddsfile/file_kind_set.h"

namespace {

enum class HistoryFormat { kTable, kCsv, kJson };

struct HistoryArguments {
  std::string db;
  std::string date;
  std::string bet = "win";
  HistoryFormat format = HistoryFormat::kTable;
  bool all = false;
  std::optional<std::size_t> top;
  std::string output;
  std::string race;
};

void Run(const HistoryArguments& arguments) {
  const std::optional<history::RaceDate> date = DateOption(arguments.date);
  const oddsfile::Pool pool = *oddsfile::PoolFromName(arguments.bet);
  const std::unique_ptr<history::HistoryStore> store = OpenHistory(arguments.db, false);
  RefuseOutputOverInputs(arguments.output, *store, arguments.race, "history");
  std::ostringstream text;
  try {
    const history::RecordedRace race = FindRaceOrFail(*store, arguments.race, date);
    const history::OddsHistory history = LoadHistoryOrFail(*store, race, pool);
    const ColumnChoice choice{arguments.top, arguments.all};
    switch (arguments.format) {
      case HistoryFormat::kTable:
        WriteHistoryTable(text, history, choice);
        break;
      case HistoryFormat::kCsv:
        WriteHistoryCsv(text, history, choice);
        break;
      case HistoryFormat::kJson:
        WriteHistoryJson(text, history, choice);
        break;
    }
  } catch (const history::HistoryError& error) {
    throw CommandFailure(CommandFailure::kFileProblem, store->path() + ": " + error.what());
  }
  WriteOutputOrFail(arguments.output, text.view());
}

}  // namespace

void AddHistoryCommand(CLI::App& app, int& status) {
  auto arguments = std::make_shared<HistoryArguments>();
  CLI::App* command = app.add_subcommand(
      "history",
      "Show a race's recorded odds: one row per snapshot, one column per horse or combination.");
  AddHistoryDayOptions(command, arguments->db, arguments->date);
  command->add_option("--bet", arguments->bet, "Which odds (default: win)")
      ->check(CLI::IsMember(oddsfile::EveryPoolName()));
  odds_io::AddChoiceOption<HistoryFormat>(
      command, "--format", arguments->format,
      {{"table", HistoryFormat::kTable},
       {"csv", HistoryFormat::kCsv},
       {"json", HistoryFormat::kJson}},
      "table (default): 80 columns, the ten most popular at the last snapshot; csv: one row "
      "per snapshot, one column per horse or combination; json: the race and its snapshots");
  CLI::Option* all =
      command->add_flag("--all", arguments->all, "table: every horse or combination, however wide");
  command
      ->add_option("--top", arguments->top,
                   "Only the N most popular at the last snapshot, most popular first (every "
                   "format)")
      ->check(CLI::PositiveNumber)
      ->excludes(all);
  command->add_option("-o,--output", arguments->output,
                      "the file to write (default: standard output)");
  command
      ->add_option("RACE", arguments->race,
                   "A race's base name (O0511.QXT) or the path of its " +
                       oddsfile::TypeLettersInWords(oddsfile::EveryFileKind()) + " file")
      ->required();
  command->callback(
      [arguments, &status] { status = ExitStatusOfCommand([&] { Run(*arguments); }); });
}
