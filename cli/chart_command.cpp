/*
 * Builds the data of a chart from a race's recorded history, as odds or as money, and writes it
 * drawn to the output file. Run reads the pool, picks ChartOf or MoneyChartOf, warns of missing
 * fonts and then streams the drawing into an OutputFile. In both kinds of chart the minutes and
 * the values of each line run in step with the history's rows, so one index means the same time
 * throughout. Failures leave Run as CommandFailure, which the command's callback turns into the
 * exit status.
 */
#include "cli/commands.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "chart/odds_chart.h"
#include "cli/big_bet_options.h"
#include "cli/chart_drawer.h"
#include "cli/command_failure.h"
#include "cli/history_access.h"
#include "cli/history_options.h"
#include "cli/money_flow.h"
#include "forms/output_file.h"
#include "history/pool_sales.h"
#include "oddsfile/file_kind_set.h"
#include "oddsfile/odds_file_layout.h"

using chart::ChartData;

namespace {
constexpr int kMinutesPerHour = 60;
}  // namespace

ChartData ChartOf(const history::OddsHistory& history, std::size_t top) {
  ChartData data;
  data.title = RaceTitle(history.race) + " " + std::string(oddsfile::InfoOf(history.pool).label);
  for (const history::HistoryRow& row : history.rows) {
    // A reading of 14:05 becomes 14 * 60 + 5 = 845.
    data.minutes.push_back(row.hour * kMinutesPerHour + row.minute);
  }
  for (const std::size_t column : history::MostPopularColumns(history, top)) {
    chart::ChartLine line;
    line.label = history::ColumnLabel(history.columns[column], history.pool);
    for (const history::HistoryRow& row : history.rows) {
      // One value is pushed per row, an empty one included: skipping it would shift the later odds
      // to earlier times. `upper` gets its value in the same pass and stays empty for pools
      // without ranges, which is how a line of single values is told from a band.
      line.odds.push_back(row.odds[column]);
      // Odds given as a range (place, wide) are drawn as their lower and upper
      // bound.
      if (oddsfile::InfoOf(history.pool).range) line.upper.push_back(row.oddsMax[column]);
    }
    data.lines.push_back(std::move(line));
  }
  return data;
}

namespace {

// The warning of a missing font names this many characters at most.
constexpr std::size_t kMostCharactersNamed = 8;

// The most lines a chart can draw: one per record of the largest section of
// the kinds of file the history holds.
int MostLines() {
  // The result is the upper limit of --top. It is taken over every kind of file, since the pool is
  // not yet known when the options are set up.
  std::size_t most = 0;
  for (const oddsfile::FileKind kind : oddsfile::kEveryFileKind) {
    for (const oddsfile::SectionLayout& section : oddsfile::LayoutOf(kind).sections) {
      most = std::max(most, section.capacity);
    }
  }
  return static_cast<int>(most);
}

// Kept in shared ownership by the command's callback, because the parser writes into these fields
// after AddChartCommand has returned.
struct ChartArguments : RaceArguments {
  std::size_t top = 8;
  bool money = false;
  BigBetOptions bigBets;
};

// Stakes over time, a line per horse or combination (the most popular at
// the last snapshot), its big bets marked; shares where no totals were
// recorded.
ChartData MoneyChartOf(const history::OddsHistory& history,
                       const std::vector<history::PoolSales>& sales, const money::BigBetRule& rule,
                       std::size_t top) {
  // The same column list goes to FlowOf and makes the lines below, so entry i of a reading belongs
  // to line i. Changing the order or number of either one alone would put stakes on the wrong
  // horse.
  FlowChoice choice;
  choice.columns = history::MostPopularColumns(history, top);
  const MoneyFlow flow = FlowOf(history, sales, rule, choice);
  ChartData data;
  // The scale, the title and the values all follow flow.totals, so yen and shares never mix in one
  // chart.
  data.scale = flow.totals ? chart::ChartScale::kYen : chart::ChartScale::kShare;
  data.title = RaceTitle(history.race) + " " + std::string(oddsfile::InfoOf(history.pool).label) +
               (flow.totals ? " stakes (yen)" : " shares (no totals recorded)");
  for (const history::HistoryRow& row : history.rows) {
    data.minutes.push_back(row.hour * kMinutesPerHour + row.minute);
  }
  for (const std::size_t column : *choice.columns) {
    chart::ChartLine line;
    line.label = history::ColumnLabel(history.columns[column], history.pool);
    data.lines.push_back(std::move(line));
  }
  // `time` indexes the readings and is also what `marked` stores, as an index into data.minutes.
  // This holds as long as FlowOf gives one reading per history row, in the same order.
  for (std::size_t time = 0; time < flow.readings.size(); ++time) {
    const FlowReading& reading = flow.readings[time];
    for (std::size_t i = 0; i < data.lines.size(); ++i) {
      const FlowEntry& entry = reading.entries[i];
      std::optional<double> value;
      // An entry without a stake still pushes an empty value, which keeps the line in step with
      // the minutes.
      if (entry.stake) value = flow.totals ? entry.stake->yen : entry.stake->share;
      data.lines[i].odds.push_back(value);
      // An entry may have no change to judge; it is then not marked.
      if (entry.change && entry.change->bigBet) data.lines[i].marked.push_back(time);
    }
  }
  return data;
}

// A chart whose title has characters no installed font has shows boxes:
// told, and drawn all the same.
void WarnOfMissingFonts(const ChartDrawer& drawer, const std::string& output,
                        const ChartData& chart) {
  const std::vector<std::string> missing = drawer.CharactersWithoutFont(chart);
  if (missing.empty()) return;
  std::string named;
  // With 10 characters missing, the first 8 are named and "…" follows; with exactly 8 there is no
  // ellipsis.
  for (std::size_t i = 0; i < missing.size() && i < kMostCharactersNamed; ++i) named += missing[i];
  if (missing.size() > kMostCharactersNamed) named += "…";
  std::cerr << "tarvex-odds: " << output << ": warning: no installed font has the characters "
            << named
            << ", which the chart shows as boxes; install a font with Japanese, such as Debian's "
               "fonts-noto-cjk\n";
}

void Run(const ChartArguments& arguments) {
  // The sales are asked for only with --money; ChartOf does not use them.
  const RecordedPool recorded =
      ReadRecordedPool(arguments, "chart", arguments.money ? WithSales::kYes : WithSales::kNo);
  const history::OddsHistory& history = recorded.history;
  const ChartData chart = arguments.money
                              ? MoneyChartOf(history, recorded.sales,
                                             arguments.bigBets.RuleFor(history.pool), arguments.top)
                              : ChartOf(history, arguments.top);
  // The module is loaded and the fonts are asked about before the output is opened, so a failure
  // there ends the command without touching the file.
  const ChartDrawer drawer;
  WarnOfMissingFonts(drawer, arguments.output, chart);
  odds_io::OutputFile out(arguments.output);
  if (!out.IsOpen()) {
    throw CommandFailure(CommandFailure::kFileProblem, out.name() + ": " + out.error());
  }
  try {
    // A false result tells the drawing to give up once a write has failed; it comes back as the
    // ChartError caught below.
    drawer.WriteChart(arguments.output, chart, [&out](std::string_view bytes) {
      out.Write(bytes);
      return !out.Failed();
    });
  } catch (const chart::ChartError& error) {
    // The file's own failure says more than the drawing's.
    if (!out.Failed()) throw CommandFailure(CommandFailure::kFileProblem, error.what());
  }
  // When the write itself failed, the ChartError above was dropped, and this check is left to
  // report it in the file's own words.
  if (!out.Finish()) {
    throw CommandFailure(CommandFailure::kFileProblem, out.name() + ": " + out.error());
  }
}

}  // namespace

void AddChartCommand(CLI::App& app, int& status) {
  auto arguments = std::make_shared<ChartArguments>();
  CLI::App* command = app.add_subcommand(
      "chart",
      "Draw a race's recorded odds over the as-of times (log scale), one line per horse or pair, "
      "as a PNG or an SVG.");
  AddHistoryDayOptions(command, arguments->db, arguments->date);
  AddBetOption(command, arguments->bet,
               "Which odds (default: win); place and wide are drawn as a band from the lower to "
               "the upper bound");
  command
      ->add_option("--top", arguments->top,
                   "How many lines: the most popular at the last snapshot (default: 8)")
      ->check(CLI::Range(1, MostLines()));
  // Kept so that both big-bet options can be tied to it: given without --money, they are a usage
  // error.
  CLI::Option* money = command->add_flag(
      "--money", arguments->money,
      "Draw the money instead: each line's stake in yen over time (its share of the pool where "
      "no totals were recorded), big bets marked with a ring; place and wide from the lower "
      "bound of each range");
  AddBigBetOptions(command, arguments->bigBets)->needs(money);
  // AddBigBetOptions returns only --big-times, so --big-yen is looked up by name. This has to come
  // after that call, as get_option throws for an option not yet added.
  command->get_option("--big-yen")->needs(money);
  command->add_option("-o,--output", arguments->output, "FILE.png or FILE.svg")->required();
  AddRaceArgument(command, arguments->race);
  // `status` is held by reference and must outlive the parsing.
  command->callback(
      [arguments, &status] { status = ExitStatusOfCommand([&] { Run(*arguments); }); });
}
