#pragma once

#include <windows.h>

namespace history {

// Set once a stop came, while a StopSignal lives: what a wait on Windows
// waits on beside its time, as a wait elsewhere waits on StopSignal::fd().
HANDLE StopEvent();

}  // namespace history
