#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths come in DOS form: backslashes (or slashes) separate the components,
// a leading one starts at the root. Names written on a DOS or Windows machine
// may differ in case from what the program asks for, so a component without
// an exact match is looked up without regard to ASCII case.

// The host path of an existing file or directory, or none when a component
// cannot be found.
std::optional<std::string> ResolveDosPath(std::string_view dosPath);

// Like ResolveDosPath, but the last component need not exist: it keeps its
// own spelling when nothing matches it. None when the directory is missing.
std::optional<std::string> ResolveDosPathForCreate(std::string_view dosPath);
