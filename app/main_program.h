#pragma once

#include <cstdint>
#include <memory>

#include "app/command_line.h"
#include "app/settings.h"
#include "console/vga.h"
#include "odds/odds.h"
#include "text/fixed_text.h"

// The objects that live for the whole run.
struct MainProgram {
  std::unique_ptr<cEnv> settings;
  // The screen as found at start, put back at the end.
  std::unique_ptr<cVGA> savedScreen;
  // Rows 2 to 24 as they stood blank after the frame was drawn: putting them
  // back clears the content area without touching the two bars.
  std::unique_ptr<cVGA> contentArea;
  // The loaded race; empty until the first load.
  std::unique_ptr<cOdds> race;
  // Set by Esc or F12; the command loop ends after that command.
  bool quitRequested = false;
  FixedText<256> pathBuffer;
};

// Runs the program from start-up to shut-down on the current console.
int RunTarvex(const CommandLine& commandLine = {});

// Carries out the command of one key value.
void RunCommand(MainProgram& program, std::int16_t key);
