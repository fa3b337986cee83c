#pragma once

#include <string>

namespace history {

// Makes an empty file only its owner may read or write (0600), and each
// missing directory on the way to it only its owner may enter (0700), as
// user data is kept. What exists already is left as it is. HistoryError,
// naming the path, when something cannot be made.
void MakePrivateFile(const std::string& path);

// Whether something is at `path` (a file, or a directory).
bool SomethingAt(const std::string& path);

// The name SQLite opens the file at `path` by: its names are UTF-8, and on
// Windows the program's paths are code page 932. HistoryError where the name
// is not one the system can hold.
std::string SqliteFileName(const std::string& path);

}  // namespace history
