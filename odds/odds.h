#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/dos_path.h"
#include "oddsfile/odds_file_header.h"
#include "oddsfile/odds_file_layout.h"
#include "oddsfile/pool_table.h"
#include "text/fixed_text.h"

// The view the screen shows. Any 16-bit value can be stored; only these
// draw anything.
enum ViewMode : std::int16_t {
  ModeWin = 1,
  ModePlace = 2,
  ModeBracket = 3,
  ModeQuinella = 4,
  // Kept clear of 5, which stays a value that draws nothing.
  ModeWide = 6,
  // The pools of the F10 menu.
  ModeExacta = 7,
  ModeTrio = 8,
  ModeTrifecta = 9,
  ModeBracketExacta = 10,
};

// How an odds value moved since the reading before: the views mark the values
// that moved. A value seen for the first time, or 0 (none) on either side,
// stays the same.
enum class OddsMove : std::uint8_t { Same, Shorter, Longer };

// The win and place odds of one horse. A record whose number is 0 or less is
// an empty slot.
class cOddsType1 {
 public:
  std::int16_t order = 0;
  std::int16_t number = 0;
  double win = 0.0;
  double placeMin = 0.0;
  double placeMax = 0.0;
  OddsMove winMove = OddsMove::Same;
  OddsMove placeMinMove = OddsMove::Same;
  OddsMove placeMaxMove = OddsMove::Same;
};

// The odds of one combination of two numbers (brackets or horses). A record
// whose first number is 0 or less is an empty slot.
class cOddsType2 {
 public:
  std::int16_t order = 0;
  std::int16_t first = 0;
  std::int16_t second = 0;
  double odds = 0.0;
  double wideMin = 0.0;
  double wideMax = 0.0;
  OddsMove oddsMove = OddsMove::Same;
  OddsMove wideMinMove = OddsMove::Same;
  OddsMove wideMaxMove = OddsMove::Same;
};

// One wide pair as its file gives it: the range its odds stand in, and what
// they mean (a scratched or unsold pair has 0.0 in both ends).
class cWideOdds {
 public:
  std::int16_t order = 0;
  std::int16_t first = 0;
  std::int16_t second = 0;
  double low = 0.0;
  double high = 0.0;
  oddsfile::OddsStatus status = oddsfile::OddsStatus::Given;
  OddsMove lowMove = OddsMove::Same;
  OddsMove highMove = OddsMove::Same;
};

// Whether a wide pair has odds to rank: a pair scratched or without money
// has none.
inline bool HasWideOdds(const cWideOdds& wide) {
  return wide.first > 0 && wide.low > 0.0 &&
         (wide.status == oddsfile::OddsStatus::Given ||
          wide.status == oddsfile::OddsStatus::AtLeast);
}

using OddsText = text::FixedText<128>;

// One combination of a pool with one value (exacta, trio, trifecta, bracket
// exacta) as its file gives it; numbers[2] is 0 for a pair. A scratched or
// unsold combination has 0.0.
class cComboOdds {
 public:
  std::int16_t order = 0;
  std::array<std::int16_t, 3> numbers{};
  double odds = 0.0;
  oddsfile::OddsStatus status = oddsfile::OddsStatus::Given;
  OddsMove oddsMove = OddsMove::Same;
};

// One of those pools' files as loaded: its combinations in reading order
// (empty without a file) and its header.
class cPoolOdds {
 public:
  std::vector<cComboOdds> combos;
  OddsText headline;
  OddsText raceName;
  oddsfile::OddsFileHeaderFields header;
  bool loaded = false;
};

// Whether a combination has odds to rank: one scratched or without money has
// none.
inline bool HasComboOdds(const cComboOdds& combo) {
  return combo.odds > 0.0 && (combo.status == oddsfile::OddsStatus::Given ||
                              combo.status == oddsfile::OddsStatus::AtLeast);
}

// The order of popularity (F3, F4): priced combinations by their odds, then
// the rest; within each, reading order.
bool MorePopularCombo(const cComboOdds& a, const cComboOdds& b);

inline constexpr int kHorseSlots = static_cast<int>(oddsfile::kHorseSlots);
inline constexpr int kBracketSlots = static_cast<int>(oddsfile::kBracketRecords);
inline constexpr int kQuinellaSlots = static_cast<int>(oddsfile::kQuinellaRecords);

// The brackets of a race of so many horses: one a horse up to eight, and
// eight for a race with more or with none known.
inline std::int16_t BracketCountOf(std::int16_t horses) {
  return horses >= 1 && horses <= oddsfile::kMostBrackets
             ? horses
             : static_cast<std::int16_t>(oddsfile::kMostBrackets);
}

// Everything known about the one race on screen: its tables, header texts,
// the current view and the selected number. Slots own their records, so that
// sorting moves pointers and never copies a record.
class cOdds {
 public:
  cOdds();

  std::array<std::unique_ptr<cOddsType1>, kHorseSlots> horses;
  std::array<std::unique_ptr<cOddsType2>, kBracketSlots> brackets;
  std::array<std::unique_ptr<cOddsType2>, kQuinellaSlots> quinellas;
  std::int16_t horseCount = 0;
  std::int16_t bracketCount = 0;
  std::int16_t selected = 1;
  std::int16_t tensPending = 0;
  OddsText zHeadline;
  OddsText zRaceName;
  OddsText uHeadline;
  OddsText uRaceName;
  // Each file's header fields as read, for programs that take a race apart.
  oddsfile::OddsFileHeaderFields zHeader;
  oddsfile::OddsFileHeaderFields uHeader;
  // The W file's pairs in reading order (empty without one); their ranges
  // also fill the quinella slots of the same pairs.
  std::vector<cWideOdds> wides;
  OddsText wHeadline;
  OddsText wRaceName;
  oddsfile::OddsFileHeaderFields wHeader;
  // The E, T, S and B files' pools.
  cPoolOdds exacta;
  cPoolOdds trio;
  cPoolOdds trifecta;
  cPoolOdds bracketExacta;
  // The M file's totals in yen, by pool (none without a file or a record).
  std::array<std::optional<std::int64_t>, oddsfile::kPoolCount> totals{};
  ViewMode mode = ModeQuinella;
  // The page of the current view's combinations (PgDn/PgUp), from 0.
  std::int16_t page = 0;
  // Whether the pool's top by popularity (F3) is on screen rather than its
  // list: NextPage turns the top's pages then.
  bool topShown = false;

  // Tables and selection (odds/odds.cpp).
  double BracketOdds(std::int16_t first, std::int16_t second) const;
  // The record of a bracket pair as BracketOdds finds it; none when missing.
  const cOddsType2* BracketPair(std::int16_t first, std::int16_t second) const;
  std::int16_t SelectDigit(std::int16_t digit);
  std::int16_t SelectZero();
  std::int16_t SelectPrevious();
  std::int16_t SelectNext();
  ViewMode GetMode() const { return mode; }
  // Another view starts on its list's first page; a view of the F10 menu's
  // pools whose numbers do not reach the selection (a horse beyond the
  // brackets) starts at its first.
  ViewMode SetMode(ViewMode newMode);
  // F3's top of a new pool shown (or left): its pages are not the list's, so
  // either way paging starts again from the first.
  void SetTopShown(bool shown) {
    if (shown != topShown) page = 0;
    topShown = shown;
  }
  // Popularity order for a view drawn next (F4). Of the F10 menu's pools
  // only the one shown is sorted, and not while its top is shown: the top
  // puts in order only what its page needs.
  void SortByOdds();
  void SortByOrder();

  // Readers of the odds files (odds/z_file.cpp, odds/u_file.cpp,
  // odds/w_file.cpp): 1 when the file was opened and read, 0 when it could
  // not be opened. The W file is read after the U file, whose slots it fills.
  std::int16_t ReadZFile(const DosPathIn& path);
  std::int16_t ReadUFile(const DosPathIn& path);
  std::int16_t ReadWFile(const DosPathIn& path);
  // The other pools' files and the totals (odds/pool_files.cpp).
  std::int16_t ReadEFile(const DosPathIn& path);
  std::int16_t ReadTFile(const DosPathIn& path);
  std::int16_t ReadSFile(const DosPathIn& path);
  std::int16_t ReadBFile(const DosPathIn& path);
  std::int16_t ReadMFile(const DosPathIn& path);
  // The rank of a wide pair by its low end among the pairs that have odds
  // (1 the lowest; equal low ends share a rank); 0 for a pair without odds.
  int WidePopularity(const cWideOdds& wide) const;

  // Views (views/): they only write into the content area.
  void ShowWinPlace() const;
  void ShowBracketMatrix() const;
  void ShowView() const;
  void ShowQuinellaList() const;
  void ShowWideList() const;
  void ShowBracketList() const;
  void ShowQuinellaTop() const;
  void ShowBracketTop() const;
  // The F10 pools' views (views/): the selected horse's (bracket's)
  // combinations, a page at a time; their top thirty by popularity.
  void ShowExactaList() const;
  void ShowTrioList() const;
  void ShowTrifectaList() const;
  void ShowBracketExactaList() const;
  void ShowPoolTop() const;
  // Turn the current view's page; false (and nothing changed) at either end
  // or in a view without pages.
  bool NextPage();
  bool PreviousPage();
};
