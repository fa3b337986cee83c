// An odds file of any bytes, read as a Z file and then as a U file into one
// race, and every view of that race drawn in reading order and in order of
// popularity; and the money view's pages, the same bytes read as the pools'
// sales too, against an earlier reading of other odds and less money. The views may only write into
// the content area: the title bar and the function-key bar must come through every drawing
// untouched. (The content area is not cleared between the views: that costs most of the time and
// checks nothing more.)

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/main_screen.h"
#include "console/console.h"
#include "odds/odds.h"
#include "oddsfile/odds_file_shape.h"
#include "tests/fuzz/fuzz_support.h"
#include "views/money_view.h"

using console::ConsoleScreen;

namespace {

using Row = std::array<console::Cell, console::kScreenColumns>;

Row CopyRow(const console::Screen& screen, int row) {
  Row cells;
  for (int column = 1; column <= console::kScreenColumns; ++column) {
    cells[column - 1] = screen.At(column, row);
  }
  return cells;
}

struct Frame {
  Row titleBar;
  Row keyBar;
};

void CheckBars(const Frame& frame) {
  const console::Screen& screen = ConsoleScreen();
  FUZZ_CHECK(CopyRow(screen, 1) == frame.titleBar);
  FUZZ_CHECK(CopyRow(screen, console::kScreenRows) == frame.keyBar);
}

using View = void (cOdds::*)() const;
// The views that draw the same whatever the selection, and those that list
// the combinations of the selected number.
constexpr View kWholeTableViews[] = {&cOdds::ShowWinPlace, &cOdds::ShowBracketMatrix,
                                     &cOdds::ShowQuinellaTop, &cOdds::ShowBracketTop};
constexpr View kSelectionViews[] = {&cOdds::ShowQuinellaList, &cOdds::ShowBracketList,
                                    &cOdds::ShowView};

// Every view, the lists for two selections, one over the other: only the
// bars matter, and nothing but a view could change them here, so they are
// checked once at the end.
void DrawEveryView(cOdds& race, std::int16_t otherSelection) {
  for (const View view : kWholeTableViews) (race.*view)();
  for (const std::int16_t selection : {std::int16_t{1}, otherSelection}) {
    race.selected = selection;
    for (const View view : kSelectionViews) (race.*view)();
  }
}

// The digit keys select a number within the race or none (0): one of its
// brackets, or of its horses in the quinella view. (The arrows may step past
// that limit: a selection left from another view is kept.)
void CheckSelection(cOdds& race, std::uint8_t keys) {
  for (const ViewMode mode : {ModeWin, ModeBracket, ModeQuinella}) {
    race.SetMode(mode);
    const int limit = mode == ModeQuinella ? race.horseCount : race.bracketCount;
    race.SelectDigit(static_cast<std::int16_t>(keys % 10));
    FUZZ_CHECK(race.selected >= 0 && race.selected <= limit);
    race.SelectZero();
    race.SelectDigit(static_cast<std::int16_t>(keys / 10 % 10));
    FUZZ_CHECK(race.selected >= 0 && race.selected <= limit);
  }
}

// The slots a reader filled: each record read gets its place in the file.
// The money view of the race, after an earlier reading of the same file
// with every win odds twice as long and half the money.
void DrawMoneyView(const cOdds& race, const std::string& path) {
  cOdds earlier;
  earlier.ReadZFile(path);
  earlier.ReadMFile(path);
  for (const auto& horse : earlier.horses) horse->win *= 2.0;
  for (auto& total : earlier.totals) {
    if (total) *total /= 2;
  }
  views::MoneyReadings kept;
  views::TakeMoneyReading(kept, earlier);
  views::TakeMoneyReading(kept, race);
  const views::MoneyFigures figures = views::MoneyFiguresOf(race, kept);
  for (int page = 0; page < views::kMoneyPages; ++page) views::ShowMoneyView(race, figures, page);
}

template <typename Table>
std::size_t RecordsRead(const Table& table) {
  return static_cast<std::size_t>(std::count_if(
      table.begin(), table.end(), [](const auto& record) { return record->order > 0; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::WriteFile("ZO1.QXT", bytes);

  ConsoleScreen().Reset();
  DrawMainScreen();
  const Frame frame{CopyRow(ConsoleScreen(), 1), CopyRow(ConsoleScreen(), console::kScreenRows)};

  cOdds race;
  FUZZ_CHECK(race.ReadZFile(path) == 1);
  FUZZ_CHECK(race.ReadUFile(path) == 1);
  FUZZ_CHECK(race.horseCount >= 0 && race.horseCount <= kHorseSlots);
  FUZZ_CHECK(race.bracketCount >= 1 && race.bracketCount <= 8);
  // A file whole by the layout's rule gives its reader every record its
  // header promises (the U header is the Z header here: one file).
  if (ShapeOfOddsFile(oddsfile::FileKind::Z, bytes) == oddsfile::OddsFileShape::Whole) {
    FUZZ_CHECK(RecordsRead(race.brackets) >=
               PromisedOddsRecords(oddsfile::FileKind::Z, race.horseCount));
  }
  if (ShapeOfOddsFile(oddsfile::FileKind::U, bytes) == oddsfile::OddsFileShape::Whole) {
    FUZZ_CHECK(RecordsRead(race.quinellas) >=
               PromisedOddsRecords(oddsfile::FileKind::U, race.horseCount));
  }

  // A selection and a mode the input chooses: any number the tables may
  // hold, none, and modes that draw nothing.
  const std::uint8_t last = size > 0 ? data[size - 1] : 0;
  const auto otherSelection = static_cast<std::int16_t>(last % 20);
  CheckSelection(race, last);
  race.SetMode(static_cast<ViewMode>(last / 20 % 6));

  DrawEveryView(race, otherSelection);
  race.SortByOdds();
  DrawEveryView(race, otherSelection);
  race.SortByOrder();
  race.ReadMFile(path);
  DrawMoneyView(race, path);
  CheckBars(frame);
  return 0;
}
