#include "serve/listen_socket.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace serve {

void SetListenOptions(std::intptr_t socket) {
  // The address may be taken again while connections of the last run wait
  // out their close; a second listener on it is still refused.
  const int yes = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

void WidenListenBacklog(std::intptr_t socket, int backlog) {
  // Listening again on a listening socket only sets its queue's length; on
  // failure the old one stays, which still works.
  ::listen(static_cast<int>(socket), backlog);
}

std::string LastSocketError() {
  return errno != 0 ? std::string(std::strerror(errno)) : std::string();
}

void ClearSocketError() {
  errno = 0;
}

}  // namespace serve
