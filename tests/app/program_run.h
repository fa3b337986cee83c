#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/screen.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

// Runs the whole program on scripted keys in a directory of its own, whose
// settings point at a data directory "data" beside them, and keeps the screen
// as it stood before every key read.
class ProgramRun {
 public:
  ProgramRun();

  void AddZFile(const std::string& name, const odds_maker::ZFile& file);
  void AddUFile(const std::string& name, const odds_maker::UFile& file);
  void RemoveFile(const std::string& name);

  // Runs until the keys are used up (then Esc ends it).
  void Run();

  // The screen before the n-th key read (0-based), and before the last one.
  const console::Screen& Before(std::size_t read) const { return screens_.at(read); }
  const console::Screen& Last() const { return screens_.back(); }
  std::size_t reads() const { return screens_.size(); }
  // A row of a screen as UTF-8, blanks at its end taken off.
  static std::string Row(const console::Screen& screen, int row);

  TempDir dir;
  ScriptedKeys keys;
  // The options the run is started with; none by default.
  CommandLine commandLine;
  // Called before the n-th key read (0-based), after its screen is kept.
  std::function<void(std::size_t read)> beforeRead;
  // What the run left to print once the console is back (empty: nothing).
  std::string noRaceNotice;

 private:
  ScopedTestPresenter console_{keys};
  std::vector<console::Screen> screens_;
};
