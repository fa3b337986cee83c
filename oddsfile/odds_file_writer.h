#pragma once

// Lays out odds files byte for byte as the viewer's readers take them, field
// by field from their layout: numbers right-aligned in their widths, odds of
// one decimal, Shift-JIS texts padded with blanks, unused fields blank, LF
// after the header and nowhere else. Every value is checked first: one that
// the readers would not give back exactly, or that breaks a rule of the
// tables, is refused with a Refusal naming the field.

#include <array>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_parts.h"

namespace oddsfile {

// Where a refused value sits in a race: part "z" or "u" (empty for the race
// itself), list "header" or a section's ("horses", "quinella"), the record's
// index in its list (or -1), and the field.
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

// The race's name must make file names the viewer can open.
void CheckRaceName(std::string_view race);

// A header as the writer takes it, by field: its numbers as given and its
// texts in UTF-8.
struct HeaderValues {
  std::array<int, kHeaderFieldCount> numbers{};
  std::array<std::string_view, kHeaderFieldCount> texts{};

  int& Number(HeaderField field) { return numbers[static_cast<std::size_t>(field)]; }
  std::string_view& Text(HeaderField field) { return texts[static_cast<std::size_t>(field)]; }
};

// The bytes of a file of `kind` with this header and each section's records
// (in the order of LayoutOf(kind)); Refusal for the first value they cannot
// hold.
std::string OddsFileBytes(FileKind kind, const HeaderValues& header,
                          std::span<const std::vector<OddsRecord>> sections);

}  // namespace oddsfile
