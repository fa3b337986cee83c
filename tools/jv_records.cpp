/*
 * Builds fixed-width odds records as byte strings from a reading held in memory. A record is a
 * common 39-byte head, then sale flags, entry slots padded with blanks, and totals, ending in CR
 * LF. Since a field's position depends on the width of all before it, numbers are zero-padded and
 * one too wide throws instead of shifting the rest. Popularity isn't an input: it is worked out
 * from the odds as the entries are laid out.
 */
#include "tools/jv_records.h"

#include <algorithm>
#include <stdexcept>

namespace jv_records {

namespace {

std::string Zeroed(long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) > width) throw std::invalid_argument("does not fit");
  return std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
}

std::string Field(long long tenths, Mark mark, int width) {
  switch (mark) {
    case Mark::Nines:
      return std::string(static_cast<std::size_t>(width), '9');
    case Mark::Zeros:
      return std::string(static_cast<std::size_t>(width), '0');
    case Mark::Before:
      return std::string(static_cast<std::size_t>(width), '-');
    case Mark::After:
      return std::string(static_cast<std::size_t>(width), '*');
    case Mark::Value:
      break;
  }
  // Odds too large for the field are capped, not refused: 12345 tenths in four digits gives 9999,
  // the same bytes as the Nines mark.
  long long nines = 0;
  for (int i = 0; i < width; ++i) nines = nines * 10 + 9;
  return Zeroed(std::min(tenths, nines), width);
}

// Keeps marked fields out of the ranking: dashes and stars can't be parsed as a number, and zeros
// would rank ahead of real odds.
bool Ranked(const Entry& entry) {
  return entry.mark == Mark::Value || entry.mark == Mark::Nines;
}

// Ranks by the printed digits, so odds capped at the largest value tie with each other.
long long RankValue(const Entry& entry, int width) {
  return std::stoll(Field(entry.tenths, entry.mark, width));
}

// Width of a number, odds fields (1 or 2), popularity, slots.
struct Shape {
  int numberWidth;
  int numbers;
  int oddsWidth;
  bool range;
  int popularityWidth;
  int slots;
};

std::string Entries(const PoolRecord& pool, const Shape& shape) {
  std::string out;
  for (const Entry& entry : pool.entries) {
    for (int n = 0; n < shape.numbers; ++n) {
      out += Zeroed(entry.numbers.at(static_cast<std::size_t>(n)), shape.numberWidth);
    }
    out += Field(entry.tenths, entry.mark, shape.oddsWidth);
    if (shape.range) out += Field(entry.highTenths, entry.highMark, shape.oddsWidth);
    if (Ranked(entry)) {
      // Ties share a rank and the next one is skipped: 21, 35, 35 and 80 tenths rank 1, 2, 2, 4. A
      // range is ranked by its low end alone.
      int rank = 1;
      for (const Entry& other : pool.entries) {
        if (Ranked(other) && RankValue(other, shape.oddsWidth) < RankValue(entry, shape.oddsWidth))
          ++rank;
      }
      out += Zeroed(rank, shape.popularityWidth);
    } else {
      out += Field(0, entry.mark, shape.popularityWidth);
    }
  }
  const int entryWidth = shape.numbers * shape.numberWidth +
                         shape.oddsWidth * (shape.range ? 2 : 1) + shape.popularityWidth;
  // Eighteen win entries of 8 bytes leave 10 of 28 slots, so 80 blanks keep the totals in place.
  const int blanks = (shape.slots - static_cast<int>(pool.entries.size())) * entryWidth;
  if (blanks < 0) throw std::invalid_argument("more entries than slots");
  out += std::string(static_cast<std::size_t>(blanks), ' ');
  return out;
}

std::string Start(const Reading& r, int kind) {
  const int announcedMonth = r.announcedMonth == 0 ? r.month : r.announcedMonth;
  const int announcedDay = r.announcedDay == 0 ? r.day : r.announcedDay;
  // Year 2024, month 5, day 26 gives 20240526.
  const long long made = r.made == 0 ? (r.year * 100LL + r.month) * 100 + r.day : r.made;
  return "O" + std::to_string(kind) + std::string(1, r.dataKind) + Zeroed(made, 8) +
         Zeroed(r.year, 4) + Zeroed(r.month, 2) + Zeroed(r.day, 2) + Zeroed(r.course, 2) +
         Zeroed(r.meeting, 2) + Zeroed(r.dayOfMeeting, 2) + Zeroed(r.race, 2) +
         Zeroed(announcedMonth, 2) + Zeroed(announcedDay, 2) + Zeroed(r.hour, 2) +
         Zeroed(r.minute, 2) + Zeroed(r.entered, 2) + Zeroed(r.starters, 2);
}

std::string Total(const PoolRecord& pool) {
  return Zeroed(pool.totalHundreds, 11);
}

}  // namespace

std::string Record(const Reading& r, int kind) {
  std::string line = Start(r, kind);
  // For kinds 2 to 6, which hold one pool each; kind 1 groups its three flags before the entries
  // and its three totals after them.
  const auto single = [&](const PoolRecord& pool, const Shape& shape) {
    line += pool.sale;
    line += Entries(pool, shape);
    line += Total(pool);
  };
  switch (kind) {
    case 1:
      line += r.win.sale;
      line += r.place.sale;
      line += r.bracketQuinella.sale;
      line += std::to_string(r.placesPaid);
      line += Entries(r.win, {2, 1, 4, false, 2, 28});
      line += Entries(r.place, {2, 1, 4, true, 2, 28});
      line += Entries(r.bracketQuinella, {1, 2, 5, false, 2, 36});
      line += Total(r.win) + Total(r.place) + Total(r.bracketQuinella);
      break;
    case 2:
      single(r.quinella, {2, 2, 6, false, 3, 153});
      break;
    case 3:
      single(r.wide, {2, 2, 5, true, 3, 153});
      break;
    case 4:
      single(r.exacta, {2, 2, 6, false, 3, 306});
      break;
    case 5:
      single(r.trio, {2, 3, 6, false, 3, 816});
      break;
    case 6:
      single(r.trifecta, {2, 3, 7, false, 4, 4896});
      break;
    default:
      throw std::invalid_argument("no such record kind");
  }
  return line + "\r\n";
}

std::string Records(const Reading& r) {
  std::string out;
  // Cancelled pools still get a record; only '0' leaves one out.
  const auto sold = [](const PoolRecord& pool) { return pool.sale != '0'; };
  if (sold(r.win) || sold(r.place) || sold(r.bracketQuinella)) out += Record(r, 1);
  // The order sets the record kind: index 0 is kind 2.
  const PoolRecord* pools[] = {&r.quinella, &r.wide, &r.exacta, &r.trio, &r.trifecta};
  for (int i = 0; i < 5; ++i) {
    if (sold(*pools[i])) out += Record(r, i + 2);
  }
  return out;
}

}  // namespace jv_records
