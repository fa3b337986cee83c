#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/race_follower.h"
#include "console/vga.h"
#include "odds/odds.h"
#include "settings/settings.h"
#include "text/fixed_text.h"
#include "views/money_view.h"

// What the content area shows, to draw it again after a new reading.
enum class ShownView {
  Nothing,        // the start screen
  Message,        // a table that is not loaded
  WinPlace,       // the win/place table
  BracketMatrix,  // the bracket quinella matrix
  View,           // the current mode's view with the selection
  Sorted,         // the current view once in popularity order
  Top,            // the thirty most popular
  Money,          // the money view (F11), on its page
};

// The objects that live for the whole run.
struct MainProgram {
  std::unique_ptr<settings::cEnv> settings;
  // The screen as found at start, put back at the end.
  std::unique_ptr<console::cVGA> savedScreen;
  // Rows 2 to 24 as they stood blank after the frame was drawn: putting them
  // back clears the content area without touching the two bars.
  std::unique_ptr<console::cVGA> contentArea;
  // The loaded race; empty until the first load.
  std::unique_ptr<cOdds> race;
  // Set by Esc or F12; the command loop ends after that command.
  bool quitRequested = false;
  ShownView shown = ShownView::Nothing;
  // Follows the loaded race's files; none unless the run follows them.
  std::unique_ptr<RaceFollower> follower;
  text::FixedText<256> pathBuffer;
  // Whether the data directory was scanned, and whether a scan ever found a
  // race there: when none did, the user is told why after the run.
  bool scanned = false;
  bool raceFound = false;
  // The loaded race's readings for the money view, what it shows of the
  // one on screen (where F11 acts), its page; and whether a big bet rings
  // the bell (--bell).
  views::MoneyReadings moneyReadings;
  std::optional<views::MoneyFigures> moneyFigures;
  int moneyPage = 0;
  bool bell = false;
};

// Runs the program from start-up to shut-down on the current console; with
// commandLine.follow the loaded race is read again whenever its files change.
// When the data directory was scanned and no race was ever found there,
// `noRaceNotice` (where given) gets the line that says so, to print once the
// console is given back.
int RunTarvex(const CommandLine& commandLine = {}, std::string* noRaceNotice = nullptr);

// Draws what the content area shows again, from the race as it is now.
void RedrawShownView(MainProgram& program);

// Whether the content area shows a view of a pool beyond the four first ones
// (its list, its list by popularity or its top). Only those views' frames
// leave out the unchanged cells between a row's changes: every other view
// sends the same bytes as it always has, which recordings of sessions pin.
bool ShowsAPoolView(const MainProgram& program);

// Carries out the command of one key value.
void RunKeyCommand(MainProgram& program, std::int16_t key);
