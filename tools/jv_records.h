#pragma once

// The odds record maker: lays out the racing authority's odds records (O1 to
// O6) byte for byte from the published table, for tests. It shares no code
// with Tarvex's reader and writer of them (feed/), so that each holds the
// other to the table:
//
//   every record: kind 2, data kind 1, made yyyymmdd 8, year 4, mmdd 4,
//   course 2, meeting 2, day 2, race 2, announced MMDDhhmm 8, entered 2,
//   starters 2 (39 bytes); then
//   O1 (962 with CR LF): flags 40 win 41 place 42 bracket, 43 places paid;
//      win from 44, 28 of horse 2 odds 4 popularity 2; place from 268, 28 of
//      horse 2 low 4 high 4 popularity 2; bracket from 604, 36 of pair 2
//      (a digit each) odds 5 popularity 2; totals 928, 939, 950 (11 each)
//   O2 (2042) quinella: flag 40, from 41 153 of pair 4 odds 6 pop 3, total 2030
//   O3 (2654) wide: flag 40, from 41 153 of pair 4 low 5 high 5 pop 3, total 2642
//   O4 (4031) exacta: flag 40, from 41 306 of pair 4 odds 6 pop 3, total 4019
//   O5 (12293) trio: flag 40, from 41 816 of triple 6 odds 6 pop 3, total 12281
//   O6 (83285) trifecta: flag 40, from 41 4896 of triple 6 odds 7 pop 4, total 83273
//
// (positions from 1). Odds are tenths; a mark fills a field with one byte.

#include <string>
#include <vector>

namespace jv_records {

// What an odds field holds: its value, or a field of one byte.
enum class Mark {
  Value,   // the tenths given (nines when they do not fit)
  Nines,   // at or above the largest value
  Zeros,   // no money yet
  Before,  // '-': scratched before the sale opened
  After,   // '*': scratched after it opened
};

struct Entry {
  std::vector<int> numbers;
  long long tenths = 0;
  long long highTenths = 0;  // a range's high end (place, wide)
  Mark mark = Mark::Value;
  Mark highMark = Mark::Value;
};

struct PoolRecord {
  char sale = '7';  // 0 not sold, 1 or 3 cancelled, 7 on sale
  // In the order laid out; the slots after them are blanks.
  std::vector<Entry> entries;
  long long totalHundreds = 0;
};

struct Reading {
  char dataKind = '1';
  long long made = 0;  // yyyymmdd; 0: the race's day
  int year = 2024;
  int month = 5;
  int day = 26;
  int course = 5;
  int meeting = 2;
  int dayOfMeeting = 12;
  int race = 11;
  int announcedMonth = 0;  // 0: the race's month and day
  int announcedDay = 0;
  int hour = 15;
  int minute = 20;
  int entered = 0;
  int starters = 0;
  int placesPaid = 3;
  PoolRecord win;
  PoolRecord place;
  PoolRecord bracketQuinella;
  PoolRecord quinella;
  PoolRecord wide;
  PoolRecord exacta;
  PoolRecord trio;
  PoolRecord trifecta;
};

// One record of the reading (kind 1 to 6), ending in CR LF. Popularity is
// ranked from the odds: one more than the entries of lower odds; a marked
// entry's popularity is its mark.
std::string Record(const Reading& reading, int kind);

// Every record of the reading whose pools are sold (O1 when any of its three
// is), in kind order.
std::string Records(const Reading& reading);

}  // namespace jv_records
