// tarvex-odds: odds files in and out of the viewer, over its own readers.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#ifdef TARVEX_ODDS_CHART
#include "chart/font_cache_suppressions.h"
#endif
#include "cli/commands.h"
#ifdef _WIN32
#include "cli/windows/standard_streams.h"
#endif
#include "forms/diagnostics.h"
#include "version/version.h"

namespace {

// The first word of the command line that is no option, when it names no
// command of `app`.
std::optional<std::string> UnknownCommand(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.starts_with("-")) continue;
    for (const CLI::App* command : app.get_subcommands({}))
      if (command->check_name(std::string(word))) return std::nullopt;
    return std::string(word);
  }
  return std::nullopt;
}

std::string CommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* command : app.get_subcommands({})) {
    // Only the ones --help offers.
    if (command->get_group().empty()) continue;
    if (!names.empty()) names += ", ";
    names += command->get_name();
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  UseBinaryStandardStreams();
#endif
#if defined(TARVEX_ODDS_CHART)
  constexpr std::string_view kHistoryDone =
      "; record their history as it changes, show it and "
      "chart it";
#elif defined(TARVEX_ODDS_HISTORY)
  constexpr std::string_view kHistoryDone = "; record their history as it changes and show it";
#else
  constexpr std::string_view kHistoryDone = "";
#endif
  CLI::App app{
      "Odds files of Tarvex in and out: export races as JSON or CSV, import them back as the Z "
      "and U files the viewer reads, check what looks wrong" +
          std::string(kHistoryDone) +
          ".\n"
          "Exit status: 0 done, 1 a file could not be read or written (check: something was "
          "flagged), 2 bad usage or bad input.",
      "tarvex-odds"};
  app.set_version_flag("--version", version::VersionLine("tarvex-odds"),
                       "Print the name and the version, and exit");
  // Options are --long and -s on every system: on Windows CLI11 would also
  // take /name as one, and a path such as /data/day.txt is none.
  app.allow_windows_style_options(false);
  app.require_subcommand(1, 1);
  int status = odds_io::kExitDone;
  AddExportCommand(app, status);
  AddImportCommand(app, status);
  AddCheckCommand(app, status);
#ifdef TARVEX_ODDS_HISTORY
  AddRecordCommand(app, status);
  AddHistoryCommand(app, status);
#endif
#ifdef TARVEX_ODDS_CHART
  AddChartCommand(app, status);
#endif
#ifdef TARVEX_ODDS_HISTORY
  AddFlowCommand(app, status);
  AddServeCommand(app, status);
  AddSynthCommand(app, status);
#endif
#ifndef TARVEX_ODDS_CHART
  AddMissingCommands(app, status);
#endif
  // CLI11 would call an unknown command "A subcommand is required"; say
  // what was given instead.
  if (const std::optional<std::string> unknown = UnknownCommand(app, argc, argv)) {
    std::cerr << "tarvex-odds: unknown command '" << odds_io::ShownName(*unknown)
              << "' (the commands: " << CommandNames(app) << "; see tarvex-odds --help)\n";
    return odds_io::kExitBadInput;
  }
  if (argc == 1) {
    std::cerr << "tarvex-odds: no command given (the commands: " << CommandNames(app)
              << "; see tarvex-odds --help)\n";
    return odds_io::kExitBadInput;
  }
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
