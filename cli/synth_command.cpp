// tarvex-odds synth: a set of bets as one, from a data directory's files or
// from the history at a reading: its combined odds, what each bet takes of
// 100 yen for the same return whichever wins, and the set's share of each
// pool.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/choice_option.h"
#include "cli/command_failure.h"
#include "cli/commands.h"
#include "cli/history_access.h"
#include "forms/diagnostics.h"
#include "forms/output_file.h"
#include "forms/race_source.h"
#include "host/dos_path.h"
#include "host/fs_path.h"
#include "money/bet_set.h"
#include "money/pool_money.h"
#include "race/odds_rows.h"
#include "settings/settings.h"
#include "text/ascii_case.h"
#include "text/fixed_text.h"

// Named, as every command file is compiled in one unit with the others.
namespace synth_command {
namespace {

namespace fs = std::filesystem;
using money::Combination;
using oddsfile::OddsStatus;
using oddsfile::Pool;

// Prices a set of bets on one race and finds the stakes that make each bet return the same. Run
// parses the bets first, because the history path loads just the pools they name, then fills a
// RaceOdds from the odds files or from the history store. Both sources end in the same PoolOdds,
// so Synthesise and the two writers need not know where the odds came from. The chosen bets point
// into the RaceOdds, which has to stay alive and unchanged until the text is written. Failures are
// thrown as CommandFailure on the way and end in the status that the command's callback sets.
enum class SynthFormat { kTable, kJson };

// An empty string stands for an option that was not given: Run and the loaders test with empty()
// to choose the source and the defaults.
struct SynthArguments {
  std::string data;
  std::string db;
  std::string at;
  std::string date;
  SynthFormat format = SynthFormat::kTable;
  std::string output;
  // With a '/' in it this is the path of an odds file; without one it is a base name to look up in
  // the data directory.
  std::string race;
  std::vector<std::string> bets;
};

constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;
// What the set is staked as: its stakes are given per this many yen.
constexpr double kPut = 100.0;
constexpr double kPercent = 100.0;

// One combination's odds at the reading: the low end for place and wide.
struct PricedEntry {
  Combination combination;
  // 0 stands for no odds: the history's missing values are stored so, and Priced turns them away.
  double odds = 0.0;
  std::optional<double> high;
  OddsStatus status = OddsStatus::Given;
};

// One pool's odds at the reading synth works from.
struct PoolOdds {
  // Stays false for a pool without a single row, which lets Synthesise tell a missing pool from a
  // missing combination.
  bool present = false;
  // The reading's time, "10:42".
  std::string asOf;
  std::vector<PricedEntry> entries;
  // Maps a combination to its position in entries. Synthesise uses the same position as the key of
  // a stake when it works out a pool's share.
  std::map<Combination, std::size_t> index;

  // The position is recorded before the push, so size() is the one the entry is about to take, 0
  // for the first; the combination must also be read before the entry is moved. If a combination
  // comes twice, the index keeps the first position.
  void Add(PricedEntry entry) {
    index.emplace(entry.combination, entries.size());
    entries.push_back(std::move(entry));
  }
};

struct RaceOdds {
  std::string race;
  std::string title;
  std::array<PoolOdds, oddsfile::kPoolCount> pools;

  // The pool's enum value is the array index, so the values of Pool have to run from 0 to below
  // kPoolCount.
  PoolOdds& Of(Pool pool) { return pools[static_cast<std::size_t>(pool)]; }
  const PoolOdds& Of(Pool pool) const { return pools[static_cast<std::size_t>(pool)]; }
};

std::string Clock(int hour, int minute) {
  text::FixedText<16> text;
  text.Format("%02d:%02d", hour, minute);
  return std::string(text.view());
}

// The combination a row of the files or of the history names, in the pool's
// order.
Combination CombinationOfNumbers(Pool pool, int first, std::optional<int> second,
                                 std::optional<int> third) {
  // A number the pool does not use becomes 0, and the count comes from the pool: horse 3 to win is
  // {3, 0, 0} with one number. Synthesise looks up the combinations of Expand in the index, so the
  // keys made here must come out in the same form.
  money::BetSpec bet{
      pool, {first, second.value_or(0), third.value_or(0)}, oddsfile::InfoOf(pool).numbers};
  return money::CombinationOf(bet);
}

// The combined odds are built from 1/odds, so 0, a negative value, infinity and NaN must not get
// through.
bool Priced(const PricedEntry& entry) {
  return std::isfinite(entry.odds) && entry.odds > 0.0;
}

// --at, as minutes of the day.
int MinutesOfDay(const std::string& text) {
  int hour = 0;
  int minute = 0;
  char colon = 0;
  std::istringstream in(text);
  // The extraction is tested first, then peek() finds anything left after the minute, as in
  // "10:4x". The length test below also refuses "9:05", which has four characters.
  const bool read = static_cast<bool>(in >> hour >> colon >> minute) && in.peek() == EOF;
  if (!read || colon != ':' || text.size() != 5 || hour < 0 || hour >= kHoursPerDay || minute < 0 ||
      minute >= kMinutesPerHour) {
    throw CommandFailure(CommandFailure::kBadInput,
                         "--at " + odds_io::ShownName(text) + ": not a time of day, HH:MM");
  }
  // "10:42" gives 10 * 60 + 42 = 642, the scale on which OddsOfHistory compares its readings.
  return hour * kMinutesPerHour + minute;
}

// ---- From a data directory ------------------------------------------------

// The data directory as the viewer would take it without --data: the one
// the settings file in the current directory names, or the viewer's
// default.
std::vector<odds_io::RacePath> DefaultDataDirectory(odds_io::Diagnostics& diagnostics) {
  // With an error_code, a directory that cannot be opened gives an empty loop instead of an
  // exception, and the search goes on to the default.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(".", error)) {
    const std::string name = FsPathText(entry.path().filename());
    // The directory is listed rather than the name opened, so that a settings file spelled in
    // another case is found on a case-sensitive file system too.
    if (text::EqualIgnoringAsciiCase(name, settings::kSettingsFileName)) {
      // Once a settings file is there, its answer is final: if it leads to no data directory the
      // command fails and does not try the default.
      if (auto found = odds_io::FindRacePaths({name}, diagnostics)) return *found;
      throw CommandFailure(diagnostics.ExitStatus(), "no data directory to read the race from");
    }
  }
  settings::cEnv env;
  env.ReadSettings(settings::kCurrentDirectory);
  // The setting holds a DOS path, which has to be resolved to a path of the host before it can be
  // tested. If it does not resolve, or is no directory, the failure at the end names it as it was
  // written.
  const std::optional<std::string> host = ResolveDosPath(DosPathIn(env.dataDir.view()));
  if (host && fs::is_directory(FsPath(*host), error)) {
    if (auto found = odds_io::FindRacePaths({*host}, diagnostics)) return *found;
    throw CommandFailure(diagnostics.ExitStatus(), "no data directory to read the race from");
  }
  throw CommandFailure(CommandFailure::kBadInput,
                       "no --data given, no " + std::string(settings::kSettingsFileName) +
                           " in the current directory, and the viewer's default data "
                           "directory, " +
                           std::string(env.dataDir.view()) + ", does not exist");
}

// The odds file of the race in the data directory that stands for it: any
// of its files, whose race the readers then read whole.
std::optional<std::string> OddsFileOfRace(const std::string& directory, const std::string& race) {
  std::error_code error;
  std::vector<std::string> names;
  // An empty directory string means the current directory, which has to be spelled "." to be
  // listed.
  for (const fs::directory_entry& entry :
       fs::directory_iterator(FsPath(directory.empty() ? "." : directory), error)) {
    const std::string name = FsPathText(entry.path().filename());
    // Both tests are needed: the name must be of a known kind of odds file, and its base name must
    // be the race's, in whatever ASCII case.
    if (oddsfile::FileKindOfName(name) &&
        text::EqualIgnoringAsciiCase(oddsfile::BaseNameOf(name), race)) {
      names.push_back(name);
    }
  }
  if (names.empty()) return std::nullopt;
  // A directory is listed in no fixed order; sorting makes the choice the same on every run.
  std::sort(names.begin(), names.end());
  return FsPathText(FsPath(directory) / FsPath(names.front()));
}

// Turns the race argument into the path of one odds file and lets ForEachRace read the race from
// it. The diagnostics object is shared by all the steps, so that its exit status reflects what
// they reported.
RaceRecord ReadRaceOrFail(const SynthArguments& arguments) {
  odds_io::Diagnostics diagnostics(std::cerr);
  std::string file = arguments.race;
  // A path is used as it stands, so --data and the settings play no part in finding the file.
  if (arguments.race.find('/') == std::string::npos) {
    std::vector<odds_io::RacePath> paths;
    if (arguments.data.empty()) {
      paths = DefaultDataDirectory(diagnostics);
    } else if (auto found = odds_io::FindRacePaths({arguments.data}, diagnostics)) {
      paths = *found;
    } else {
      throw CommandFailure(diagnostics.ExitStatus(), "no data directory to read the race from");
    }
    const odds_io::RacePath& path = paths.front();
    // FindRacePaths also accepts the path of an odds file, but a base name can be looked up only
    // in a directory.
    if (path.oddsFile) {
      throw CommandFailure(CommandFailure::kBadInput,
                           "--data " + odds_io::ShownName(arguments.data) +
                               ": an odds file, not a data directory (name the race's file as "
                               "RACE instead)");
    }
    const std::optional<std::string> found = OddsFileOfRace(path.directory, arguments.race);
    if (!found) {
      throw CommandFailure(CommandFailure::kBadInput,
                           odds_io::ShownName(path.directory) + ": no race " +
                               odds_io::ShownName(arguments.race) + " (no odds file of it)");
    }
    file = *found;
  }
  // Filled by the callback with a copy of the race read; if it is still empty afterwards, nothing
  // could be read and the diagnostics hold the exit status.
  std::optional<RaceRecord> race;
  odds_io::ForEachRace(file, diagnostics, [&](const RaceRecord& read) { race = read; });
  if (!race) throw CommandFailure(diagnostics.ExitStatus(), "the race could not be read");
  return *race;
}

// Falls back on the second name when the first is empty. Month and day are not padded: 5 and 1
// give "5月1日".
std::string TitleOf(const RaceHeader& header) {
  const std::string& name = header.name[0].empty() ? header.name[1] : header.name[0];
  return std::to_string(header.year) + "年" + std::to_string(header.month) + "月" +
         std::to_string(header.day) + "日 " + header.place + " " +
         std::to_string(header.raceNumber) + "R " + name;
}

// Walks the parts of the race, one per kind of file, and sorts their rows into the pools the rows
// name; one part may feed several pools.
RaceOdds OddsOfRecord(const RaceRecord& race) {
  RaceOdds odds;
  odds.race = race.race;
  ForEachPart(race, [&](oddsfile::FileKind kind, const auto& part) {
    // The first part that is not of kind M gives the title, so a race with nothing but an M part
    // is left with an empty one.
    if (odds.title.empty() && kind != oddsfile::FileKind::M) odds.title = TitleOf(part.header);
    for (const OddsRow& row : OddsRows(kind, part)) {
      PoolOdds& pool = odds.Of(row.pool);
      // The pool's first row marks it present and sets its time, taken from the header of the part
      // that row came from.
      if (!pool.present) {
        pool.present = true;
        pool.asOf = Clock(part.header.hour, part.header.minute);
      }
      pool.Add({CombinationOfNumbers(row.pool, row.first, row.second, row.third), row.odds,
                row.oddsMax, row.status});
    }
  });
  return odds;
}

// ---- From the history -----------------------------------------------------

RaceOdds OddsOfHistory(const SynthArguments& arguments, const std::set<Pool>& pools) {
  const std::optional<history::RaceDate> date = DateOption(arguments.date);
  // Without --at, every reading of the day is at or before its end.
  const int at = arguments.at.empty() ? kHoursPerDay * kMinutesPerHour : MinutesOfDay(arguments.at);
  const std::unique_ptr<history::HistoryStore> store = OpenHistory(arguments.db, false);
  // Done before any odds are loaded, so an output that clashes with an input stops the command
  // early.
  RefuseOutputOverInputs(arguments.output, *store, arguments.race, "synth");
  RaceOdds odds;
  try {
    const history::RecordedRace race = FindRaceOrFail(*store, arguments.race, date);
    odds.race = race.baseName;
    odds.title = RaceTitle(race);
    for (const Pool pool : pools) {
      const history::OddsHistory history = LoadHistoryOrFail(*store, race, pool);
      // The latest reading at or before --at (the history is oldest first).
      const history::HistoryRow* reading = nullptr;
      // Each row that fits replaces the one before. With --at 10:45, which is 645, readings at
      // 10:30, 10:42 and 10:50 are 630, 642 and 650, and the one at 10:42 is kept. Without --at
      // the limit is 1440, one more than 23:59 gives.
      for (const history::HistoryRow& row : history.rows) {
        if (row.hour * kMinutesPerHour + row.minute <= at) reading = &row;
      }
      if (reading == nullptr) {
        const history::HistoryRow& first = history.rows.front();
        throw CommandFailure(CommandFailure::kBadInput,
                             store->path() + ": no " + std::string(oddsfile::NameOf(pool)) +
                                 " odds of " + race.baseName + " at or before " + arguments.at +
                                 " (the first reading is at " + Clock(first.hour, first.minute) +
                                 ")");
      }
      PoolOdds& found = odds.Of(pool);
      found.present = true;
      found.asOf = Clock(reading->hour, reading->minute);
      // The columns and the reading's odds, oddsMax and status run in parallel, so one index
      // serves all four. Missing odds become 0, and the status is kept to explain them later.
      for (std::size_t i = 0; i < history.columns.size(); ++i) {
        const history::OddsColumn& column = history.columns[i];
        found.Add({CombinationOfNumbers(pool, column.first, column.second, column.third),
                   reading->odds[i].value_or(0.0), reading->oddsMax[i], reading->status[i]});
      }
    }
  } catch (const history::HistoryError& error) {
    // Only the store's own errors are reworded here, with its path in front; a CommandFailure
    // thrown above passes through unchanged.
    throw CommandFailure(CommandFailure::kFileProblem, store->path() + ": " + error.what());
  }
  return odds;
}

// ---- The set --------------------------------------------------------------

struct ChosenBet {
  // Points into the entries of a PoolOdds and is not owned; adding to that pool afterwards could
  // move the entries and leave this dangling.
  const PricedEntry* entry = nullptr;
  // Yen out of 100, known only after the whole set has been combined.
  double stake = 0.0;
};

// A combination that a '*' bet covered and the race lists, but without odds. One that was named
// outright makes the command fail instead.
struct LeftOut {
  std::string bet;
  std::string why;
};

struct PoolShare {
  Pool pool = Pool::Win;
  std::string asOf;
  // A fraction of the pool, not a percentage: JSON gives it as it is, the table multiplies it by
  // 100.
  double share = 0.0;
  int bets = 0;
};

// The bets keep the order in which they were named and expanded; the pools follow the order of
// EveryPool and include just those with a bet in the set.
struct Synthesis {
  double combinedOdds = 0.0;
  std::vector<ChosenBet> bets;
  std::vector<LeftOut> leftOut;
  std::vector<PoolShare> pools;
};

// Why a combination the race lists has no odds, in words.
std::string WhyNoOdds(const PricedEntry& entry) {
  switch (entry.status) {
    case OddsStatus::NoVotes:
      return "no money on it yet";
    case OddsStatus::ScratchedBefore:
    case OddsStatus::ScratchedAfter:
      return "a horse of it was scratched";
    // Any other status does not say which of the two reasons applies, so the text gives both.
    default:
      return "no odds (a horse of it scratched, or no money on it yet)";
  }
}

// Speaks of a file because only the file path gets here: OddsOfHistory either marks each pool it
// is asked for as present or throws.
std::string MissingPool(const RaceOdds& odds, Pool pool) {
  return "race " + odds_io::ShownName(odds.race) + " has no " +
         std::string(oddsfile::NameOf(pool)) + " odds (no " +
         oddsfile::TypeLetter(oddsfile::InfoOf(pool).file) + " file)";
}

// Works in three passes: collect the priced combinations, combine them for the stakes, then find
// each pool's share. The stakes need the complete set, so none can be set in the first pass. The
// texts run parallel to the bets and serve the messages.
Synthesis Synthesise(const RaceOdds& odds, const std::vector<money::BetSpec>& bets,
                     const std::vector<std::string>& texts) {
  Synthesis synthesis;
  std::set<Combination> taken;
  for (std::size_t b = 0; b < bets.size(); ++b) {
    const money::BetSpec& bet = bets[b];
    const PoolOdds& pool = odds.Of(bet.pool);
    if (!pool.present) throw CommandFailure(CommandFailure::kBadInput, MissingPool(odds, bet.pool));
    // Decides how strict the lookup is: a bet with a '*' skips what is missing or unpriced, a bet
    // without one fails on it.
    const bool every = money::HasEvery(bet);
    const oddsfile::PoolInfo& info = oddsfile::InfoOf(bet.pool);
    const int most = info.brackets ? oddsfile::kMostBrackets : oddsfile::kMostHorses;
    std::size_t found = 0;
    // Expands up to the most numbers any race may have, brackets or horses, so a '*' also yields
    // combinations this race does not list.
    for (const Combination& combination : money::Expand(bet, most)) {
      const auto at = pool.index.find(combination);
      if (at == pool.index.end()) {
        // A '*' runs over every number a race may have; only a named one is
        // missing.
        if (every) continue;
        throw CommandFailure(
            CommandFailure::kBadInput,
            texts[b] + ": race " + odds_io::ShownName(odds.race) + " has no such " +
                (info.numbers == 1 ? (info.brackets ? "bracket" : "horse") : "combination") +
                " in its " + std::string(info.name) + " odds");
      }
      const PricedEntry& entry = pool.entries[at->second];
      if (!Priced(entry)) {
        if (!every) {
          throw CommandFailure(CommandFailure::kBadInput,
                               texts[b] + ": " + WhyNoOdds(entry) + " at " + pool.asOf);
        }
        synthesis.leftOut.push_back({money::BetText(combination), WhyNoOdds(entry)});
        continue;
      }
      // Counted before the test for repeats. For "win:3 win:3" the second bet still finds one
      // combination, so it draws the notice about repeats and not the failure below.
      ++found;
      // A repeat kept in the set would enter the sum of 1/odds twice and lower the combined odds.
      if (!taken.insert(combination).second) {
        std::cerr << "tarvex-odds: " << money::BetText(combination)
                  << " is named more than once; counted once\n";
        continue;
      }
      synthesis.bets.push_back({&entry, 0.0});
    }
    // Met by a '*' bet with no priced combination at all; one named outright has already thrown or
    // been counted.
    if (found == 0) {
      throw CommandFailure(
          CommandFailure::kBadInput,
          texts[b] + ": none of the combinations it names has odds at " + pool.asOf);
    }
  }
  std::vector<double> values;
  values.reserve(synthesis.bets.size());
  // Keeps the order of the bets, so that the stake at index i belongs to the bet at index i.
  for (const ChosenBet& bet : synthesis.bets) values.push_back(bet.entry->odds);
  const std::optional<money::CombinedBets> combined = money::Combine(values);
  // Every bet kept has odds above 0, so the set combines.
  if (!combined) throw CommandFailure(CommandFailure::kBadInput, "no bet with odds");
  // Odds of 2.0 and 4.0 combine to 1 / (0.5 + 0.25) = 1.33. The stakes are then 66.67 and 33.33
  // yen, and either bet returns 133.3 yen.
  synthesis.combinedOdds = combined->odds;
  for (std::size_t i = 0; i < synthesis.bets.size(); ++i) {
    synthesis.bets[i].stake = combined->stakesPer100[i];
  }

  // Each pool's share by the odds alone, so the same whether the reading
  // has totals or not: a files' reading and the history's agree.
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    const PoolOdds& pool = odds.Of(info.pool);
    int count = 0;
    std::set<int> keys;
    for (const ChosenBet& bet : synthesis.bets) {
      if (bet.entry->combination.pool != info.pool) continue;
      ++count;
      // The key is the entry's position in the pool, the same number the reading below gives it,
      // so the stakes that come back can be matched to the chosen bets.
      keys.insert(static_cast<int>(pool.index.at(bet.entry->combination)));
    }
    if (count == 0) continue;
    money::PoolReading reading;
    reading.pool = info.pool;
    // Every entry of the pool goes in, not just the chosen ones, because the share is measured
    // against the whole pool. Odds that are only a lower bound are flagged as such.
    for (std::size_t i = 0; i < pool.entries.size(); ++i) {
      reading.combinations.push_back({static_cast<int>(i), pool.entries[i].odds,
                                      pool.entries[i].status == OddsStatus::AtLeast});
    }
    double share = 0.0;
    for (const money::Stake& stake : money::StakesOf(reading).stakes) {
      // Adds up the shares of the chosen combinations; the others are passed over.
      if (keys.contains(stake.key)) share += stake.share;
    }
    synthesis.pools.push_back({info.pool, pool.asOf, share, count});
  }
  return synthesis;
}

// ---- Output ---------------------------------------------------------------

std::string Fixed(double value, int decimals) {
  text::FixedText<48> text;
  // The '*' takes its precision from the argument before the value, so decimals has to come first.
  text.Format("%.*f", decimals, value);
  return std::string(text.view());
}

// A trailing "+" marks odds that are only a lower bound, such as "999.9+".
std::string OddsText(const PricedEntry& entry) {
  return Fixed(entry.odds, 1) + (entry.status == OddsStatus::AtLeast ? "+" : "");
}

// Widths in characters for the header and the rows alike; both must use the same ones for the
// columns to line up.
constexpr int kBetWidth = 22;
constexpr int kOddsWidth = 10;
constexpr int kStakeWidth = 9;
// A long shot's share of 100 yen is under one.
constexpr int kStakeDecimals = 2;

// Pads to the width and never cuts: a text that fills the column or exceeds it gets one space, so
// that it does not run into the next. "odds" set right in 10 gets six spaces in front.
std::string Padded(const std::string& text, int width, bool right) {
  const auto size = static_cast<int>(text.size());
  if (size >= width) return text + " ";
  const std::string pad(static_cast<std::size_t>(width - size), ' ');
  return right ? pad + text : text + pad;
}

void WriteTable(std::ostream& out, const RaceOdds& odds, const Synthesis& synthesis) {
  out << odds_io::ShownName(odds.race) << "  " << odds.title << '\n';
  out << Padded("bet", kBetWidth, false) << Padded("odds", kOddsWidth, true)
      << Padded("stake", kStakeWidth, true) << '\n';
  for (const ChosenBet& bet : synthesis.bets) {
    out << Padded(money::BetText(bet.entry->combination), kBetWidth, false)
        << Padded(OddsText(*bet.entry), kOddsWidth, true)
        << Padded(Fixed(bet.stake, kStakeDecimals), kStakeWidth, true) << '\n';
  }
  // The return comes from the unrounded odds: 1.3333 prints as 1.33 but returns 133.3 yen, not
  // 133.0.
  out << "combined odds " << Fixed(synthesis.combinedOdds, 2) << ": " << Fixed(kPut, 0)
      << " yen staked as above returns " << Fixed(kPut * synthesis.combinedOdds, 1)
      << " yen whichever bet wins";
  // Happens when the set covers too much: three bets at 2.5 combine to 1 / 1.2 = 0.83, so 100 yen
  // brings back 83.3.
  if (synthesis.combinedOdds < 1.0) out << " (less than was staked)";
  out << '\n';
  for (const PoolShare& pool : synthesis.pools) {
    const oddsfile::PoolInfo& info = oddsfile::InfoOf(pool.pool);
    // For a pool whose odds are a range, the note says that the share was worked out from the low
    // ends, the value kept in odds.
    out << "share of the " << info.name << " pool at " << pool.asOf << ": "
        << Fixed(pool.share * kPercent, 1) << " %" << (info.range ? " (by the odds' low ends)" : "")
        << '\n';
  }
  for (const LeftOut& left : synthesis.leftOut) {
    out << "left out: " << left.bet << " (" << left.why << ")\n";
  }
}

// Writes the numbers unrounded, unlike the table. The ordered type keeps the keys in the order
// they are set here.
void WriteJson(std::ostream& out, const RaceOdds& odds, const Synthesis& synthesis) {
  nlohmann::ordered_json json;
  json["race"] = odds.race;
  json["title"] = odds.title;
  json["combined_odds"] = synthesis.combinedOdds;
  json["returns_per_100"] = kPut * synthesis.combinedOdds;
  nlohmann::ordered_json bets = nlohmann::ordered_json::array();
  for (const ChosenBet& bet : synthesis.bets) {
    nlohmann::ordered_json one;
    one["bet"] = money::BetText(bet.entry->combination);
    one["odds"] = bet.entry->odds;
    // Written only for a pool with ranged odds and when the high end is known, so a reader has to
    // expect the key to be absent.
    if (oddsfile::InfoOf(bet.entry->combination.pool).range && bet.entry->high) {
      one["odds_high"] = *bet.entry->high;
    }
    // Present only when true; a missing key means the odds are exact as far as the reading tells.
    if (bet.entry->status == OddsStatus::AtLeast) one["at_least"] = true;
    one["stake"] = bet.stake;
    bets.push_back(std::move(one));
  }
  json["bets"] = std::move(bets);
  nlohmann::ordered_json pools = nlohmann::ordered_json::array();
  for (const PoolShare& pool : synthesis.pools) {
    // A braced list of pairs that each begin with a string becomes a JSON object, so each push
    // adds one object.
    pools.push_back({{"pool", oddsfile::NameOf(pool.pool)},
                     {"as_of", pool.asOf},
                     {"bets", pool.bets},
                     {"share", pool.share}});
  }
  json["pools"] = std::move(pools);
  // Written even when nothing was left out, as an empty array.
  nlohmann::ordered_json left = nlohmann::ordered_json::array();
  for (const LeftOut& one : synthesis.leftOut) {
    left.push_back({{"bet", one.bet}, {"why", one.why}});
  }
  json["left_out"] = std::move(left);
  // A file's name need not be UTF-8: its bytes are replaced, not refused.
  out << json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

// Controls the order of the work: parse, load, combine, render, write. A failure at any step
// throws and leaves the later ones undone.
void Run(const SynthArguments& arguments) {
  std::vector<money::BetSpec> bets;
  std::set<Pool> pools;
  // All bets are parsed before any odds are read, so a mistyped one fails at once. The set gathers
  // each pool once, however many bets name it.
  for (const std::string& text : arguments.bets) {
    auto parsed = money::ParseBet(text);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
      throw CommandFailure(CommandFailure::kBadInput, *error);
    }
    bets.push_back(std::get<money::BetSpec>(parsed));
    pools.insert(bets.back().pool);
  }
  // Any of the history's options takes the odds from it.
  const bool fromHistory =
      !arguments.db.empty() || !arguments.at.empty() || !arguments.date.empty();
  RaceOdds odds;
  if (fromHistory) {
    odds = OddsOfHistory(arguments, pools);
  } else {
    // The file path makes its own check against the race and --data arguments; OddsOfHistory makes
    // the one for the history.
    if (!arguments.output.empty()) {
      odds_io::Diagnostics diagnostics(std::cerr);
      const std::optional<std::string> input =
          odds_io::OutputAmongInputs(arguments.output, [&](const auto& take) {
            take(arguments.race);
            if (!arguments.data.empty()) take(arguments.data);
          });
      if (input) {
        throw CommandFailure(
            CommandFailure::kBadInput,
            arguments.output + ": " + odds_io::InputClash(arguments.output, *input, "synth"));
      }
    }
    odds = OddsOfRecord(ReadRaceOrFail(arguments));
  }
  const Synthesis synthesis = Synthesise(odds, bets, arguments.bets);
  // Rendered in memory first, so the output is written only after the whole result has been worked
  // out.
  std::ostringstream text;
  if (arguments.format == SynthFormat::kJson) {
    WriteJson(text, odds, synthesis);
  } else {
    WriteTable(text, odds, synthesis);
  }
  WriteOutputOrFail(arguments.output, text.view());
}

}  // namespace
}  // namespace synth_command

// The options are filled when the app parses, after this function has returned, so the arguments
// live in a shared_ptr that the callback holds as well. The status is captured by reference and
// has to outlive the app's parsing.
void AddSynthCommand(CLI::App& app, int& status) {
  using namespace synth_command;
  auto arguments = std::make_shared<SynthArguments>();
  CLI::App* command = app.add_subcommand(
      "synth",
      "Combine a set of bets: the combined odds 1/(1/o1 + 1/o2 + ...), what each bet takes of "
      "100 yen for the same return whichever wins, and the set's share of each pool "
      "(docs/money.md).");
  // Kept in a variable because --db, --at and --date each exclude it: a race is read from files or
  // from the history, never from both.
  CLI::Option* data = command->add_option(
      "--data", arguments->data,
      "The data directory, or a tarvex.env naming it (default: as the viewer finds it, from "
      "the tarvex.env in the current directory)");
  command
      ->add_option("--db", arguments->db,
                   "Take the odds from the history database instead (default as for record)")
      ->excludes(data);
  command
      ->add_option("--at", arguments->at,
                   "From the history: the latest reading at or before HH:MM (default: the latest)")
      ->excludes(data);
  command
      ->add_option("--date", arguments->date,
                   "From the history: the race day, YYYY-MM-DD (default: the latest recorded)")
      ->excludes(data);
  odds_io::AddChoiceOption<SynthFormat>(
      command, "--format", arguments->format,
      {{"table", SynthFormat::kTable}, {"json", SynthFormat::kJson}},
      "table (default): one row per bet; json: combined_odds, bets [{bet, odds, stake}], the "
      "pools' shares");
  command->add_option("-o,--output", arguments->output,
                      "the file to write (default: standard output)");
  command
      ->add_option("RACE", arguments->race,
                   "A race's base name (O0511.QXT) or the path of one of its odds files")
      ->required();
  command
      ->add_option("BET", arguments->bets,
                   "win:3, place:3 (its low end), quinella:3-7, exacta:3>7, wide:3-7, trio:1-2-3, "
                   "trifecta:3>7>* (a * for every horse in that place), bracket_quinella:1-5, "
                   "bracket_exacta:1>5")
      ->required();
  // Runs once the subcommand has been parsed and leaves its result in the caller's status.
  command->callback(
      [arguments, &status] { status = ExitStatusOfCommand([&] { Run(*arguments); }); });
}
