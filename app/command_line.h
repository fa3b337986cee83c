#pragma once

#include <optional>
#include <ostream>
#include <string>

// What the command line asks of this run. Without options every member keeps
// its default and Tarvex runs as it always has.
struct CommandLine {
  // The data directory for this run, a host path, in place of the one the
  // settings file names; empty: the settings file's.
  std::string dataDir;
  // Read the loaded race again whenever its files change, marking the odds
  // that moved.
  bool follow = false;
  // Ring the terminal's bell when a new reading brings a big bet.
  bool bell = false;
};

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct ParsedCommandLine {
  CommandLine options;
  // Set when the program ends at once with this status: after --help or
  // --version (0) or a bad command line (2, the usage on `err`).
  std::optional<int> exitStatus;
};

// Reads the options of `tarvex`; help and version go to `out`, mistakes and
// the usage to `err`.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);
