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

// The Z or U file at a DOS path; none when it cannot be opened. Records the
// reader leaves empty (number 0 or below) are no odds: the viewer passes over
// them too. Each part says whether its file was whole by its layout.
std::optional<ZPart> ReadZPart(const DosPathIn& dosPath, ReplacedFields& replaced);
std::optional<UPart> ReadUPart(const DosPathIn& dosPath, ReplacedFields& replaced);

// The same into a part slot of either kind, for a loop over the race's
// parts (ForEachPartSlot).
inline void ReadPart(const DosPathIn& dosPath, ReplacedFields& replaced, std::optional<ZPart>& z) {
  z = ReadZPart(dosPath, replaced);
}
inline void ReadPart(const DosPathIn& dosPath, ReplacedFields& replaced, std::optional<UPart>& u) {
  u = ReadUPart(dosPath, replaced);
}

// The same of a file's parts already read.
ZPart ZPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
UPart UPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
inline void PartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, ZPart& z) {
  z = ZPartOf(parts, replaced);
}
inline void PartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced, UPart& u) {
  u = UPartOf(parts, replaced);
}

// Calls `take` with the part of the kind the parts were read as (a ZPart or
// a UPart); false, with no call, for a kind of file the race has no part of.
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
