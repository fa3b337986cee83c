#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/main_screen.h"
#include "console/console.h"
#include "odds/odds.h"
#include "tests/support/screen_probe.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_keys.h"

// Races for the view tests, filled record by record as the readers would:
// from slot 0, in reading order, `order` counting from 1.

inline void SetHorse(cOdds& race, int slot, int number, double win, double placeMin,
                     double placeMax) {
  cOddsType1& horse = *race.horses[slot];
  horse.order = static_cast<std::int16_t>(slot + 1);
  horse.number = static_cast<std::int16_t>(number);
  horse.win = win;
  horse.placeMin = placeMin;
  horse.placeMax = placeMax;
}

inline void SetPair(cOddsType2& record, int order, int first, int second, double odds) {
  record.order = static_cast<std::int16_t>(order);
  record.first = static_cast<std::int16_t>(first);
  record.second = static_cast<std::int16_t>(second);
  record.odds = odds;
}

// Odds that name their pair, so a cell shows which record it came from:
// pair 3-7 has 307.5.
inline double PairOdds(int first, int second) {
  return first * 100 + second + 0.5;
}

// Horses 1 to count in reading order, horse n at win n + 0.5.
inline void LoadHorses(cOdds& race, int count) {
  for (int i = 0; i < count; ++i) SetHorse(race, i, i + 1, i + 1.5, 1.1, 1.9);
  race.horseCount = static_cast<std::int16_t>(count);
}

// Every pair of two different horses out of `horses`, as a U file lists them:
// 1-2, 1-3 ... 1-n, 2-3 ... (n-1)-n.
inline void LoadAllQuinellas(cOdds& race, int horses) {
  int slot = 0;
  for (int first = 1; first <= horses; ++first) {
    for (int second = first + 1; second <= horses; ++second, ++slot) {
      SetPair(*race.quinellas[slot], slot + 1, first, second, PairOdds(first, second));
    }
  }
  race.horseCount = static_cast<std::int16_t>(horses);
}

// Every pair of brackets out of `brackets`, same bracket included, as a Z file
// lists them: 1-1, 1-2 ... 1-n, 2-2 ... n-n.
inline void LoadAllBrackets(cOdds& race, int brackets) {
  int slot = 0;
  for (int first = 1; first <= brackets; ++first) {
    for (int second = first; second <= brackets; ++second, ++slot) {
      SetPair(*race.brackets[slot], slot + 1, first, second, PairOdds(first, second));
    }
  }
  race.bracketCount = static_cast<std::int16_t>(brackets);
}

// Cells that differ from a fresh screen. Every view writes in white, so this
// counts exactly the cells a view wrote.
inline int WrittenCells(int fromRow = 1, int toRow = console::kScreenRows) {
  int written = 0;
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = 1; column <= console::kScreenColumns; ++column) {
      if (!(console::ConsoleScreen().At(column, row) == console::Cell{})) ++written;
    }
  }
  return written;
}

// The whole screen, bytes and colours, for comparing two drawings.
inline std::string Snapshot() {
  std::string all;
  for (int row = 1; row <= console::kScreenRows; ++row) {
    all += ScreenRow(row);
    all += ScreenColors(1, row, console::kScreenColumns);
  }
  return all;
}

// A row as the terminal shows it, in UTF-8, without its trailing blanks.
inline std::string RowText(int row) {
  std::string text = ScreenRowUtf8(console::ConsoleScreen(), row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A UTF-8 text as it reads in a row when it starts at `column`.
inline std::string FromColumn(int column, std::string_view text) {
  return std::string(column - 1, ' ') + std::string(text);
}

// `length` cells of one colour pair, as ScreenColors gives them ("F8F8...").
inline std::string Colors(const char* pair, int length) {
  std::string colors;
  for (int i = 0; i < length; ++i) colors += pair;
  return colors;
}

inline constexpr const char* kOnGrey = "F8";
inline constexpr const char* kOnBlack = "F0";

// A fresh screen and an empty race for every test.
class ViewTest : public testing::Test {
 protected:
  ScriptedKeys keys;
  ScopedTestPresenter console{keys};
  cOdds race;
};
