#pragma once

// The listening socket's platform parts: the options it is made with, the
// queue the system holds for it, and why it could not be had. Sockets are
// given as a descriptor, or on Windows a SOCKET, widened to std::intptr_t.

#include <cstdint>
#include <string>

namespace serve {

// The queue of connections the system holds for the server before it
// takes them. cpp-httplib's is five, so a burst of pages opening at once
// (a phone's browser opens several connections, and every open page
// reconnects together after a restart) had the system drop connections and
// their browsers wait a second to try again.
inline constexpr int kListenBacklog = 1024;

// The options a listening socket is made with, in place of cpp-httplib's,
// which let a second server take the same port beside the first (POSIX's
// SO_REUSEPORT, Windows' SO_REUSEADDR) and share its connections unseen:
// here the port is the server's alone, and on POSIX it can be had again at
// once after a restart.
void SetListenOptions(std::intptr_t socket);

// Gives the listening socket `socket` a queue of `backlog`.
void WidenListenBacklog(std::intptr_t socket, int backlog);

// Why the last socket call of this thread failed, in the system's words;
// empty where it did not say.
std::string LastSocketError();

// Forgets the last failure, so that LastSocketError() says only what comes
// after.
void ClearSocketError();

}  // namespace serve
