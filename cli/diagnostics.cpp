/*
 * Writes each problem to the error stream as it is reported and remembers which kinds occurred,
 * from which the exit status is worked out at the end.
 */
#include "cli/diagnostics.h"

namespace odds_io {

void Diagnostics::Report(Problem problem, std::string_view file, std::string_view where,
                         std::string_view what) {
  err_ << "tarvex-odds: " << file;
  if (!where.empty()) err_ << ": " << where;
  err_ << ": " << (problem == Problem::kWarning ? "warning: " : "") << what << '\n';
  switch (problem) {
    case Problem::kWarning:
      warning_ = true;
      break;
    case Problem::kFileError:
      fileError_ = true;
      break;
    case Problem::kBadInput:
      badInput_ = true;
      break;
  }
}

int Diagnostics::ExitStatus() const {
  // The order is the precedence: bad input outranks a file error, and warnings alone leave
  // kExitDone.
  if (badInput_) return kExitBadInput;
  if (fileError_) return kExitFileError;
  return kExitDone;
}

bool Diagnostics::Any(Problem problem) const {
  switch (problem) {
    case Problem::kWarning:
      return warning_;
    case Problem::kFileError:
      return fileError_;
    case Problem::kBadInput:
      return badInput_;
  }
  // Reached only for a value outside the enum.
  return false;
}

std::string TextPlace(std::string_view text, std::size_t offset) {
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

}  // namespace odds_io
