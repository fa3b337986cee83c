/*
 * Lays out each part of a race as the bytes of its odds file, by turning the part into a header's
 * values and lists of records for OddsFileBytes. Z and U parts go to that writer in the order
 * given. W, E, T, S, B and M parts pass through CanonicalFileBytes, which sorts the records first
 * and keeps a note of where each one came from. With that note a Refusal about a sorted record is
 * translated back to the caller's own record and field.
 */
#include "race/race_writing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <vector>

namespace odds_io {

namespace {

using oddsfile::FileKind;
using oddsfile::HeaderField;
using oddsfile::OddsRecord;

oddsfile::HeaderValues ValuesOf(const RaceHeader& h) {
  oddsfile::HeaderValues values;
  values.Number(HeaderField::Year) = h.year;
  values.Number(HeaderField::Month) = h.month;
  values.Number(HeaderField::Day) = h.day;
  values.Text(HeaderField::Place) = h.place;
  values.Number(HeaderField::Meeting) = h.meeting;
  values.Number(HeaderField::MeetingDay) = h.dayOfMeeting;
  values.Number(HeaderField::Race) = h.raceNumber;
  values.Number(HeaderField::Hour) = h.hour;
  values.Number(HeaderField::Minute) = h.minute;
  values.Text(HeaderField::NamePart1) = h.name[0];
  values.Text(HeaderField::NamePart2) = h.name[1];
  values.Text(HeaderField::NameRest) = h.name[2];
  values.Number(HeaderField::HorseCount) = h.horseCount;
  return values;
}

// Keeps the order of the pairs, so a record's index in a refusal is also the pair's index in the
// part.
std::vector<OddsRecord> RecordsOf(const std::vector<PairOdds>& pairs) {
  std::vector<OddsRecord> records;
  records.reserve(pairs.size());
  for (const PairOdds& p : pairs) records.push_back({{p.first, p.second, 0}, {p.odds, 0.0, 0.0}});
  return records;
}

using Slots = std::array<std::size_t, oddsfile::kMostRecordNumbers>;

// One record in the file's order, with where it was given: its index in
// the part's list and, for each of its numbers, the number's slot there.
struct Placed {
  OddsRecord record;
  std::size_t given = 0;
  Slots from{};
};

// The name of a section's number field of a slot ("second").
std::string NumberName(const oddsfile::SectionLayout& section, std::size_t slot) {
  for (const oddsfile::FieldLayout& field : section.fields) {
    if (field.role == oddsfile::FieldRole::Number && field.slot == static_cast<int>(slot)) {
      return std::string(field.name);
    }
  }
  // No number field has this slot; the empty name is the answer.
  return {};
}

// The bytes of a one-section file whose records are put in their canonical
// order first: by their numbers, each combination's numbers rising where
// their order does not count. A refusal is turned back to the record and
// field as given.
std::string CanonicalFileBytes(FileKind kind, const RaceHeader& header,
                               std::vector<OddsRecord> records) {
  // Only the first section is sorted and written, so this suits just the kinds whose layout has
  // one.
  const oddsfile::SectionLayout& section = oddsfile::LayoutOf(kind).sections.front();
  const std::size_t numbers = oddsfile::NumbersPerRecord(section);
  std::vector<Placed> placed(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    Placed& p = placed[i];
    p.record = records[i];
    p.given = i;
    // Starts as slot to same slot, which stays true for ordered pools and single numbers, whose
    // numbers are not moved.
    std::iota(p.from.begin(), p.from.end(), std::size_t{0});
    if (!section.ordered && numbers > 1) {
      // A small sort of the slots by their numbers; the numbers follow.
      std::sort(p.from.begin(), p.from.begin() + static_cast<std::ptrdiff_t>(numbers),
                [&](std::size_t a, std::size_t b) {
                  return records[i].numbers[a] < records[i].numbers[b];
                });
      // Reads from the untouched records[i], since p.record is being overwritten. Wide 5-3 gives
      // from = {1, 0} and the numbers 3, 5.
      for (std::size_t j = 0; j < numbers; ++j) p.record.numbers[j] = records[i].numbers[p.from[j]];
    }
  }
  // Compares only the numbers the section uses, as integers, so 3-5 comes before 3-10. The unused
  // slots have no say in the order.
  const auto before = [numbers](const Placed& a, const Placed& b) {
    const auto used = static_cast<std::ptrdiff_t>(numbers);
    return std::lexicographical_compare(a.record.numbers.begin(), a.record.numbers.begin() + used,
                                        b.record.numbers.begin(), b.record.numbers.begin() + used);
  };
  // Records given in the file's order, as a file's own are, need no sort.
  if (!std::is_sorted(placed.begin(), placed.end(), before)) {
    // Stable, so records with equal numbers keep the order they were given in; none is merged or
    // dropped here.
    std::stable_sort(placed.begin(), placed.end(), before);
  }
  // Copied rather than moved, and `placed` is kept, because the handler below looks up the origin
  // of a refused record in it.
  for (std::size_t i = 0; i < placed.size(); ++i) records[i] = placed[i].record;
  std::vector<std::vector<OddsRecord>> sections(1);
  sections.front() = std::move(records);
  try {
    return oddsfile::OddsFileBytes(kind, ValuesOf(header), sections);
  } catch (const Refusal& refusal) {
    FieldRef ref = refusal.ref();
    // An index outside the records points at none of them, so there is nothing to translate and
    // the refusal goes on unchanged.
    if (ref.index < 0 || static_cast<std::size_t>(ref.index) >= placed.size()) throw;
    const Placed& p = placed[static_cast<std::size_t>(ref.index)];
    ref.index = static_cast<int>(p.given);
    for (std::size_t j = 0; j < numbers; ++j) {
      if (ref.field == NumberName(section, j)) {
        ref.field = NumberName(section, p.from[j]);
        // Needed because ref.field has just changed. For 5-3, a refusal of the first slot becomes
        // the second; going on to j = 1 would match that new name and turn it back into the first.
        break;
      }
    }
    throw Refusal(ref, refusal.what());
  }
}

}  // namespace

std::string ZFileBytes(const ZPart& z) {
  // Sized by the layout, so that the section constants can be used as indexes.
  std::vector<std::vector<OddsRecord>> sections(oddsfile::LayoutOf(FileKind::Z).sections.size());
  auto& horses = sections[oddsfile::kHorseSection];
  horses.reserve(z.horses.size());
  for (const HorseOdds& h : z.horses) {
    horses.push_back({{h.horse, 0, 0}, {h.win, h.placeMin, h.placeMax}});
  }
  sections[oddsfile::kBracketQuinellaSection] = RecordsOf(z.bracketQuinella);
  return oddsfile::OddsFileBytes(FileKind::Z, ValuesOf(z.header), sections);
}

std::string UFileBytes(const UPart& u) {
  std::vector<std::vector<OddsRecord>> sections(oddsfile::LayoutOf(FileKind::U).sections.size());
  sections[oddsfile::kQuinellaSection] = RecordsOf(u.quinella);
  return oddsfile::OddsFileBytes(FileKind::U, ValuesOf(u.header), sections);
}

std::string WFileBytes(const WPart& w) {
  std::vector<OddsRecord> records;
  records.reserve(w.wide.size());
  for (const WideOdds& p : w.wide) {
    records.push_back({{p.first, p.second, 0}, {p.low, p.high, 0.0}, p.status, 0});
  }
  return CanonicalFileBytes(FileKind::W, w.header, std::move(records));
}

std::string PoolFileBytes(FileKind kind, const PoolPart& part) {
  std::vector<OddsRecord> records;
  records.reserve(part.odds.size());
  for (const ComboOdds& c : part.odds) {
    // The third number is passed on even for a pair; how many numbers count is decided by the
    // kind's layout, not here.
    records.push_back({{c.first, c.second, c.third}, {c.odds, 0.0, 0.0}, c.status, 0});
  }
  return CanonicalFileBytes(kind, part.header, std::move(records));
}

// The pool's code serves as the record's one number, so the totals are sorted by code, and the
// sales go in the amount.
std::string MFileBytes(const MPart& m) {
  std::vector<OddsRecord> records;
  records.reserve(m.totals.size());
  for (const PoolTotal& t : m.totals) {
    records.push_back(
        {{oddsfile::TotalsCodeOf(t.pool), 0, 0}, {}, oddsfile::OddsStatus::Given, t.yen});
  }
  return CanonicalFileBytes(FileKind::M, m.header, std::move(records));
}

}  // namespace odds_io
