// tarvex-odds check: the takeout each pool implies and what looks wrong.

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/choice_option.h"
#include "cli/commands.h"
#include "forms/diagnostics.h"
#include "forms/race_check.h"
#include "forms/race_json.h"
#include "forms/race_source.h"
#include "text/fixed_text.h"

using text::FixedText;

namespace {

enum class CheckFormat { kTable, kJson };

// Filled by the parser and read by RunCheck. `rates` holds the --takeout values by pool, for
// CheckRace.
struct CheckOptions {
  CheckFormat format = CheckFormat::kTable;
  odds_io::TakeoutRates rates;
  std::vector<std::string> paths;
};

constexpr double kPercent = 100.0;
// The table's note of a pool's combinations without odds lists this many;
// JSON lists every one.
constexpr std::size_t kWithoutOddsShown = 20;

// "bracket_exacta=25" (or "25%"): the pool and its rate as a fraction; an
// error in words otherwise.
std::string ParseTakeout(const std::string& given, odds_io::TakeoutRates* rates) {
  // Without a "=" `equals` is npos and `name` is the whole text. Both are tested before use: npos
  // + 1 would wrap to 0 and read the name as the rate.
  const std::size_t equals = given.find('=');
  const std::string name = given.substr(0, equals);
  const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromName(name);
  if (equals == std::string::npos || !pool) {
    return "\"" + given + "\" must be POOL=PERCENT, POOL one of " + oddsfile::PoolNamesInWords();
  }
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(*pool);
  if (!odds_io::IsSummed(info) && !odds_io::IsSummedByItsRange(info)) {
    return "\"" + given + "\": " + std::string(info.name) +
           " has no takeout to hold, its ranges giving no one sum";
  }
  std::string_view rate = std::string_view(given).substr(equals + 1);
  // One percent sign is dropped, so "25%" and "25" mean the same.
  if (rate.ends_with('%')) rate.remove_suffix(1);
  double percent = 0;
  // from_chars stops at the first character it cannot use and reports no error for that, so `end`
  // is compared with the end of the text. "25x" parses as 25 and is refused for the "x" left over.
  const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), percent);
  if (rate.empty() || error != std::errc() || end != rate.data() + rate.size() || percent < 0 ||
      percent >= kPercent) {
    return "\"" + given + "\" must give a percent from 0 to below 100";
  }
  // A null `rates` makes this a test alone, as the option's check uses it. Otherwise
  // "bracket_exacta=25" stores 0.25 at the pool's index, and a later rate for the same pool
  // replaces an earlier one.
  if (rates != nullptr) (*rates)[static_cast<std::size_t>(*pool)] = percent / kPercent;
  return {};
}

// "20% win, 22.5% bracket quinella and quinella": each pool check sums, in
// words, after its usual takeout.
std::string UsualTakeouts() {
  // Each run is a takeout with the names of neighbouring pools that share it. Only the last run is
  // compared, so the grouping depends on the order of EveryPool: equal takeouts with another
  // between them make two runs.
  std::vector<std::pair<double, std::vector<std::string>>> runs;
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    if (!odds_io::IsSummed(info)) continue;
    std::string words(info.name);
    std::ranges::replace(words, '_', ' ');
    // Takeouts of 0.2, 0.225 and 0.225 in a row open two runs, the second with two names.
    if (runs.empty() || runs.back().first != info.takeout) runs.push_back({info.takeout, {}});
    runs.back().second.push_back(std::move(words));
  }

  std::string text;
  for (const auto& [takeout, names] : runs) {
    FixedText<16> percent;
    percent.Format("%g%%", takeout * kPercent);
    text += (text.empty() ? "" : ", ") + std::string(percent.view()) + " ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The last name is joined with "and", those before it with commas: "a, b and c".
      if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
      text += names[i];
    }
  }
  return text;
}

// "22.5% wide": the pools whose takeout comes from their ranges.
std::string RangeTakeouts() {
  std::string text;
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    // The complement of UsualTakeouts, which lists the pools summed directly; the help text quotes
    // both.
    if (!odds_io::IsSummedByItsRange(info)) continue;
    FixedText<16> percent;
    percent.Format("%g%%", info.takeout * kPercent);
    text += (text.empty() ? "" : ", ") + std::string(percent.view()) + " " + std::string(info.name);
  }
  return text;
}

// "22.5%".
std::string Rate(double fraction) {
  FixedText<16> percent;
  // %g keeps six significant digits and no trailing zeros, which hides the rounding of the
  // multiplication: 0.2 gives "20%", not "20.0000%".
  percent.Format("%g%%", fraction * kPercent);
  return std::string(percent.view());
}

// "5 points".
std::string TolerancePoints() {
  FixedText<16> points;
  points.Format("%g points", odds_io::kTakeoutTolerance * kPercent);
  return std::string(points.view());
}

std::string TableRow(const odds_io::RaceCheck& race, const odds_io::PoolCheck& pool) {
  FixedText<160> row;
  // A pool with no implied takeout keeps the dash. It is formatted as text first so that the dash
  // and a percentage fill the same column of 8.
  FixedText<16> takeout("-");
  if (pool.takeout) takeout.Format("%.1f%%", *pool.takeout * kPercent);
  // The widths match the header RunCheck prints, so change them together. They are minimums: a
  // longer race or pool name pushes the rest of its row to the right. The temporary string of the
  // pool's name lives until Format returns, which keeps its c_str() valid.
  row.Format("%-16s %-16s %5d %10.4f %8s %6.1f%%\n", race.race.c_str(),
             std::string(oddsfile::NameOf(pool.pool)).c_str(), pool.odds, pool.inverseSum,
             takeout.c_str(), pool.usualTakeout * kPercent);
  return std::string(row.view());
}

// "O0511.QXT win: horse 5, horse 9".
std::string WithoutOddsNote(const odds_io::RaceCheck& race, const odds_io::PoolCheck& pool) {
  std::string note = race.race + " " + std::string(oddsfile::NameOf(pool.pool)) + ":";
  for (std::size_t i = 0; i < pool.withoutOdds.size() && i < kWithoutOddsShown; ++i) {
    note += (i == 0 ? " " : ", ") + pool.withoutOdds[i];
  }
  // With 23 entries the first 20 are listed and " and 3 more" follows.
  if (pool.withoutOdds.size() > kWithoutOddsShown) {
    note += " and " + std::to_string(pool.withoutOdds.size() - kWithoutOddsShown) + " more";
  }
  return note;
}

odds_io::Json CheckToJson(const odds_io::RaceCheck& race) {
  using odds_io::Json;
  Json pools = Json::array();
  for (const odds_io::PoolCheck& pool : race.pools) {
    // The takeout key is present even when there is none to give, as null, so each pool has the
    // same keys.
    pools.push_back(Json{{"pool", oddsfile::NameOf(pool.pool)},
                         {"odds", pool.odds},
                         {"inverse_sum", pool.inverseSum},
                         {"takeout", pool.takeout ? Json(*pool.takeout) : Json(nullptr)},
                         {"usual_takeout", pool.usualTakeout},
                         {"without_odds", pool.withoutOdds}});
  }
  return Json{{"race", race.race}, {"pools", std::move(pools)}, {"flags", race.flags}};
}

// Prints each race as ForEachRace hands it over. The table's notes have to wait in lists, since
// they come after the last row, while JSON carries its flags within each race.
int RunCheck(const CheckOptions& options) {
  using namespace odds_io;
  Diagnostics diagnostics(std::cerr);
  // Every path is looked at first: one that gives no races leaves no output.
  const std::optional<std::vector<RacePath>> sources = FindRacePaths(options.paths, diagnostics);
  // Nothing has been written to standard output yet, not even the opening bracket of the JSON.
  if (!sources) return diagnostics.ExitStatus();
  bool flagged = false;
  // Chooses the separator before a race and the way the array is closed. It is cleared only once a
  // race has been handled, so sources that yield no race still give a valid "[]".
  bool first = true;
  if (options.format == CheckFormat::kTable) {
    std::cout << "race             pool              odds  sum 1/odds  takeout   usual\n";
  } else {
    std::cout << "[";
  }
  std::vector<std::string> notes;
  std::vector<std::string> withoutOdds;
  for (const RacePath& source : *sources) {
    ForEachRace(source, diagnostics, [&](const RaceRecord& race) {
      const RaceCheck check = CheckRace(race, options.rates);
      // Stays true once set: one flagged race decides the exit status of the whole run.
      flagged = flagged || !check.flags.empty();
      if (options.format == CheckFormat::kJson) {
        // The arguments ask for compact output, one race to a line, with characters beyond ASCII
        // kept as they are. The replace handler puts a replacement character where text is not
        // valid UTF-8; the default one would throw with the array half printed.
        std::cout << (first ? "\n" : ",\n")
                  << CheckToJson(check).dump(-1, ' ', false, Json::error_handler_t::replace);
      } else {
        for (const PoolCheck& pool : check.pools) {
          std::cout << TableRow(check, pool);
          if (!pool.withoutOdds.empty()) withoutOdds.push_back(WithoutOddsNote(check, pool));
        }
        // The race's name is put in front, as these lines are printed away from its rows.
        for (const std::string& flag : check.flags) notes.push_back(check.race + ": " + flag);
      }
      first = false;
    });
  }
  if (options.format == CheckFormat::kJson) {
    // The bracket follows "[" directly when no race was printed, and stands on its own line
    // otherwise.
    std::cout << (first ? "]\n" : "\n]\n");
  } else {
    if (!withoutOdds.empty()) {
      std::cout << "\nwithout odds (a scratched horse, or a combination not sold):\n";
      for (const std::string& note : withoutOdds) std::cout << "  " << note << '\n';
    }
    if (!notes.empty()) {
      std::cout << "\nflagged:\n";
      for (const std::string& note : notes) std::cout << "  " << note << '\n';
    }
  }
  std::cout.flush();
  const int status = diagnostics.ExitStatus();
  // Problems met while reading outrank flags: bad input keeps its own status even if a race was
  // flagged. Flags alone give the same status as a file error, which is the 1 the help text
  // promises.
  if (status != kExitDone) return status;
  return flagged ? kExitFileError : kExitDone;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& status) {
  // Shared by the --takeout function and the command's callback, which both run after this
  // function has returned.
  auto options = std::make_shared<CheckOptions>();
  CLI::App* command = app.add_subcommand(
      "check",
      "For each race and pool: the sum of 1/odds and the takeout it implies (usual: " +
          UsualTakeouts() + "), and from the middle of their ranges (usual: " + RangeTakeouts() +
          "), flagged outside " + Rate(odds_io::kLeastPlausibleTakeout) + " to " +
          Rate(odds_io::kMostPlausibleTakeout) +
          " and, where the organiser does not set its own, further "
          "than " +
          TolerancePoints() +
          " from the usual; the horses and combinations without odds (odds 0: scratched, or not "
          "sold), and what looks "
          "wrong (a file cut short among it). Exit status 1 when anything was flagged.");
  odds_io::AddChoiceOption<CheckFormat>(
      command, "--format", options->format,
      {{"table", CheckFormat::kTable}, {"json", CheckFormat::kJson}},
      "table (default): one row per race and pool, then what was flagged; json: an array of "
      "races, each with its pools and flags");
  // Each value is parsed twice: the check below parses without storing, so that a bad one is a
  // usage error, and the function stores the rates afterwards.
  command
      ->add_option_function<std::vector<std::string>>(
          "--takeout",
          [options](const std::vector<std::string>& given) {
            // The returned error can be ignored, as the check has already passed each of these
            // texts.
            for (const std::string& each : given) ParseTakeout(each, &options->rates);
          },
          "POOL=PERCENT: hold the pool's implied takeout to this rate (within " +
              TolerancePoints() +
              ") rather than the usual one, e.g. bracket_exacta=25 for an organiser that takes "
              "25%; may be given more than once")
      ->check([](const std::string& given) { return ParseTakeout(given, nullptr); })
      ->take_all();
  command
      ->add_option("PATH", options->paths,
                   "a data directory, one odds file or a tarvex.env, as for export")
      ->required();
  command->callback([options, &status] { status = RunCheck(*options); });
}
