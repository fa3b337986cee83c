#pragma once

// A Windows error code in the system's own words, for a message.

#include <windows.h>

#include <string>

// Without the closing full stop and line end the system adds; the code's
// number where the system has no words for it.
std::string SystemErrorText(DWORD error);

// Whether the error says that a file or directory of that name is there.
bool AlreadyThere(DWORD error);
