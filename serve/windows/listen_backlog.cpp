#include <winsock2.h>

#include "serve/listen_backlog.h"

namespace serve {

void WidenListenBacklog(std::intptr_t socket, int backlog) {
  // As on POSIX, listening again sets the queue's length; on failure the
  // old one stays, which still works.
  ::listen(static_cast<SOCKET>(socket), backlog);
}

}  // namespace serve
