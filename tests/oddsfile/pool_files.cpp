/*
 * Makes complete sample files for the pools beyond Z and U, and the records and header values a
 * reader should give back for them. FullFile lists the pool's combinations in order, then gives
 * each a status by its index and odds counted down from the largest the field holds. FullTotals
 * does the like for sales amounts. SectionsOf and ValuesOf turn those same structures into the
 * reader's types, so a test can compare what was made with what was read.
 */
#include "tests/oddsfile/pool_files.h"

#include <cmath>

namespace pool_files {

namespace {

using odds_maker::Combination;
using odds_maker::Status;
using oddsfile::OddsRecord;

constexpr double kTenthsPerUnit = 10.0;

// Every combination of 1..n by the pool's rules, in their order.
std::vector<Combination> Combinations(const odds_maker::CombinationLayout& layout, int n) {
  // These two flags choose the loop bounds. With neither, each number starts above the one before,
  // so 3 horses give the single triple 1-2-3. With `ordered`, each starts from 1, giving 6
  // triples. With `repeat`, the same number may come twice, so 8 brackets give 8 * 8 = 64 pairs.
  const bool ordered =
      layout.pool == oddsfile::Pool::Exacta || layout.pool == oddsfile::Pool::Trifecta;
  const bool repeat = layout.pool == oddsfile::Pool::BracketExacta;
  std::vector<Combination> all;
  for (int a = 1; a <= n; ++a) {
    for (int b = ordered || repeat ? 1 : a + 1; b <= n; ++b) {
      if (b == a && !repeat) continue;
      if (layout.numbers == 2) {
        // Pairs carry 0 as their third number. The odds stay 0.0 here and are filled in by
        // FullFile only for the statuses that hold odds.
        all.push_back({a, b, 0, 0.0, 0.0, Status::Given});
        continue;
      }
      for (int c = ordered ? 1 : b + 1; c <= n; ++c) {
        // The test matters for ordered triples, where c starts from 1 and can meet a or b;
        // otherwise c is already above both.
        if (c != a && c != b) all.push_back({a, b, c, 0.0, 0.0, Status::Given});
      }
    }
  }
  return all;
}

// The status of the k-th record: every one of them now and then.
Status StatusOf(std::size_t k) {
  // Indexes 3, 5, 7 and 9 of each run of 11 get the special statuses, so a file needs at least 10
  // records to show them all. A trio of 5 horses has exactly 10.
  constexpr std::size_t kEvery = 11;
  switch (k % kEvery) {
    case 3:
      return Status::NoVotes;
    case 5:
      return Status::ScratchedBefore;
    case 7:
      return Status::ScratchedAfter;
    case 9:
      return Status::AtLeast;
    default:
      return Status::Given;
  }
}

}  // namespace

oddsfile::FileKind KindOf(oddsfile::Pool pool) {
  for (const PoolKind& p : kPoolKinds) {
    if (p.pool == pool) return p.kind;
  }
  // A pool that is not in kPoolKinds gets Z.
  return oddsfile::FileKind::Z;
}

odds_maker::Header FullHeader(int horses) {
  odds_maker::Header h;
  h.year = 2024;
  h.month = 11;
  h.day = 24;
  h.place = "東京";
  h.meeting = 5;
  h.meetingDay = 8;
  h.race = 12;
  h.hour = 15;
  h.minute = 40;
  h.name1 = "ジャパンカップ";
  h.name2 = "芝2400m";
  h.rest = "天候晴";
  h.horseCount = horses;
  return h;
}

odds_maker::CombinationFile FullFile(oddsfile::Pool pool, int horses) {
  const odds_maker::CombinationLayout& layout = odds_maker::LayoutOf(pool);
  // The bracket exacta is built from brackets, not horses, so its records do not depend on
  // `horses`; the header still carries the count it was given.
  const int numbers = pool == oddsfile::Pool::BracketExacta ? oddsfile::kMostBrackets : horses;
  odds_maker::CombinationFile file{pool, FullHeader(horses), Combinations(layout, numbers)};
  const long long largest = std::llround(layout.largest * kTenthsPerUnit);
  for (std::size_t k = 0; k < file.records.size(); ++k) {
    Combination& c = file.records[k];
    c.status = StatusOf(k);
    // A range record uses up two tenths, one for each end. With a largest value of 999.9, record 0
    // is 999.8 to 999.9 and record 1 is 999.6 to 999.7, so no value comes twice.
    const auto step = static_cast<long long>(layout.range ? 2 * k : k);
    switch (c.status) {
      case Status::Given:
        c.odds = static_cast<double>(largest - step - (layout.range ? 1 : 0)) / kTenthsPerUnit;
        c.high = layout.range ? static_cast<double>(largest - step) / kTenthsPerUnit : 0.0;
        break;
      case Status::AtLeast:
        // The first such wide record is at the largest at both ends.
        c.odds = k == 9 ? layout.largest : static_cast<double>(largest - step) / kTenthsPerUnit;
        // A single-valued pool has only one number to hold, so AtLeast puts it at the largest; the
        // countdown set just above is kept for ranges alone.
        if (!layout.range) c.odds = layout.largest;
        c.high = layout.range ? layout.largest : 0.0;
        break;
      // The remaining statuses carry no odds and keep the 0.0 from Combinations.
      default:
        break;
    }
  }
  return file;
}

odds_maker::TotalsFile FullTotals() {
  odds_maker::TotalsFile file{FullHeader(oddsfile::kMostHorses), {}};
  constexpr long long kYen[] = {
      1234567800, 987654300,       0,        3456789000, 2345678900, 1876543200,
      5678901200, 999999999999999, 12345600,
  };
  int code = 0;
  // Codes run from 1 in the order of kYen, so the 0 belongs to pool 3 and the 15-digit amount to
  // pool 8.
  for (const long long yen : kYen) file.totals.push_back({++code, yen});
  return file;
}

std::vector<std::vector<OddsRecord>> SectionsOf(const odds_maker::CombinationFile& file) {
  const bool range = odds_maker::LayoutOf(file.pool).range;
  std::vector<OddsRecord> records;
  for (const Combination& c : file.records) {
    OddsRecord r;
    r.numbers = {c.first, c.second, c.third};
    r.values = {c.odds, range ? c.high : 0.0, 0.0};
    // The cast goes through char, so it is right only while both enums give each status the same
    // character.
    r.status = static_cast<oddsfile::OddsStatus>(static_cast<char>(c.status));
    records.push_back(r);
  }
  // The braces wrap the list as one section, so a file without records still gives one empty
  // section.
  return {records};
}

std::vector<std::vector<OddsRecord>> SectionsOf(const odds_maker::TotalsFile& file) {
  std::vector<OddsRecord> records;
  for (const odds_maker::Total& t : file.totals) {
    OddsRecord r;
    // A total uses the first number for its pool code and `amount` for the yen; its odds values
    // stay at their defaults.
    r.numbers = {t.poolCode, 0, 0};
    r.amount = t.yen;
    records.push_back(r);
  }
  return {records};
}

oddsfile::HeaderValues ValuesOf(const odds_maker::Header& h) {
  using oddsfile::HeaderField;
  oddsfile::HeaderValues v;
  v.Number(HeaderField::Year) = h.year;
  v.Number(HeaderField::Month) = h.month;
  v.Number(HeaderField::Day) = h.day;
  v.Text(HeaderField::Place) = h.place;
  v.Number(HeaderField::Meeting) = h.meeting;
  v.Number(HeaderField::MeetingDay) = h.meetingDay;
  v.Number(HeaderField::Race) = h.race;
  v.Number(HeaderField::Hour) = h.hour;
  v.Number(HeaderField::Minute) = h.minute;
  v.Text(HeaderField::NamePart1) = h.name1;
  v.Text(HeaderField::NamePart2) = h.name2;
  v.Text(HeaderField::NameRest) = h.rest;
  // A header without a horse count is expected to read as 0.
  v.Number(HeaderField::HorseCount) = h.horseCount.value_or(0);
  return v;
}

}  // namespace pool_files
