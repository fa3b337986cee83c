/*
 * Translates between the odds table's words and the program's columns, pools and courses. Each
 * lookup first puts its text through NarrowedCell, so full-width and half-width spellings meet in
 * one form, then tries the standard names before the variants or the second list of courses. A
 * text that matches nothing gives nullopt, which leaves the refusal to the caller. The lookups
 * keep no state and may be called in any order.
 */
#include "feed/nar_csv_table.h"

#include <utility>

#include "text/utf8.h"

namespace feed {

namespace {

// Indexed by NarColumn's value, so the order here must follow the enum's. It is also the order in
// which the header row is written.
constexpr std::array<std::string_view, kNarColumnCount> kColumnNames = {
    "競馬場", "競走年月日", "レース番号", "賭式",           "番号1",
    "番号2",  "番号3",      "オッズ",     "オッズ（最大）", "人気"};

// Other names tables give their columns, compared once narrowed.
constexpr std::array<std::pair<std::string_view, NarColumn>, 12> kColumnVariants = {{
    {"場名", NarColumn::Course},
    {"開催日", NarColumn::Date},
    {"年月日", NarColumn::Date},
    {"レース", NarColumn::Race},
    {"式別", NarColumn::Pool},
    {"券種", NarColumn::Pool},
    {"組番1", NarColumn::First},
    {"組番2", NarColumn::Second},
    {"組番3", NarColumn::Third},
    {"オッズ(最小)", NarColumn::Odds},
    {"最大オッズ", NarColumn::OddsMax},
    {"オッズ最大", NarColumn::OddsMax},
}};

// Pool names besides the pool table's labels, compared once narrowed (so
// ３連単 is 3連単).
constexpr std::array<std::pair<std::string_view, oddsfile::Pool>, 14> kPoolVariants = {{
    {"枠番連勝", oddsfile::Pool::BracketQuinella},
    {"枠連複", oddsfile::Pool::BracketQuinella},
    {"枠複", oddsfile::Pool::BracketQuinella},
    {"馬番連勝", oddsfile::Pool::Quinella},
    {"馬連複", oddsfile::Pool::Quinella},
    {"馬複", oddsfile::Pool::Quinella},
    {"拡大馬番連勝", oddsfile::Pool::Wide},
    {"馬番連勝単式", oddsfile::Pool::Exacta},
    {"三連複", oddsfile::Pool::Trio},
    {"3連勝複式", oddsfile::Pool::Trio},
    {"三連単", oddsfile::Pool::Trifecta},
    {"3連勝単式", oddsfile::Pool::Trifecta},
    {"枠番連勝単式", oddsfile::Pool::BracketExacta},
    {"枠連単", oddsfile::Pool::BracketExacta},
}};

// Full-width ASCII (！ to ～) lies this far above its half-width form.
constexpr char32_t kFirstFullWidth = 0xFF01;
constexpr char32_t kLastFullWidth = 0xFF5E;
// Comes to 0xFEE0: full-width １ (0xFF11) less this is 0x31, the digit 1.
constexpr char32_t kFullWidthOffset = 0xFF01 - 0x21;
// Lies outside the full-width ASCII range, so the offset does not apply to it and it needs a case
// of its own.
constexpr char32_t kIdeographicSpace = 0x3000;

}  // namespace

std::string_view NarColumnName(NarColumn column) {
  return kColumnNames[static_cast<std::size_t>(column)];
}

// Both sides are narrowed because the standard names themselves hold full-width parentheses:
// オッズ（最大） matches whether the cell has them full-width or half-width.
std::optional<NarColumn> NarColumnNamed(std::string_view text) {
  const std::string narrowed = NarrowedCell(text);
  for (std::size_t c = 0; c < kNarColumnCount; ++c) {
    if (narrowed == NarrowedCell(kColumnNames[c])) return static_cast<NarColumn>(c);
  }
  for (const auto& [name, column] : kColumnVariants) {
    if (narrowed == NarrowedCell(name)) return column;
  }
  return std::nullopt;
}

std::string NarCsvHeaderRow() {
  std::string row;
  for (const std::string_view name : kColumnNames) {
    // The row is empty only before the first name, so commas fall between names and none leads or
    // trails.
    if (!row.empty()) row += ',';
    row += name;
  }
  row += "\r\n";
  return row;
}

std::optional<oddsfile::Pool> NarPoolNamed(std::string_view text) {
  const std::string narrowed = NarrowedCell(text);
  for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
    if (narrowed == NarrowedCell(info.label)) return info.pool;
  }
  for (const auto& [name, pool] : kPoolVariants) {
    // The variant is compared as it stands, unlike the labels above, so an entry of kPoolVariants
    // must be stored already narrowed: one spelled with a full-width ３ would never match.
    if (narrowed == name) return pool;
  }
  return std::nullopt;
}

std::optional<Course> NarTableCourseNamed(std::string_view text) {
  const std::string narrowed = NarrowedCell(text);
  // The order matters for a name that both lists hold: the local course wins.
  if (const std::optional<Course> local = NarCourseNamed(narrowed)) return local;
  for (const Course& course : JraCourses()) {
    if (course.name == narrowed) return course;
  }
  return std::nullopt;
}

std::string NarrowedCell(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::string_view rest = text;
    const std::optional<char32_t> code = text::TakeUtf8CodePoint(text);
    if (!code) {
      // Not UTF-8: kept as it is, byte by byte, for the message to show.
      out += rest.front();
      // Goes back to the text as it was before the failed decoding and drops exactly one byte, so
      // the loop moves on and later characters are still read.
      text = rest.substr(1);
      continue;
    }
    if (*code >= kFirstFullWidth && *code <= kLastFullWidth) {
      out += static_cast<char>(*code - kFullWidthOffset);
    } else if (*code == kIdeographicSpace) {
      out += ' ';
    } else {
      // What the decoder consumed is the difference of the two lengths, so the character's own
      // bytes are copied without encoding it again.
      out.append(rest.substr(0, rest.size() - text.size()));
    }
  }
  const std::size_t first = out.find_first_not_of(' ');
  // A cell of nothing but blanks ends here as empty; substr from npos would throw.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

}  // namespace feed
