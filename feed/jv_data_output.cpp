/*
 * Turns one race into fixed-width odds records, a text line for each of O1 to O6 whose odds part
 * the race holds, with positions taken from the layout table. JvDataRecordsOf settles what the
 * records share (header, course code, scratched horses); then, for each record, Begin lays out a
 * blank line with the shared fields and PutPool writes a pool's flag, total and entries over it.
 * Begin has to come first, because later writes replace bytes in a line already at its full
 * length. Odds travel as whole tenths or as a mark. A refused race comes back with a reason and no
 * records.
 */
#include "feed/jv_data_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "feed/courses.h"
#include "feed/jv_data_layout.h"

namespace feed {

namespace {

using oddsfile::OddsStatus;
using oddsfile::Pool;

constexpr double kTenthsInOne = 10.0;
constexpr int kPlacesOfMany = 3;
constexpr int kPlacesOfFew = 2;
constexpr int kFewestForThreePlaces = 8;
constexpr int kFewestForTwoPlaces = 5;

// Pads with zeros and replaces exactly the field's width, so the line keeps its length and later
// positions stay true: 57 in a width of 4 goes in as 0057.
void Put(std::string& line, const JvField& field, long long value) {
  char digits[32] = {};
  std::snprintf(digits, sizeof digits, "%0*lld", static_cast<int>(field.width), value);
  line.replace(field.at, field.width, std::string_view(digits).substr(0, field.width));
}

// One odds value as a field gives it: its tenths, or a field of one byte.
struct Value {
  OddsStatus status = OddsStatus::Given;
  long long tenths = 0;
};

// Holds odds to what the field can show. A width of 4 tops out at 9999 tenths, so 12.3 gives 123,
// while 1200.0 gives 9999 as AtLeast, and so does 999.9 itself. Odds that round to no tenths
// become NoVotes.
Value ValueOf(double odds, OddsStatus status, std::size_t width) {
  if (status == OddsStatus::ScratchedBefore || status == OddsStatus::ScratchedAfter ||
      status == OddsStatus::NoVotes) {
    return {status, 0};
  }
  const auto tenths = static_cast<long long>(std::llround(odds * kTenthsInOne));
  const auto nines = static_cast<long long>(std::llround(JvLargestOdds(width) * kTenthsInOne));
  if (status == OddsStatus::AtLeast || tenths >= nines) return {OddsStatus::AtLeast, nines};
  if (tenths <= 0) return {OddsStatus::NoVotes, 0};
  return {OddsStatus::Given, tenths};
}

// Tells numbers from marks. A mark carries 0 tenths, so if it were ranked it would sort ahead of
// every real price.
bool Ranked(const Value& value) {
  return value.status == OddsStatus::Given || value.status == OddsStatus::AtLeast;
}

void PutValue(std::string& line, const JvField& field, const Value& value) {
  switch (value.status) {
    case OddsStatus::ScratchedBefore:
    case OddsStatus::ScratchedAfter:
      // One status byte repeated across the field, so a marked entry is as wide as a priced one.
      line.replace(field.at, field.width, field.width, oddsfile::StatusByte(value.status));
      return;
    case OddsStatus::NoVotes:
      line.replace(field.at, field.width, field.width, '0');
      return;
    default:
      // Given and AtLeast are both written as digits; a field full of nines is how AtLeast shows.
      Put(line, field, value.tenths);
  }
}

// One entry to lay out: its numbers, its value (and a range's high end).
struct Entry {
  // Left at 0 beyond the numbers a combination names; PutPool reads just the first pool.numbers of
  // them.
  std::array<int, 3> numbers{};
  Value low;
  // Read only when the pool is a range, so other pools leave it empty.
  Value high;
};

// Lays out a pool's entries in the order given, each with its popularity:
// one more than the entries of lower odds (a range's low end).
void PutPool(std::string& line, const JvPoolLayout& pool, const std::vector<Entry>& entries,
             long long total) {
  line[pool.saleFlagAt] = static_cast<char>(JvSale::OnSale);
  Put(line, {pool.totalAt, kJvTotalWidth}, total);
  std::vector<long long> ranked;
  for (const Entry& entry : entries) {
    if (Ranked(entry.low)) ranked.push_back(entry.low.tenths);
  }
  // Sorted so that lower_bound can count the strictly lower odds. Equal odds share a rank: tenths
  // of 15, 23, 23 and 40 get 1, 2, 2 and 4.
  std::sort(ranked.begin(), ranked.end());
  // Entries beyond the record's room are not written, though they still count in the ranking;
  // slots after the last entry keep Begin's blanks.
  const std::size_t count = std::min(entries.size(), pool.entries);
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& entry = entries[i];
    std::size_t at = pool.firstEntryAt + i * pool.EntryWidth();
    for (int n = 0; n < pool.numbers; ++n) {
      Put(line, {at, pool.numberWidth}, entry.numbers[static_cast<std::size_t>(n)]);
      at += pool.numberWidth;
    }
    PutValue(line, {at, pool.oddsWidth}, entry.low);
    at += pool.oddsWidth;
    if (pool.range) {
      PutValue(line, {at, pool.oddsWidth}, entry.high);
      at += pool.oddsWidth;
    }
    const JvField popularity{at, pool.popularityWidth};
    if (Ranked(entry.low)) {
      const auto lower = std::lower_bound(ranked.begin(), ranked.end(), entry.low.tenths);
      Put(line, popularity, (lower - ranked.begin()) + 1);
    } else {
      // Without a number there is no rank, so the popularity field repeats the mark of the odds.
      PutValue(line, popularity, {entry.low.status, 0});
    }
  }
}

// What the records of a race share.
struct Key {
  int year = 0;
  int month = 0;
  int day = 0;
  int course = 0;
  // Must be set before Begin, which reads it without a check.
  const RaceHeader* header = nullptr;
  int starters = 0;
};

// Gives the record without its CR LF, spaces wherever nothing is written yet.
std::string Begin(const JvRecordLayout& layout, const Key& key) {
  constexpr long long kYear = 10000;
  constexpr long long kMonth = 100;
  std::string line(layout.length - kJvLineEndWidth, ' ');
  line.replace(kJvRecordKind.at, kJvRecordKind.width, layout.kind);
  line[kJvDataKind.at] = kJvDataKindFirstReading;
  // Month and day as one number: 26 May is 526, which makes the date 20240526 and, for 15:40, the
  // announced time 05261540.
  const long long monthDay = key.month * kMonth + key.day;
  Put(line, kJvMadeDate, key.year * kYear + monthDay);
  Put(line, kJvYear, key.year);
  Put(line, kJvMonthDay, monthDay);
  Put(line, kJvCourse, key.course);
  Put(line, kJvMeeting, key.header->meeting);
  Put(line, kJvDayOfMeeting, key.header->dayOfMeeting);
  Put(line, kJvRaceNumber, key.header->raceNumber);
  Put(line, kJvAnnounced, (monthDay * kMonth + key.header->hour) * kMonth + key.header->minute);
  Put(line, kJvEntered, key.header->horseCount);
  Put(line, kJvStarters, key.starters);
  for (const JvPoolLayout& pool : layout.pools) {
    // Every pool starts as not sold with a zero total; PutPool overrides this for those that have
    // entries.
    line[pool.saleFlagAt] = static_cast<char>(JvSale::NotSold);
    Put(line, {pool.totalAt, kJvTotalWidth}, 0);
  }
  return line;
}

// The mark of each horse that every combination of it in the pools of
// marks calls scratched: the mark most of them give.
std::map<int, OddsStatus> ScratchedHorses(const RaceRecord& race) {
  struct Count {
    int all = 0;
    int before = 0;
    int after = 0;
  };
  std::map<int, Count> counts;
  const auto count = [&counts](std::initializer_list<int> numbers, OddsStatus status) {
    for (const int horse : numbers) {
      // A 0 is the unused place of a shorter combination, not a horse.
      if (horse == 0) continue;
      Count& c = counts[horse];
      ++c.all;
      if (status == OddsStatus::ScratchedBefore) ++c.before;
      if (status == OddsStatus::ScratchedAfter) ++c.after;
    }
  };
  if (race.w) {
    for (const WideOdds& odds : race.w->wide) count({odds.first, odds.second}, odds.status);
  }
  for (const auto* part : {&race.exacta, &race.trio, &race.trifecta}) {
    if (!*part) continue;
    for (const ComboOdds& odds : (*part)->odds) {
      count({odds.first, odds.second, odds.third}, odds.status);
    }
  }
  std::map<int, OddsStatus> scratched;
  for (const auto& [horse, c] : counts) {
    // One unmarked combination is enough to clear a horse. If 4 is scratched, 5 is marked in the
    // pair 4-5 but not in 5-6, so only 4 is taken as scratched.
    if (c.all == 0 || c.before + c.after != c.all) continue;
    // An even split goes to ScratchedBefore.
    scratched[horse] =
        c.after > c.before ? OddsStatus::ScratchedAfter : OddsStatus::ScratchedBefore;
  }
  return scratched;
}

}  // namespace

JvRecords JvDataRecordsOf(const RaceRecord& race) {
  JvRecords out;
  const RaceHeader* header = nullptr;
  ForEachPart(race, [&header](oddsfile::FileKind, const auto& part) {
    // The first part visited supplies the header for all the records.
    if (!header) header = &part.header;
  });
  if (!header) {
    out.refusal = "has no odds file";
    return out;
  }
  Key key;
  key.header = header;
  key.year = header->year;
  key.month = header->month;
  key.day = header->day;
  for (const Course& course : JraCourses()) {
    if (course.name == header->place) key.course = course.code;
  }
  // The code is still 0 when no course has the header's place name.
  if (key.course == 0) {
    out.refusal = "is run at " + header->place +
                  ", no JRA course: the odds records name the racing authority's courses alone";
    return out;
  }
  const std::map<int, OddsStatus> scratched = ScratchedHorses(race);
  // Without wide, exacta, trio or trifecta odds no scratching is known, and the starters equal the
  // horse count.
  key.starters = std::max(0, header->horseCount - static_cast<int>(scratched.size()));
  // The mark of the first scratched horse named, or NoVotes if none is.
  const auto markOf = [&scratched](std::initializer_list<int> horses) {
    for (const int horse : horses) {
      const auto found = scratched.find(horse);
      if (found != scratched.end()) return found->second;
    }
    return OddsStatus::NoVotes;
  };
  const auto totalOf = [&race](Pool pool) -> long long {
    if (!race.m) return 0;
    for (const PoolTotal& total : race.m->totals) {
      // Whole units only: 123450 yen goes in as 1234.
      if (total.pool == pool) return total.yen / kJvYenPerTotalUnit;
    }
    return 0;
  };
  // A value of 0.0 in a field without marks: scratched or no money yet.
  const auto plain = [](double odds, OddsStatus mark, std::size_t width) {
    return odds > 0.0 ? ValueOf(odds, OddsStatus::Given, width) : Value{mark, 0};
  };
  const auto line = [&out](std::string&& text) {
    out.records += text;
    out.records += "\r\n";
  };
  // The pool must be in the layout table, since the lookup's result is used unchecked; bracket
  // exacta is not.
  const auto layoutOf = [](Pool pool) { return *JvPlaceOf(pool); };
  if (race.z) {
    const JvRecordLayout& layout = *layoutOf(Pool::Win).record;
    std::string text = Begin(layout, key);
    // Counted after scratchings: 8 starters or more pay three places, 5 to 7 pay two, fewer pay
    // none.
    const int places = key.starters >= kFewestForThreePlaces ? kPlacesOfMany
                       : key.starters >= kFewestForTwoPlaces ? kPlacesOfFew
                                                             : 0;
    Put(text, kJvPlacesPaid, places);
    std::vector<Entry> win;
    std::vector<Entry> place;
    for (const HorseOdds& horse : race.z->horses) {
      const OddsStatus mark = markOf({horse.horse});
      const std::size_t width = layout.pools[0].oddsWidth;
      win.push_back({{horse.horse}, plain(horse.win, mark, width), {}});
      place.push_back(
          {{horse.horse}, plain(horse.placeMin, mark, width), plain(horse.placeMax, mark, width)});
    }
    PutPool(text, layout.pools[0], win, totalOf(Pool::Win));
    PutPool(text, layout.pools[1], place, totalOf(Pool::Place));
    // With no bracket odds the pool keeps the not sold flag from Begin.
    if (!race.z->bracketQuinella.empty()) {
      std::vector<Entry> pairs;
      for (const PairOdds& pair : race.z->bracketQuinella) {
        pairs.push_back({{pair.first, pair.second},
                         plain(pair.odds, OddsStatus::NoVotes, layout.pools[2].oddsWidth),
                         {}});
      }
      PutPool(text, layout.pools[2], pairs, totalOf(Pool::BracketQuinella));
    }
    line(std::move(text));
  }
  if (race.u) {
    const JvPoolPlace place = layoutOf(Pool::Quinella);
    std::string text = Begin(*place.record, key);
    std::vector<Entry> pairs;
    for (const PairOdds& pair : race.u->quinella) {
      pairs.push_back({{pair.first, pair.second},
                       plain(pair.odds, markOf({pair.first, pair.second}), place.pool->oddsWidth),
                       {}});
    }
    PutPool(text, *place.pool, pairs, totalOf(Pool::Quinella));
    line(std::move(text));
  }
  if (race.w) {
    const JvPoolPlace place = layoutOf(Pool::Wide);
    std::string text = Begin(*place.record, key);
    std::vector<Entry> pairs;
    const std::size_t width = place.pool->oddsWidth;
    for (const WideOdds& odds : race.w->wide) {
      // A range open above holds its low end as it stands.
      const OddsStatus low = odds.status == OddsStatus::AtLeast ? OddsStatus::Given : odds.status;
      // With an open top and a low of 812.3, the fields read 08123 and 99999, and popularity still
      // follows the real low end.
      pairs.push_back({{odds.first, odds.second},
                       ValueOf(odds.low, low, width),
                       ValueOf(odds.high, odds.status, width)});
    }
    PutPool(text, *place.pool, pairs, totalOf(Pool::Wide));
    line(std::move(text));
  }
  for (const auto& [pool, part] :
       {std::pair{Pool::Exacta, &race.exacta}, std::pair{Pool::Trio, &race.trio},
        std::pair{Pool::Trifecta, &race.trifecta}}) {
    if (!*part) continue;
    const JvPoolPlace place = layoutOf(pool);
    std::string text = Begin(*place.record, key);
    std::vector<Entry> entries;
    for (const ComboOdds& odds : (*part)->odds) {
      entries.push_back({{odds.first, odds.second, odds.third},
                         ValueOf(odds.odds, odds.status, place.pool->oddsWidth),
                         {}});
    }
    PutPool(text, *place.pool, entries, totalOf(pool));
    line(std::move(text));
  }
  if (race.bracketExacta) {
    // Only a note: the records made above are still returned.
    out.leftOut = "its bracket exacta, which the racing authority does not sell";
  }
  return out;
}

}  // namespace feed
