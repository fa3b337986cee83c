/*
 * Turns the parts read from one odds file into the race's plain structs. A Read function goes
 * through ReadAs, which gets the file's parts and hands them to the matching Of function; that
 * copies the shape, builds the header with HeaderOf and keeps the section records that name
 * something. A caller that already holds the parts can start at the Of functions. The list of
 * replaced fields is passed down through all of this and only added to, so one list used for
 * several files gathers the names from all of them.
 */
#include "race/race_reading.h"

#include <string>

#include "text/cp932_text.h"

namespace {

using oddsfile::FileKind;
using oddsfile::OddsFileHeaderFields;
using oddsfile::OddsRecord;

// The list keeps `field` as a view, so its characters must outlive the list; the string literals
// HeaderOf passes do.
std::string Text(std::string_view bytes, std::string_view field, ReplacedFields& replaced) {
  bool any = false;
  std::string text = text::DecodeCp932(bytes, any);
  if (any) replaced.push_back(field);
  return text;
}

RaceHeader HeaderOf(const OddsFileHeaderFields& fields, ReplacedFields& replaced) {
  RaceHeader header;
  header.year = fields.year;
  header.month = fields.month;
  header.day = fields.day;
  header.place = Text(fields.place.view(), "header.place", replaced);
  header.meeting = fields.meeting;
  header.dayOfMeeting = fields.meetingDay;
  header.raceNumber = fields.race;
  header.hour = fields.hour;
  header.minute = fields.minute;
  header.name[0] = Text(fields.namePart1.view(), "header.name[0]", replaced);
  header.name[1] = Text(fields.namePart2.view(), "header.name[1]", replaced);
  header.name[2] = Text(fields.nameRest.view(), "header.name[2]", replaced);
  // The count is passed through LimitHorseCount, so it can differ from the number in the file's
  // header.
  header.horseCount = oddsfile::LimitHorseCount(fields.horseCount);
  return header;
}

// Empty records are dropped and the rest move up, so a pair's index is not its record's index:
// first numbers 3, 0, 4 give two pairs, the 4 at index 1. A PairOdds has no status, so the
// record's is not carried over.
std::vector<PairOdds> PairsOf(std::span<const OddsRecord> records) {
  std::vector<PairOdds> pairs;
  pairs.reserve(records.size());
  for (const OddsRecord& r : records) {
    if (r.numbers[0] > 0) pairs.push_back({r.numbers[0], r.numbers[1], r.values[0]});
  }
  return pairs;
}

}  // namespace

ZPart ZPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced) {
  ZPart z;
  z.shape = parts.shape;
  z.header = HeaderOf(parts.header, replaced);
  const std::span<const OddsRecord> horses = parts.Records(oddsfile::kHorseSection);
  z.horses.reserve(horses.size());
  for (const OddsRecord& h : horses) {
    // The braces fill HorseOdds in its order of declaration: win, placeMin, placeMax. All three
    // are doubles, so reordering the struct would swap the odds without a compile error.
    if (h.numbers[0] > 0) z.horses.push_back({h.numbers[0], h.values[0], h.values[1], h.values[2]});
  }
  z.bracketQuinella = PairsOf(parts.Records(oddsfile::kBracketQuinellaSection));
  return z;
}

UPart UPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced) {
  UPart u;
  u.shape = parts.shape;
  u.header = HeaderOf(parts.header, replaced);
  u.quinella = PairsOf(parts.Records(oddsfile::kQuinellaSection));
  return u;
}

namespace {

// The records of a file of combinations that name one (a first number
// above 0), each as the part's own record.
template <typename Record, typename Make>
std::vector<Record> CombinationsOf(const oddsfile::OddsFileParts& parts, Make make) {
  const std::span<const OddsRecord> records = parts.Records(oddsfile::kCombinationSection);
  std::vector<Record> made;
  made.reserve(records.size());
  for (const OddsRecord& r : records) {
    if (r.numbers[0] > 0) made.push_back(make(r));
  }
  return made;
}

}  // namespace

WPart WPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced) {
  WPart w;
  w.shape = parts.shape;
  w.header = HeaderOf(parts.header, replaced);
  w.wide = CombinationsOf<WideOdds>(parts, [](const OddsRecord& r) -> WideOdds {
    return {r.numbers[0], r.numbers[1], r.values[0], r.values[1], r.status};
  });
  return w;
}

PoolPart PoolPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced) {
  PoolPart part;
  part.shape = parts.shape;
  part.header = HeaderOf(parts.header, replaced);
  part.odds = CombinationsOf<ComboOdds>(parts, [](const OddsRecord& r) -> ComboOdds {
    return {r.numbers[0], r.numbers[1], r.numbers[2], r.values[0], r.status};
  });
  return part;
}

MPart MPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced) {
  MPart m;
  m.shape = parts.shape;
  m.header = HeaderOf(parts.header, replaced);
  for (const OddsRecord& r : parts.Records(oddsfile::kTotalsSection)) {
    // A totals record is kept by whether its code maps to a pool, not by the test for a number
    // above 0 used for the other sections.
    if (const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromTotalsCode(r.numbers[0])) {
      m.totals.push_back({*pool, r.amount});
    }
  }
  return m;
}

namespace {

// On a file that gives no parts `of` is not called, so `replaced` stays as it was.
template <typename Part, typename Of>
std::optional<Part> ReadAs(const DosPathIn& dosPath, FileKind kind, ReplacedFields& replaced,
                           Of of) {
  const std::optional<oddsfile::OddsFileParts> parts = ReadOddsFileParts(dosPath, kind);
  if (!parts) return std::nullopt;
  return of(*parts, replaced);
}

}  // namespace

std::optional<ZPart> ReadZPart(const DosPathIn& dosPath, ReplacedFields& replaced) {
  return ReadAs<ZPart>(dosPath, FileKind::Z, replaced, ZPartOf);
}

std::optional<UPart> ReadUPart(const DosPathIn& dosPath, ReplacedFields& replaced) {
  return ReadAs<UPart>(dosPath, FileKind::U, replaced, UPartOf);
}

std::optional<WPart> ReadWPart(const DosPathIn& dosPath, ReplacedFields& replaced) {
  return ReadAs<WPart>(dosPath, FileKind::W, replaced, WPartOf);
}

// The kind is not kept in the PoolPart, so the caller must remember it to know which pool the odds
// belong to.
std::optional<PoolPart> ReadPoolPart(const DosPathIn& dosPath, FileKind kind,
                                     ReplacedFields& replaced) {
  return ReadAs<PoolPart>(dosPath, kind, replaced, PoolPartOf);
}

std::optional<MPart> ReadMPart(const DosPathIn& dosPath, ReplacedFields& replaced) {
  return ReadAs<MPart>(dosPath, FileKind::M, replaced, MPartOf);
}
