#pragma once

#include "host/host_file.h"

// The one guarded open of the POSIX file layer, for its own sources.

// Opens `name` in the directory `at` (a directory descriptor, or AT_FDCWD)
// with `flags`, an ordinary file and nothing else. The caller has refused
// every other kind of entry by its type before: even an open that does not
// block would wake a program waiting at the other end of a FIFO. Should the
// entry change in between, O_NONBLOCK keeps a FIFO or a device from blocking
// the open, and fstat refuses everything but an ordinary file before a single
// byte moves. O_NONBLOCK is left set: it changes nothing for an ordinary file.
HostFile OpenOrdinaryFileAt(int at, const char* name, int flags);
