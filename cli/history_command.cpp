/*
 * Adds the history subcommand, which prints the recorded odds of one pool of a race, snapshot by
 * snapshot. Parsing fills a shared HistoryArguments; the callback runs Run, which loads the
 * history, formats it into memory and then writes it out. --top and --all travel on as a
 * ColumnChoice, and each writer settles for itself what neither of them means.
 */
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

namespace {

enum class HistoryFormat { kTable, kCsv, kJson };

struct HistoryArguments : RaceArguments {
  HistoryFormat format = HistoryFormat::kTable;
  bool all = false;
  std::optional<std::size_t> top;
};

void Run(const HistoryArguments& arguments) {
  // Sales are not asked for, as no format here shows them. The history is moved out of the
  // temporary RecordedPool, so it does not dangle.
  const history::OddsHistory history =
      ReadRecordedPool(arguments, "history", WithSales::kNo).history;
  const ColumnChoice choice{arguments.top, arguments.all};
  // Formatted whole first, so that the output is written only once the text is complete.
  std::ostringstream text;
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
  WriteOutputOrFail(arguments.output, text.view());
}

}  // namespace

void AddHistoryCommand(CLI::App& app, int& status) {
  auto arguments = std::make_shared<HistoryArguments>();
  CLI::App* command = app.add_subcommand(
      "history",
      "Show a race's recorded odds: one row per snapshot, one column per horse or combination.");
  AddHistoryDayOptions(command, arguments->db, arguments->date);
  AddBetOption(command, arguments->bet, "Which odds (default: win)");
  odds_io::AddChoiceOption<HistoryFormat>(
      command, "--format", arguments->format,
      {{"table", HistoryFormat::kTable},
       {"csv", HistoryFormat::kCsv},
       {"json", HistoryFormat::kJson}},
      "table (default): 80 columns, the ten most popular at the last snapshot; csv: one row "
      "per snapshot, one column per horse or combination; json: the race and its snapshots");
  // Changes only the table, since csv and json have every column by default.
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
  AddRaceArgument(command, arguments->race);
  command->callback(
      [arguments, &status] { status = ExitStatusOfCommand([&] { Run(*arguments); }); });
}
