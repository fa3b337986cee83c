#pragma once

#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "forms/diagnostics.h"
#include "forms/output_file.h"

// Ends a history subcommand with a message on stderr and an exit status:
// odds_io::kExitFileError when a file could not be read or written,
// odds_io::kExitBadInput for bad usage or bad input.
class CommandFailure : public std::runtime_error {
 public:
  static constexpr int kFileProblem = odds_io::kExitFileError;
  static constexpr int kBadInput = odds_io::kExitBadInput;

  CommandFailure(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Runs a subcommand's body; its exit status, after the message of a failure.
inline int ExitStatusOfCommand(const std::function<void()>& body) {
  try {
    body();
  } catch (const CommandFailure& failure) {
    std::cerr << "tarvex-odds: " << failure.what() << '\n';
    return failure.status();
  }
  return odds_io::kExitDone;
}

// A command's whole output to -o (or standard output), replaced whole; a
// file that cannot be written ends the command.
inline void WriteOutputOrFail(const std::string& output, std::string_view text) {
  odds_io::OutputFile out(output);
  if (out.IsOpen()) out.Write(text);
  if (!out.IsOpen() || !out.Finish()) {
    throw CommandFailure(CommandFailure::kFileProblem, out.name() + ": " + out.error());
  }
}
