#pragma once

#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "forms/diagnostics.h"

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
