#include "serve/listen_socket.h"

#include <winsock2.h>

#include "host/windows/system_error.h"

namespace serve {

void SetListenOptions(std::intptr_t socket) {
  // No other socket may take the address, also one asking to share it.
  const BOOL yes = TRUE;
  ::setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&yes), sizeof(yes));
}

void WidenListenBacklog(std::intptr_t socket, int backlog) {
  // As on POSIX, listening again sets the queue's length; on failure the
  // old one stays, which still works.
  ::listen(static_cast<SOCKET>(socket), backlog);
}

std::string LastSocketError() {
  const int error = WSAGetLastError();
  return error != 0 ? SystemErrorText(static_cast<DWORD>(error)) : std::string();
}

void ClearSocketError() {
  WSASetLastError(0);
}

}  // namespace serve
