#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/dos_path.h"

// Paths and names cross to Windows as UTF-16 and come back as code page 932,
// through the program's own table, so that a byte the table refuses is
// refused the same way everywhere.
std::optional<std::wstring> WidePath(std::string_view dosPath);

// A DOS path is a host path here: a relative one is joined to its directory.
std::string JoinedDosPath(const DosPathIn& path);
std::optional<std::string> DosName(std::wstring_view name);

// Whether a path names something that exists, and whether that is a
// directory.
enum class PathKind { Missing, File, Directory };
PathKind KindOf(const std::wstring& path);
