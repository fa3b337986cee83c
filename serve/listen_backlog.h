#pragma once

// The queue of connections the system holds for the server before it
// takes them. cpp-httplib's is five, so a burst of pages opening at once
// (a phone's browser opens several connections, and every open page
// reconnects together after a restart) had the system drop connections and
// their browsers wait a second to try again.

#include <cstdint>

namespace serve {

inline constexpr int kListenBacklog = 1024;

// Gives the listening socket `socket` (a descriptor, or a Windows SOCKET) a
// queue of `backlog`.
void WidenListenBacklog(std::intptr_t socket, int backlog);

}  // namespace serve
