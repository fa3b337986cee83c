#pragma once

// One odds file read by the odds files' reader into plain data, so that
// every tool sees a race as the viewer shows it.

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/dos_path.h"
#include "oddsfile/odds_file_parts.h"
#include "race/race_record.h"

// The header fields, named as the JSON form names them ("header.place"),
// whose bytes held something that is no code page 932 character; they read
// with U+FFFD in its place.
using ReplacedFields = std::vector<std::string_view>;

// The file of a kind at a DOS path; none when it cannot be opened. Records
// the reader leaves empty (number 0 or below) are no odds: the viewer passes
// over them too. Each part says whether its file was whole by its layout.
std::optional<ZPart> ReadZPart(const DosPathIn& dosPath, ReplacedFields& replaced);
std::optional<UPart> ReadUPart(const DosPathIn& dosPath, ReplacedFields& replaced);
std::optional<WPart> ReadWPart(const DosPathIn& dosPath, ReplacedFields& replaced);
// An E, T, S or B file.
std::optional<PoolPart> ReadPoolPart(const DosPathIn& dosPath, oddsfile::FileKind kind,
                                     ReplacedFields& replaced);
std::optional<MPart> ReadMPart(const DosPathIn& dosPath, ReplacedFields& replaced);

// The same of a file's parts already read (a PoolPart of an E, T, S or B
// file's, an MPart of an M file's: a total of a code no pool has is passed
// over).
ZPart ZPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
UPart UPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
WPart WPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
PoolPart PoolPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
MPart MPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);

// The same into a part of the parts' kind, for a loop over the race's parts
// (ForEachPartSlot).
inline void PartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, ZPart& z) {
  z = ZPartOf(parts, replaced);
}
inline void PartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, UPart& u) {
  u = UPartOf(parts, replaced);
}
inline void PartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, WPart& w) {
  w = WPartOf(parts, replaced);
}
inline void PartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, PoolPart& part) {
  part = PoolPartOf(parts, replaced);
}
inline void PartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, MPart& m) {
  m = MPartOf(parts, replaced);
}

// Calls `take` with the part of the kind the parts were read as (a ZPart,
// UPart, WPart, PoolPart or MPart; `parts.kind` tells the pool of a
// PoolPart); false, with no call, for a kind of file the race has no part of.
template <typename Take>
bool TakePartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, Take&& take) {
  bool taken = false;
  ForEachPartMember([&](oddsfile::FileKind kind, auto member) {
    if (kind != parts.kind) return;
    // The part's own type, made here rather than in a race: one part alone.
    using Part = typename std::remove_reference_t<decltype(RaceRecord{}.*member)>::value_type;
    Part part;
    PartOf(parts, replaced, part);
    take(std::as_const(part));
    taken = true;
  });
  return taken;
}
