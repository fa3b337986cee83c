#include "version/version.h"

// The build gives both through compile definitions, so that a new commit
// recompiles this file alone.
#ifndef TARVEX_VERSION
#error "TARVEX_VERSION must be defined by the build"
#endif
#ifndef TARVEX_COMMIT
#define TARVEX_COMMIT ""
#endif

namespace version {

std::string_view TarvexVersion() {
  return TARVEX_VERSION;
}

std::string_view TarvexCommit() {
  return TARVEX_COMMIT;
}

std::string VersionLine(std::string_view programName) {
  std::string line(programName);
  line += ' ';
  line += TarvexVersion();
  if (!TarvexCommit().empty()) {
    line += " (commit ";
    line += TarvexCommit();
    line += ')';
  }
  return line;
}

}  // namespace version
