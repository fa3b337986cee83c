#pragma once

#include <string>

namespace history {

// Makes an empty file only its owner may read or write (0600), and each
// missing directory on the way to it only its owner may enter (0700), as
// user data is kept. What exists already is left as it is. HistoryError,
// naming the path, when something cannot be made.
void MakePrivateFile(const std::string& path);

}  // namespace history
