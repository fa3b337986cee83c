/*
 * Turns the recorded odds rows of one race's pool, with pool sales where known, into estimated
 * stakes and changes between readings, then writes the result as a table, CSV or JSON. FlowOf
 * walks the rows in order, holding the previous reading beside the present one, asks the money
 * functions for stakes and flow, and copies what it keeps into a MoneyFlow. The column index
 * serves as the key throughout, joining odds, stakes, changes and labels. The three writers only
 * read that result, and they follow its pointer back to the history for times and labels, so the
 * history must outlive it.
 */
#include "cli/money_flow.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "cli/history_access.h"
#include "text/fixed_text.h"

using history::HistoryRow;
using history::OddsHistory;

namespace {

constexpr double kFlowPercent = 100.0;
// Widths of the table's fields, counted in bytes as Right counts them. A heading and the cells
// under it share a constant, so changing one here moves both.
constexpr int kLabelWidth = 9;
constexpr int kFlowOddsWidth = 9;
constexpr int kShareWidth = 8;
constexpr int kStakeWidth = 14;
constexpr int kBoundWidth = 10;
constexpr int kNewMoneyWidth = 14;
constexpr int kOfNewWidth = 8;
constexpr std::string_view kBigBetMark = "BIG";

// True where a combination is a single number. Such pools are short enough to be shown whole by
// default, while the others are cut to the top few.
bool OfHorses(oddsfile::Pool pool) {
  return oddsfile::InfoOf(pool).numbers == 1;
}

// One reading's stakes and changes as the arithmetic gave them, found by
// column; the room is kept from reading to reading (a trifecta has
// thousands a reading).
class Dense {
 public:
  // One slot for each column of the history, so a lookup by column is a plain index. The stakes
  // and changes themselves are stored packed, in the order they were added.
  explicit Dense(std::size_t columns) : stakeAt_(columns, kNone), changeAt_(columns, kNone) {}

  // Resets just the slots the last reading filled, which costs as much as that reading had entries
  // and not as many as there are columns. The slots must be reset before the packed lists are
  // emptied, since those lists are the record of which slots are in use.
  void Clear() {
    for (const money::Stake& stake : stakes_) stakeAt_[Column(stake.key)] = kNone;
    for (const money::NewMoney& change : changes_) changeAt_[Column(change.key)] = kNone;
    stakes_.clear();
    changes_.clear();
  }
  void Add(const std::vector<money::Stake>& stakes) {
    for (const money::Stake& stake : stakes) {
      // A negative key turns into a huge unsigned number, so this one test drops keys below zero
      // as well as those past the last column. Clear relies on it: what is stored has a valid
      // slot.
      if (Column(stake.key) >= stakeAt_.size()) continue;
      // The index is taken before the push, so it is the place the stake is about to have. Were a
      // key to come twice, the later one would be found.
      stakeAt_[Column(stake.key)] = stakes_.size();
      stakes_.push_back(stake);
    }
  }
  void Add(const std::vector<money::NewMoney>& changes) {
    for (const money::NewMoney& change : changes) {
      if (Column(change.key) >= changeAt_.size()) continue;
      changeAt_[Column(change.key)] = changes_.size();
      changes_.push_back(change);
    }
  }
  // Null when the column has no stake at this reading. The column must be within the size given to
  // the constructor. The pointer is good until the next Add or Clear, as either may move or drop
  // what it points to.
  const money::Stake* StakeOf(std::size_t column) const {
    return stakeAt_[column] == kNone ? nullptr : &stakes_[stakeAt_[column]];
  }
  const money::NewMoney* ChangeOf(std::size_t column) const {
    return changeAt_[column] == kNone ? nullptr : &changes_[changeAt_[column]];
  }
  // A change alone is enough: a combination whose odds have vanished since the reading before may
  // have no stake now and still have a change to show.
  bool Priced(std::size_t column) const {
    return stakeAt_[column] != kNone || changeAt_[column] != kNone;
  }

 private:
  // The largest size_t, which no index into the packed lists can reach, so it can mark an empty
  // slot.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static std::size_t Column(int key) { return static_cast<std::size_t>(key); }
  std::vector<std::size_t> stakeAt_;
  std::vector<std::size_t> changeAt_;
  std::vector<money::Stake> stakes_;
  std::vector<money::NewMoney> changes_;
};

// Takes a value out of Dense before the next reading clears it; null becomes an empty optional.
template <typename T>
std::optional<T> Copied(const T* value) {
  return value != nullptr ? std::optional<T>(*value) : std::nullopt;
}

// Place pays three horses where eight or more start, two where five to
// seven do: those with odds at the reading are the starters.
constexpr std::size_t kStartersForThreePlaces = 8;
constexpr int kPlacesOfASmallField = 2;
constexpr int kPlacesOfAField = 3;

// Into `reading`, whose room is used again.
void ReadingOf(const OddsHistory& history, const HistoryRow& row, std::optional<std::int64_t> total,
               money::PoolReading& reading) {
  reading.pool = history.pool;
  reading.totalYen = total;
  reading.combinations.clear();
  for (std::size_t column = 0; column < row.odds.size(); ++column) {
    // Place and wide: the low end of the range stands for the odds.
    if (!row.odds[column]) continue;
    // The column index becomes the key, which is how the results find their way back to a column
    // in Dense. The last field tells that the odds shown are a lower limit and not the odds
    // themselves.
    reading.combinations.push_back({static_cast<int>(column), *row.odds[column],
                                    row.status[column] == oddsfile::OddsStatus::AtLeast});
  }
  if (history.pool == oddsfile::Pool::Place) {
    // Counted from the combinations just gathered, so it must come after the loop: 8 with odds
    // give 3 paying places, 7 give 2.
    reading.payingEntries = reading.combinations.size() >= kStartersForThreePlaces
                                ? kPlacesOfAField
                                : kPlacesOfASmallField;
  }
}

// What ranks a column among a reading's: its new money, or without totals
// the change of its share; at the first reading its share.
double NewMoneyRank(const Dense& dense, std::size_t column) {
  if (const money::NewMoney* change = dense.ChangeOf(column)) {
    if (change->yen) return *change->yen;
    return change->shareAfter - change->shareBefore;
  }
  const money::Stake* stake = dense.StakeOf(column);
  return stake != nullptr ? stake->share : 0.0;
}

// The columns of the `top` highest ranks, highest first (the lower column
// first between equals).
std::vector<std::size_t> TopRanked(std::vector<std::pair<double, std::size_t>>& ranked,
                                   std::size_t top) {
  // Asking for more than there are gives them all, and partial_sort then sorts the whole list.
  const std::size_t kept = std::min(top, ranked.size());
  // Sorts just the front part, in the caller's own vector, whose order is lost. With ranks 5 for
  // column 2, 9 for column 0 and 5 for column 1, a top of 2 gives columns 0 and 1.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept),
                    ranked.end(), [](const auto& a, const auto& b) {
                      if (a.first != b.first) return a.first > b.first;
                      return a.second < b.second;
                    });
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < kept; ++i) chosen.push_back(ranked[i].second);
  return chosen;
}

// The columns a reading keeps; `ranked` is room the readings share.
std::vector<std::size_t> KeptColumns(const OddsHistory& history, const Dense& dense,
                                     const FlowChoice& choice,
                                     std::vector<std::pair<double, std::size_t>>& ranked) {
  // Columns asked for by the caller are passed on as they are, in their order, even if they have
  // no odds or do not exist; FlowOf drops those out of range when it fills the entries.
  if (choice.columns) return *choice.columns;
  const std::size_t columns = history.columns.size();
  const auto priced = [&dense](std::size_t column) { return dense.Priced(column); };
  // The same choice as FlowOf makes for `every`, which the table's wording and the short cut there
  // depend on; the two conditions must change together.
  if (choice.all || (!choice.top && OfHorses(history.pool))) {
    std::vector<std::size_t> every;
    for (std::size_t column = 0; column < columns; ++column) {
      if (priced(column)) every.push_back(column);
    }
    return every;
  }
  ranked.clear();
  for (std::size_t column = 0; column < columns; ++column) {
    if (priced(column)) ranked.emplace_back(NewMoneyRank(dense, column), column);
  }
  return TopRanked(ranked, choice.top.value_or(kFlowTopCombinations));
}

}  // namespace

namespace {

// The reading's combinations of `kept` alone, with its total.
void KeptReadingOf(const OddsHistory& history, const HistoryRow& row,
                   const money::PoolReading& whole, const std::vector<std::size_t>& kept,
                   money::PoolReading& reading) {
  // Total and paying places come from the whole reading. Counting the places again from the kept
  // ones would go wrong: five horses kept of a field of ten would look like a field paying two.
  reading.pool = whole.pool;
  reading.totalYen = whole.totalYen;
  reading.payingEntries = whole.payingEntries;
  reading.combinations.clear();
  for (const std::size_t column : kept) {
    // A kept combination may have odds at one of the two readings only, so it can be in one kept
    // reading and not in the other. The key stays the original column, not the position in `kept`.
    if (column >= history.columns.size() || !row.odds[column]) continue;
    reading.combinations.push_back({static_cast<int>(column), *row.odds[column],
                                    row.status[column] == oddsfile::OddsStatus::AtLeast});
  }
}

// A total of zero counts as known; a missing or negative one sends FlowOf the long way, through
// the whole pool.
bool UsableTotal(const money::PoolReading& reading) {
  return reading.totalYen && *reading.totalYen >= 0;
}

}  // namespace

MoneyFlow FlowOf(const OddsHistory& history, const std::vector<history::PoolSales>& sales,
                 const money::BigBetRule& rule, const FlowChoice& choice) {
  MoneyFlow flow;
  // Kept as a pointer, not a copy: the history must stay in place for as long as the flow is
  // written from.
  flow.history = &history;
  flow.rule = rule;
  flow.every = !choice.columns && (choice.all || (!choice.top && OfHorses(history.pool)));
  const std::size_t columns = history.columns.size();
  Dense dense(columns);
  std::vector<std::pair<double, std::size_t>> ranked;
  // Each column's stake in yen at the reading before and at this one.
  std::vector<std::optional<double>> yenBefore(columns);
  std::vector<std::optional<double>> yenNow(columns);
  money::PoolReading before;
  money::PoolReading reading;
  money::PoolReading keptBefore;
  money::PoolReading keptNow;
  for (std::size_t rowIndex = 0; rowIndex < history.rows.size(); ++rowIndex) {
    const HistoryRow& row = history.rows[rowIndex];
    ReadingOf(history, row, history::SalesAt(sales, row.hour, row.minute), reading);
    FlowReading out;
    out.row = rowIndex;
    out.totalYen = reading.totalYen;
    // One reading with a total is enough to give the whole table its yen columns; readings without
    // one then show gaps.
    if (reading.totalYen) flow.totals = true;

    dense.Clear();
    // After the swap at the loop's end this holds the yen of two readings ago, which would
    // otherwise pass for the present stakes of combinations that have no odds now.
    std::fill(yenNow.begin(), yenNow.end(), std::nullopt);
    const money::PoolStakes stakes = money::StakesOf(reading);
    dense.Add(stakes.stakes);
    for (const money::Stake& stake : stakes.stakes) {
      if (static_cast<std::size_t>(stake.key) < columns) {
        yenNow[static_cast<std::size_t>(stake.key)] = stake.yen;
      }
    }
    std::vector<std::size_t> kept;
    const bool first = rowIndex == 0;
    // Where both readings have totals each combination's stake, new money
    // and big bet are its own odds' alone: the new money ranks them, and only
    // those kept go through the arithmetic of a change (a trifecta's
    // thousands a reading add up over a day). Without totals the shares are
    // of the whole pool.
    if (!first && !flow.every && UsableTotal(reading) && UsableTotal(before)) {
      ranked.clear();
      for (std::size_t column = 0; column < columns; ++column) {
        // A stake missing on one side counts as 0: one going from 300,000 to 450,000 yen ranks at
        // 150,000, a newcomer at its full stake, and one that lost its odds at minus what it had.
        // Missing on both sides means it is not priced.
        if (!yenNow[column] && !yenBefore[column]) continue;
        ++out.priced;
        ranked.emplace_back(yenNow[column].value_or(0.0) - yenBefore[column].value_or(0.0), column);
      }
      if (choice.columns) {
        kept = *choice.columns;
      } else {
        kept = TopRanked(ranked, choice.top.value_or(kFlowTopCombinations));
      }
      // `before` was built from the previous row, so its odds must be taken from that same row.
      KeptReadingOf(history, history.rows[rowIndex - 1], before, kept, keptBefore);
      KeptReadingOf(history, row, reading, kept, keptNow);
      const money::PoolFlow between = money::FlowBetween(keptBefore, keptNow, rule);
      out.newMoneyYen = between.newMoneyYen;
      // The stakes in Dense are still those of the whole reading; only the changes are limited to
      // the kept combinations.
      dense.Add(between.combinations);
    } else {
      // The first reading has nothing to be compared with: its entries carry stakes but no change,
      // and its new money stays empty.
      if (!first) {
        const money::PoolFlow between = money::FlowBetween(before, reading, rule);
        out.newMoneyYen = between.newMoneyYen;
        dense.Add(between.combinations);
      }
      for (std::size_t column = 0; column < columns; ++column) {
        if (dense.Priced(column)) ++out.priced;
      }
      // Has to follow the adding of the changes, because both the ranking and the test for being
      // priced look at them.
      kept = KeptColumns(history, dense, choice, ranked);
    }
    for (const std::size_t column : kept) {
      if (column >= columns) continue;
      // The odds are indexed by the history's column, so each row needs a slot for every column,
      // empty where there are no odds. The stake and change are copied, as the next reading reuses
      // Dense.
      out.entries.push_back({column, row.odds[column], Copied(dense.StakeOf(column)),
                             Copied(dense.ChangeOf(column))});
    }
    flow.readings.push_back(std::move(out));
    // The present reading becomes the one before, and the old one's memory is filled anew next
    // time round. The yen lists must swap along with it, or the ranking would compare different
    // readings.
    std::swap(before, reading);
    std::swap(yenBefore, yenNow);
  }
  return flow;
}

namespace {

std::string FlowAsOf(const HistoryRow& row) {
  text::FixedText<16> text;
  text.Format("%02d:%02d", row.hour, row.minute);
  return std::string(text.view());
}

// 12345678 as "12,345,678"; with `sign`, "+" before what is above 0.
std::string Yen(double yen, bool sign = false) {
  const long long whole = std::llround(yen);
  // Grouped without the minus sign, so that -123456 gives "-123,456" and not "-,123,456".
  std::string digits = std::to_string(whole < 0 ? -whole : whole);
  // Works from the right, so an insertion leaves the places still to come where they were: 8
  // digits take commas at 5 and then 2. Stopping above 0 keeps 123456 from starting with one.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  if (whole < 0) return "-" + digits;
  // The sign goes by the rounded number: 0.4 yen is written "0", not "+0".
  return (sign && whole > 0 ? "+" : "") + digits;
}

std::string Fixed(double value, int decimals) {
  text::FixedText<48> text;
  text.Format("%.*f", decimals, value);
  return std::string(text.view());
}

// Two decimals, three below 1 % (a trifecta's shares are mostly there).
std::string Percent(double share) {
  const double percent = share * kFlowPercent;
  return Fixed(percent, std::abs(percent) < 1.0 ? 3 : 2) + "%";
}

// A difference of shares in percentage points: 0.0123 gives "+1.23". The sign goes by the value
// before rounding, so a tiny rise shows as "+0.00"; a fall brings its own minus.
std::string Points(double change) {
  return (change > 0 ? "+" : "") + Fixed(change * kFlowPercent, 2);
}

// Text that fills or overruns its width still gets one space before it, so neighbouring fields
// never run together, though the line then shifts to the right.
std::string Right(const std::string& text, int width) {
  const auto size = static_cast<int>(text.size());
  return size >= width ? " " + text
                       : std::string(static_cast<std::size_t>(width - size), ' ') + text;
}

std::string FlowLabel(const OddsHistory& history, std::size_t column) {
  return history::ColumnLabel(history.columns[column], history.pool);
}

// In two lines of the table's head.
std::string RuleInWords(const money::BigBetRule& rule) {
  text::FixedText<32> times;
  times.Format("%g", rule.shareTimes);
  // The second line is indented by the mark, its colon and a space, so that it starts under the
  // words of the first.
  const std::string mark(kBigBetMark);
  return mark + ": a big bet, at least " + std::string(times.view()) +
         " times its share of the pool before in the new money\n" +
         std::string(mark.size() + 2, ' ') + "and at least " + Yen(rule.leastYen) + " yen of it";
}

}  // namespace

void WriteFlowTable(std::ostream& out, const MoneyFlow& flow) {
  const OddsHistory& history = *flow.history;
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(history.pool);
  out << history.race.baseName << ' ' << RaceTitle(history.race) << ' ' << info.name << '\n';
  if (flow.totals) {
    out << "stakes are estimates (the odds are rounded down): each within its ± of the true\n";
    out << RuleInWords(flow.rule) << '\n';
  } else {
    out << "no pool totals recorded (no M file at the odds' times): shares and changes only\n";
  }
  if (info.range) out << info.name << ": from the lower bound of each range\n";
  if (!flow.every) {
    out << (flow.totals ? "at each reading those with the most new money, at the first the largest "
                          "stakes;\n"
                        : "at each reading those whose share grew the most, at the first the "
                          "largest;\n")
        << "--all shows every one\n";
  }
  for (const FlowReading& reading : flow.readings) {
    const HistoryRow& row = history.rows[reading.row];
    out << '\n' << FlowAsOf(row);
    // Three cases: the total is shown; it is said to be missing when other readings have one; and
    // nothing is said when none has, as the head of the table has told so already.
    if (reading.totalYen) {
      out << "  pool " << Yen(static_cast<double>(*reading.totalYen)) << " yen";
      if (reading.newMoneyYen) {
        out << ", new money " << Yen(static_cast<double>(*reading.newMoneyYen), true) << " yen";
      }
    } else if (flow.totals) {
      out << "  pool total not recorded";
    }
    // Tells how much was left out, as "(10 of 336)"; needless where every priced combination is
    // shown.
    if (!flow.every) out << "  (" << reading.entries.size() << " of " << reading.priced << ")";
    out << '\n';
    out << Right(OfHorses(history.pool) ? "horse" : "combo", kLabelWidth)
        << Right("odds", kFlowOddsWidth) << Right("share", kShareWidth);
    if (flow.totals) {
      // "±" is two bytes in UTF-8 but one column on the screen. Right counts bytes, so the heading
      // gets one more to stand over its numbers.
      out << Right("stake", kStakeWidth) << Right("±", kBoundWidth + 1)
          << Right("new money", kNewMoneyWidth) << Right("of new", kOfNewWidth);
    } else {
      out << Right("change", kShareWidth);
    }
    out << '\n';
    for (const FlowEntry& entry : reading.entries) {
      std::string line = Right(FlowLabel(history, entry.column), kLabelWidth);
      line += Right(entry.odds ? Fixed(*entry.odds, 1) : "-", kFlowOddsWidth);
      line += Right(entry.stake ? Percent(entry.stake->share) : "-", kShareWidth);
      if (flow.totals) {
        // The bound is written only beside a stake in yen. An unknown stake shows "-", while
        // unknown new money is left blank, as at the first reading.
        const bool yen = entry.stake && entry.stake->yen;
        line += Right(yen ? Yen(*entry.stake->yen) : "-", kStakeWidth);
        line += Right(yen && entry.stake->boundYen ? Yen(*entry.stake->boundYen) : "", kBoundWidth);
        const bool known = entry.change && entry.change->yen;
        line += Right(known ? Yen(*entry.change->yen, true) : "", kNewMoneyWidth);
        line += Right(entry.change && entry.change->shareOfNewMoney
                          ? Percent(*entry.change->shareOfNewMoney)
                          : "",
                      kOfNewWidth);
        if (entry.change && entry.change->bigBet) line += "  " + std::string(kBigBetMark);
      } else if (entry.change) {
        // Without totals the change of share is the one measure left; it has no yen amount and no
        // big bet mark.
        line += Right(Points(entry.change->shareAfter - entry.change->shareBefore), kShareWidth);
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out << line << '\n';
    }
  }
}

namespace {

// Up to ten significant digits without trailing zeros: 12.5 stays "12.5" and 0.25 stays "0.25".
std::string Shortest(double value) {
  text::FixedText<48> text;
  text.Format("%.10g", value);
  return std::string(text.view());
}

// No thousands separators here, since a comma would split the CSV field in two.
std::string Whole(double yen) {
  return std::to_string(std::llround(yen));
}

}  // namespace

void WriteFlowCsv(std::ostream& out, const MoneyFlow& flow) {
  const OddsHistory& history = *flow.history;
  // The rows below write their 14 fields by hand in this order, so a column added here needs its
  // place there too. An unknown value is an empty field, and its comma is still written.
  out << "as_of,recorded_at,pool_yen,new_money_yen,combination,odds,share,stake_yen,"
         "stake_bound_yen,share_before,new_yen,new_bound_yen,share_of_new_money,big_bet\r\n";
  for (const FlowReading& reading : flow.readings) {
    const HistoryRow& row = history.rows[reading.row];
    // The four fields that belong to the reading, built once and repeated on each of its rows. A
    // reading with no entries therefore leaves no row at all.
    std::string head = FlowAsOf(row) + "," + row.recordedAt + ",";
    if (reading.totalYen) head += std::to_string(*reading.totalYen);
    head += ",";
    if (reading.newMoneyYen) head += std::to_string(*reading.newMoneyYen);
    for (const FlowEntry& entry : reading.entries) {
      out << head << ',' << FlowLabel(history, entry.column) << ',';
      if (entry.odds) out << Shortest(*entry.odds);
      out << ',';
      if (entry.stake) out << Shortest(entry.stake->share);
      out << ',';
      if (entry.stake && entry.stake->yen) out << Whole(*entry.stake->yen);
      out << ',';
      if (entry.stake && entry.stake->boundYen) out << Whole(*entry.stake->boundYen);
      out << ',';
      if (entry.change) out << Shortest(entry.change->shareBefore);
      out << ',';
      if (entry.change && entry.change->yen) out << Whole(*entry.change->yen);
      out << ',';
      if (entry.change && entry.change->boundYen) out << Whole(*entry.change->boundYen);
      out << ',';
      if (entry.change && entry.change->shareOfNewMoney) {
        out << Shortest(*entry.change->shareOfNewMoney);
      }
      out << ',';
      // Empty, not 0, where there is no change to judge, as at the first reading.
      if (entry.change) out << (entry.change->bigBet ? '1' : '0');
      out << "\r\n";
    }
  }
}

void WriteFlowJson(std::ostream& out, const MoneyFlow& flow) {
  using Json = nlohmann::ordered_json;
  const OddsHistory& history = *flow.history;
  // Keeps the key with a null where a value is unknown, instead of dropping it.
  const auto orNull = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
  const auto wholeOrNull = [](const std::optional<double>& yen) {
    return yen ? Json(std::llround(*yen)) : Json(nullptr);
  };
  Json readings = Json::array();
  for (const FlowReading& reading : flow.readings) {
    const HistoryRow& row = history.rows[reading.row];
    Json entries = Json::array();
    for (const FlowEntry& entry : reading.entries) {
      const history::OddsColumn& c = history.columns[entry.column];
      Json item = {{"combination", FlowLabel(history, entry.column)}, {"first", c.first}};
      // Present only for combinations of two or three numbers, so a reader must not expect these
      // keys in every pool.
      if (c.second) item["second"] = *c.second;
      if (c.third) item["third"] = *c.third;
      item["odds"] = orNull(entry.odds);
      item["share"] = entry.stake ? Json(entry.stake->share) : Json(nullptr);
      item["stake_yen"] = entry.stake ? wholeOrNull(entry.stake->yen) : Json(nullptr);
      item["stake_bound_yen"] = entry.stake ? wholeOrNull(entry.stake->boundYen) : Json(nullptr);
      // Unlike the stake's keys, these are left out altogether when there is no change, so their
      // absence marks a reading with nothing to compare.
      if (entry.change) {
        item["share_before"] = entry.change->shareBefore;
        item["new_yen"] = wholeOrNull(entry.change->yen);
        item["new_bound_yen"] = wholeOrNull(entry.change->boundYen);
        item["share_of_new_money"] = orNull(entry.change->shareOfNewMoney);
        item["big_bet"] = entry.change->bigBet;
      }
      entries.push_back(item);
    }
    // The ordered JSON type keeps the keys as they are written here. `priced` counts what the
    // reading had, which may be more than the combinations listed.
    Json object = {{"as_of", FlowAsOf(row)},
                   {"recorded_at", row.recordedAt},
                   {"pool_yen", orNull(reading.totalYen)},
                   {"new_money_yen", orNull(reading.newMoneyYen)},
                   {"priced", reading.priced},
                   {"combinations", entries}};
    readings.push_back(object);
  }
  const history::RecordedRace& race = history.race;
  const Json document = {
      {"race", race.baseName},
      {"date", history::FormatRaceDate(race.date)},
      {"place", race.place},
      {"race_number", race.raceNumber},
      {"name", Json::array({race.name[0], race.name[1], race.name[2]})},
      {"bet", oddsfile::NameOf(history.pool)},
      {"totals", flow.totals},
      {"big_bet", {{"share_times", flow.rule.shareTimes}, {"least_yen", flow.rule.leastYen}}},
      {"readings", readings},
  };
  // The text is made whole before anything goes to `out`. dump throws on a string that is not
  // valid UTF-8, so the race's names and place must be UTF-8 by now.
  out << document.dump(2) << '\n';
}
