#include "app/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_probe.h"
#include "tests/support/scripted_keys.h"

using console::ConsoleScreen;
namespace Key = console::Key;

namespace {

// Entries titled "RACE 00", "RACE 01", ...
std::unique_ptr<OddsFileEntry> Races(int count) {
  std::unique_ptr<OddsFileEntry> list;
  for (int i = 0; i < count; ++i) {
    auto entry = NewOddsFileEntry();
    entry->title.Format("RACE %02d", i);
    list = AppendOddsFileEntry(std::move(list), std::move(entry));
  }
  return list;
}

// What the race list box (5, 4, 57, 15) shows in its ten list rows.
struct Shown {
  int first = -1;        // entry in the first list row
  int last = -1;         // entry in the last row that shows one
  int highlighted = -1;  // entry with the marker
  int row = -1;          // list row of the marker, from 1
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << "entries " << s.first << "-" << s.last << ", " << s.highlighted << " in row "
             << s.row;
}

Shown ReadListRows() {
  Shown shown;
  for (int row = 1; row <= 10; ++row) {
    const std::string cells = ScreenBytes(7, 4 + row, 8);
    if (cells.substr(1, 5) != "RACE ") continue;
    const int entry = std::stoi(cells.substr(6, 2));
    if (shown.first < 0) shown.first = entry;
    shown.last = entry;
    const bool marked = cells[0] == '>';
    EXPECT_EQ(ScreenColors(7, 4 + row, 8), marked ? "F1F1F1F1F1F1F1F1" : "F0F0F0F0F0F0F0F0")
        << "row " << row;
    if (marked) {
      shown.highlighted = entry;
      shown.row = row;
    }
  }
  return shown;
}

class PickList : public testing::Test {
 protected:
  // The list rows before each read of a key value.
  void RecordShown() {
    keys.onRead = [this](const console::Screen&) { shown.push_back(ReadListRows()); };
  }
  ScriptedKeys keys;
  ScopedTestPresenter console{keys};
  std::vector<Shown> shown;
  cDialog dialog{5, 4, 57, 15};
};

TEST_F(PickList, DrawsItsBoxOverTheRegionButItsLastColumn) {
  for (int row = 3; row <= 16; ++row) {
    console::MoveCursor(1, static_cast<std::int16_t>(row));
    console::WriteFormatted(std::string(80, '.'));
  }
  console::MoveCursor(30, 20);
  EXPECT_EQ(dialog.DrawFrame(), 1);
  ASSERT_TRUE(dialog.save);
  for (int row : {4, 15}) {
    EXPECT_EQ(ScreenBytes(4, row, 54), "." + std::string(52, ' ') + ".") << row;
    for (int column = 5; column <= 56; ++column) EXPECT_EQ(ScreenColors(column, row, 1), "0B");
  }
  for (int row = 5; row <= 14; ++row) {
    EXPECT_EQ(ScreenBytes(4, row, 54), "." + std::string(52, ' ') + ".") << row;
    EXPECT_EQ(ScreenColors(5, row, 1), "0B");
    EXPECT_TRUE(ScreenRowBlank(row, 15, 0, 6, 55)) << row;
    EXPECT_EQ(ScreenColors(56, row, 1), "0B");
  }
  EXPECT_EQ(ScreenBytes(1, 3, 80), std::string(80, '.'));
  EXPECT_EQ(ScreenBytes(1, 16, 80), std::string(80, '.'));
  EXPECT_EQ(ConsoleScreen().textColor(), 15);
  EXPECT_EQ(ConsoleScreen().backgroundColor(), 0);

  dialog.Restore();
  for (int row = 3; row <= 16; ++row) EXPECT_EQ(ScreenRow(row), std::string(80, '.')) << row;
  EXPECT_EQ(console::CursorColumn(), 30);
  EXPECT_EQ(console::CursorRow(), 20);
}

TEST_F(PickList, AnEmptyListGivesZeroWithoutDrawingOrReading) {
  EXPECT_EQ(dialog.Select(nullptr), 0);
  EXPECT_EQ(keys.readCount(), 0);
  EXPECT_FALSE(dialog.save);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(ScreenRowBlank(row)) << row;
}

TEST_F(PickList, ScrollsElevenEntriesThroughTenRows) {
  struct Step {
    std::int16_t key;
    Shown after;
  };
  using Key::Down, Key::Up;
  const Step walk[] = {
      {Down, {0, 9, 1, 2}},    {Down, {0, 9, 2, 3}}, {Down, {0, 9, 3, 4}},
      {Down, {0, 9, 4, 5}},    {Down, {0, 9, 5, 6}}, {Down, {0, 9, 6, 7}},
      {Down, {0, 9, 7, 8}},    {Down, {0, 9, 8, 9}}, {Down, {0, 9, 9, 10}},
      {Down, {1, 10, 10, 10}},  // scrolls by one
      {Up, {1, 10, 9, 9}},      // no scroll
      {Up, {1, 10, 8, 8}},     {Up, {1, 10, 7, 7}},  {Up, {1, 10, 6, 6}},
      {Up, {1, 10, 5, 5}},     {Up, {1, 10, 4, 4}},  {Up, {1, 10, 3, 3}},
      {Up, {1, 10, 2, 2}},     {Up, {1, 10, 1, 1}},  // first row
      {Up, {0, 9, 0, 1}},                            // scrolls back
  };
  for (const Step& step : walk) keys.Press(step.key);
  keys.Type("\r");
  RecordShown();
  auto list = Races(11);
  EXPECT_EQ(dialog.Select(list.get()), 0);

  // Two reads per arrow key: the screen before the first read of each key
  // shows the effect of the key before it.
  ASSERT_EQ(shown.size(), 2 * std::size(walk) + 1);
  EXPECT_EQ(shown[0], (Shown{0, 9, 0, 1}));
  for (std::size_t i = 0; i < std::size(walk); ++i) {
    EXPECT_EQ(shown[2 * (i + 1)], walk[i].after) << "after key " << i + 1;
  }
}

TEST_F(PickList, WithOneEntryNothingMoves) {
  keys.Press(Key::Up).Press(Key::Down).Press(Key::Left).Press(Key::Right).Type("\r");
  RecordShown();
  auto list = Races(1);
  EXPECT_EQ(dialog.Select(list.get()), 0);
  for (const Shown& s : shown) EXPECT_EQ(s, (Shown{0, 0, 0, 1}));
  for (int row = 6; row <= 14; ++row) EXPECT_TRUE(ScreenRowBlank(row, 15, 0, 6, 55)) << row;
}

TEST_F(PickList, DownStopsAtTheLastEntryOfAShortList) {
  for (int i = 0; i < 5; ++i) keys.Press(Key::Down);
  keys.Type("\r");
  auto list = Races(3);
  EXPECT_EQ(dialog.Select(list.get()), 2);
  EXPECT_EQ(ReadListRows(), (Shown{0, 2, 2, 3}));
  for (int row = 8; row <= 14; ++row) EXPECT_TRUE(ScreenRowBlank(row, 15, 0, 6, 55)) << row;
}

TEST_F(PickList, ARefusedMoveDrawsNothingAndAnyOtherKeyRedraws) {
  // Before some reads a cell of the list is scribbled on; the next read shows
  // whether the pass between them wrote the list again.
  keys.Press(Key::Up).Press(Key::Down).Press(Key::Down).Type("x").Type("\r");
  std::vector<char> seen;
  keys.onRead = [&seen, this](const console::Screen& screen) {
    seen.push_back(static_cast<char>(screen.At(9, 5).ch));
    if (keys.readCount() % 2 == 1) ConsoleScreen().At(9, 5).ch = '#';
  };
  auto list = Races(2);
  EXPECT_EQ(dialog.Select(list.get()), 1);
  // Reads: Up (refused), Down, Down (refused), "x", Enter.
  const std::vector<char> expected = {
      'A', '#',  // first pass drew; scribbled before the first read of Up
      '#', '#',  // after the refused Up nothing was written
      'A', '#',  // after Down the list came back
      '#',       // after the refused Down nothing was written; "x" is one read
      'A',       // after "x" the rows were written again
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(PickList, TypedLettersDoNotMoveTheHighlight) {
  keys.Press(Key::Down).Type("HKMPhkmp").Value(0).Value(71).Type("\r");  // and Home
  RecordShown();
  auto list = Races(3);
  EXPECT_EQ(dialog.Select(list.get()), 1);
  for (std::size_t i = 2; i < shown.size(); ++i) EXPECT_EQ(shown[i], (Shown{0, 2, 1, 2})) << i;
}

TEST_F(PickList, EnterAndEscReturnTheHighlightedIndex) {
  for (const char* key : {"\r", "\x1b"}) {
    ScriptedKeys script;
    ScopedTestPresenter source{script};
    script.Press(Key::Down).Press(Key::Down).Press(Key::Down).Type(key);
    cDialog list(5, 4, 57, 15);
    auto races = Races(11);
    EXPECT_EQ(list.Select(races.get()), 3) << int(key[0]);
    EXPECT_TRUE(script.usedUp());
  }
}

TEST_F(PickList, WritesMarkerAndTitleOnlyNeitherCutNorPadded) {
  auto list = Races(2);
  list->title.Assign(std::string(49, 'L'));  // one byte more than the interior holds
  list->next->title.Assign("AB");
  keys.Type("\r");
  dialog.Select(list.get());
  EXPECT_EQ(ScreenBytes(7, 5, 51), ">" + std::string(49, 'L') + " ");  // over the border
  EXPECT_EQ(ScreenColors(55, 5, 2), "F1F1");
  EXPECT_EQ(ScreenColors(57, 5, 1), "70");  // the region's last column stays as it was
  EXPECT_EQ(ScreenBytes(6, 6, 6), "  AB  ");
  EXPECT_EQ(ScreenColors(6, 6, 6), "F0F0F0F0F0F0");
  EXPECT_EQ(ConsoleScreen().textColor(), 15);
  EXPECT_EQ(ConsoleScreen().backgroundColor(), 0);
}

}  // namespace
