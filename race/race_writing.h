#pragma once

// A race's Z and U files laid out from its plain data by the odds files'
// writer (oddsfile/odds_file_writer.h), whose refusals name the field.

#include <string>

#include "oddsfile/odds_file_writer.h"
#include "race/race_record.h"

namespace odds_io {

using oddsfile::CheckRaceName;
using oddsfile::FieldPath;
using oddsfile::FieldRef;
using oddsfile::Refusal;

// The bytes of the race's files; Refusal for the first value they cannot
// hold.
std::string ZFileBytes(const ZPart& z);
std::string UFileBytes(const UPart& u);

// The same of a part of either kind, for a loop over the race's parts.
inline std::string FileBytes(const ZPart& z) {
  return ZFileBytes(z);
}
inline std::string FileBytes(const UPart& u) {
  return UFileBytes(u);
}

}  // namespace odds_io
