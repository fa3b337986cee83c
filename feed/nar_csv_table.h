#pragma once

// What local racing's odds table says and how: its columns, the names of
// its pools and courses, and the words that stand in its odds column for a
// value's status. The reader and the writer of the table share them, so
// that what one writes the other reads.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "feed/courses.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/pool_table.h"

namespace feed {

// The table's columns, in the order its header row names them.
enum class NarColumn {
  Course,
  Date,
  Race,
  Pool,
  First,
  Second,
  Third,
  Odds,
  OddsMax,
  Popularity,
};
inline constexpr std::size_t kNarColumnCount = static_cast<std::size_t>(NarColumn::Popularity) + 1;

// Each column's name as the header row gives it (UTF-8).
std::string_view NarColumnName(NarColumn column);

// The column a header row's text names: the name itself, or a variant
// (half-width parentheses, digits of either width, 最大オッズ); none for a
// text that names no column.
std::optional<NarColumn> NarColumnNamed(std::string_view text);

// The header row the writer gives: every column, in order, and CR LF.
std::string NarCsvHeaderRow();

// The pool a `賭式` cell names: the pool table's label (単勝 … 枠単) or a
// common variant (三連単, ３連単, 馬番連勝, 枠番連勝単式 …).
std::optional<oddsfile::Pool> NarPoolNamed(std::string_view text);

// Words of the odds column for the statuses a value has: 取消 for a horse
// scratched before the sale opened, 除外 for one excluded after it, and a
// value followed by 以上 for one at or above what the field holds.
inline constexpr std::string_view kScratchedWord = "取消";
inline constexpr std::string_view kExcludedWord = "除外";
inline constexpr std::string_view kAtLeastWord = "以上";

// The course a `競馬場` cell names: local racing's first, then the racing
// authority's (a table export made of its races names them).
std::optional<Course> NarTableCourseNamed(std::string_view text);

// A cell's text with full-width ASCII made half-width, the ideographic space
// a blank, and blanks trimmed at both ends: how the table's cells are
// compared and read.
std::string NarrowedCell(std::string_view text);

}  // namespace feed
