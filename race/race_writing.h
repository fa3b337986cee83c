#pragma once

// A race's files laid out from its plain data by the odds files' writer
// (oddsfile/odds_file_writer.h), whose refusals name the field.

#include <string>

#include "oddsfile/odds_file_writer.h"
#include "race/race_record.h"

namespace odds_io {

using oddsfile::CheckRaceName;
using oddsfile::FieldPath;
using oddsfile::FieldRef;
using oddsfile::Refusal;

// The bytes of the race's files; Refusal for the first value they cannot
// hold. The records of a W, E, T, S, B or M file may come in any order, and
// the numbers of an unordered pool's combination too (wide 5-3 is 3-5): the
// file gets them in its canonical order. A refusal names the record and the
// field as given.
std::string ZFileBytes(const ZPart& z);
std::string UFileBytes(const UPart& u);
std::string WFileBytes(const WPart& w);
// An E, T, S or B file.
std::string PoolFileBytes(oddsfile::FileKind kind, const PoolPart& part);
std::string MFileBytes(const MPart& m);

// The same of a part of any kind, for a loop over the race's parts.
inline std::string FileBytes(oddsfile::FileKind, const ZPart& z) {
  return ZFileBytes(z);
}
inline std::string FileBytes(oddsfile::FileKind, const UPart& u) {
  return UFileBytes(u);
}
inline std::string FileBytes(oddsfile::FileKind, const WPart& w) {
  return WFileBytes(w);
}
inline std::string FileBytes(oddsfile::FileKind kind, const PoolPart& part) {
  return PoolFileBytes(kind, part);
}
inline std::string FileBytes(oddsfile::FileKind, const MPart& m) {
  return MFileBytes(m);
}

}  // namespace odds_io
