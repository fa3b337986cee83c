#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths come in DOS form: backslashes (or slashes) separate the components,
// a leading one starts at the root. Names written on a DOS or Windows machine
// may differ in case from what the program asks for, so a component without
// an exact match is looked up without regard to ASCII case.

// A DOS path and the directory a relative one starts from: a host path,
// taken as the host names it (a backslash in it is no separator), or empty for
// the current directory. So a tool can read the files of any directory,
// whatever its path's length or bytes, without entering it. A view: it holds
// neither string.
struct DosPathIn {
  // Implicit, so that a DOS path alone is one from the current directory.
  DosPathIn(std::string_view dos) : dos(dos) {}
  DosPathIn(const std::string& dos) : dos(dos) {}
  DosPathIn(const char* dos) : dos(dos) {}
  DosPathIn(std::string_view hostDirectory, std::string_view dos)
      : hostDirectory(hostDirectory), dos(dos) {}

  // Another DOS path from the same directory.
  DosPathIn Beside(std::string_view other) const { return {hostDirectory, other}; }

  std::string_view hostDirectory;
  std::string_view dos;
};

// The host path of an existing file or directory, or none when a component
// cannot be found.
std::optional<std::string> ResolveDosPath(const DosPathIn& dosPath);

// Like ResolveDosPath, but the last component need not exist: it keeps its
// own spelling when nothing matches it. None when the directory is missing.
std::optional<std::string> ResolveDosPathForCreate(std::string_view dosPath);
