// tarvex-odds: odds files in and out of the viewer, over its own readers.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "chart/font_cache_suppressions.h"
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "version/version.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Odds files of Tarvex in and out: export races as JSON or CSV, import them back as the Z "
      "and U files the viewer reads, check what looks wrong; record their history as it "
      "changes, show it and chart it.\n"
      "Exit status: 0 done, 1 a file could not be read or written (check: something was "
      "flagged), 2 bad usage or bad input.",
      "tarvex-odds"};
  app.set_version_flag("--version", VersionLine("tarvex-odds"),
                       "Print the name and the version, and exit");
  app.require_subcommand(1, 1);
  int status = odds_io::kExitDone;
  AddExportCommand(app, status);
  AddImportCommand(app, status);
  AddCheckCommand(app, status);
  AddRecordCommand(app, status);
  AddHistoryCommand(app, status);
  AddChartCommand(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? odds_io::kExitDone : odds_io::kExitBadInput;
  } catch (const std::exception& error) {
    // Nothing should get here; if something does, it is said, not a crash.
    std::cerr << "tarvex-odds: " << error.what() << '\n';
    return odds_io::kExitFileError;
  }
  return status;
}
