#include <sys/socket.h>

#include "serve/listen_backlog.h"

namespace serve {

void WidenListenBacklog(std::intptr_t socket, int backlog) {
  // Listening again on a listening socket only sets its queue's length; on
  // failure the old one stays, which still works.
  ::listen(static_cast<int>(socket), backlog);
}

}  // namespace serve
