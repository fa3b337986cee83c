#pragma once

#include <string>
#include <string_view>

namespace version {

// The release this build is of, as the build files name it ("1.0").
std::string_view TarvexVersion();

// The commit the build was configured from, or empty where that is not known
// (a build from a source tarball).
std::string_view TarvexCommit();

// The line `--version` prints: "tarvex 1.0 (commit 1a2b3c4d5e6f)", without the
// commit part where it is not known.
std::string VersionLine(std::string_view programName);

}  // namespace version
