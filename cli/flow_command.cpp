/*
 * Adds the flow subcommand, which reports how the money in one pool of a recorded race moved from
 * reading to reading. Parsing fills a shared FlowArguments, and the callback hands it to Run. Run
 * reads the odds history together with the pool's sales, computes the flow once, and passes that
 * one result to the writer of the chosen format. Failures leave Run as exceptions, and the
 * callback turns the outcome into the exit status.
 */
#include "cli/commands.h"

#include <optional>
#include <sstream>

#include "cli/big_bet_options.h"
#include "cli/choice_option.h"
#include "cli/command_failure.h"
#include "cli/history_access.h"
#include "cli/history_options.h"
#include "cli/money_flow.h"
#include "forms/output_file.h"

namespace {

enum class FlowFormat { kTable, kCsv, kJson };

// Derives from RaceArguments so that ReadRecordedPool can take it as it is.
struct FlowArguments : RaceArguments {
  FlowFormat format = FlowFormat::kTable;
  bool all = false;
  std::optional<std::size_t> top;
  BigBetOptions bigBets;
};

void Run(const FlowArguments& arguments) {
  const RecordedPool recorded = ReadRecordedPool(arguments, "flow", WithSales::kYes);
  const MoneyFlow flow =
      FlowOf(recorded.history, recorded.sales, arguments.bigBets.RuleFor(recorded.history.pool),
             {std::nullopt, arguments.top, arguments.all});
  // The text is built in full before the output is touched, so a failure while reading or
  // formatting writes nothing.
  std::ostringstream text;
  switch (arguments.format) {
    case FlowFormat::kTable:
      WriteFlowTable(text, flow);
      break;
    case FlowFormat::kCsv:
      WriteFlowCsv(text, flow);
      break;
    case FlowFormat::kJson:
      WriteFlowJson(text, flow);
      break;
  }
  WriteOutputOrFail(arguments.output, text.view());
}

}  // namespace

void AddFlowCommand(CLI::App& app, int& status) {
  auto arguments = std::make_shared<FlowArguments>();
  CLI::App* command = app.add_subcommand(
      "flow",
      "Show where a race's money went, reading by reading: the pool's total and new money, each "
      "horse's (or the top combinations') stake, share and new money, big bets marked.");
  AddHistoryDayOptions(command, arguments->db, arguments->date);
  AddBetOption(command, arguments->bet,
               "Which pool (default: win); place and wide from the lower bound of each range");
  odds_io::AddChoiceOption<FlowFormat>(
      command, "--format", arguments->format,
      {{"table", FlowFormat::kTable}, {"csv", FlowFormat::kCsv}, {"json", FlowFormat::kJson}},
      "table (default): a block per reading; csv: a row per reading and horse or combination; "
      "json: the race, the big-bet rule and its readings");
  CLI::Option* all = command->add_flag(
      "--all", arguments->all,
      "Every combination at each reading (by default a pool of horses shows every horse, a pool "
      "of combinations the 10 with the most new money)");
  command
      ->add_option("--top", arguments->top,
                   "Only the N with the most new money at each reading, most first")
      ->check(CLI::PositiveNumber)
      ->excludes(all);
  // Binds to the `bigBets` member, from which Run later takes the rule.
  AddBigBetOptions(command, arguments->bigBets);
  command->add_option("-o,--output", arguments->output,
                      "the file to write (default: standard output)");
  AddRaceArgument(command, arguments->race);
  command->callback(
      [arguments, &status] { status = ExitStatusOfCommand([&] { Run(*arguments); }); });
}
