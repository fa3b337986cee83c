#pragma once

// Lays out a race's Z and U files byte for byte as the viewer's readers take
// them: the header at its offsets, numbers right-aligned in their widths,
// Shift-JIS texts padded with blanks, unused header fields blank, LF after
// the header and nowhere else. Every value is checked first: one that the
// readers would not give back exactly, or that breaks a rule of the tables,
// is refused with a Refusal naming the field.

#include <stdexcept>
#include <string>
#include <string_view>

#include "race/race_record.h"

namespace odds_io {

// Where a refused value sits in a race: part "z" or "u" (empty for the race
// itself), list "header", "horses", "bracket_quinella" or "quinella", the
// record's index in its list (or -1), and the field.
struct FieldRef {
  std::string part;
  std::string list;
  int index = -1;
  std::string field;
};

// "z.horses[2].win", "u.header.name[1]", "race".
std::string FieldPath(const FieldRef& ref);

class Refusal : public std::runtime_error {
 public:
  Refusal(FieldRef ref, const std::string& what) : std::runtime_error(what), ref_(std::move(ref)) {}
  const FieldRef& ref() const { return ref_; }

 private:
  FieldRef ref_;
};

inline constexpr int kMostHorses = 18;
inline constexpr int kMostBrackets = 8;
inline constexpr int kMostBracketRecords = 36;
inline constexpr int kMostQuinellaRecords = 153;

// The race's name must make file names the viewer can open.
void CheckRaceName(std::string_view race);

// The bytes of the race's files; Refusal for the first value they cannot
// hold.
std::string ZFileBytes(const ZPart& z);
std::string UFileBytes(const UPart& u);

// How many quinella records the U reader takes for a horse count.
int QuinellaRecordsRead(int horseCount);

}  // namespace odds_io
