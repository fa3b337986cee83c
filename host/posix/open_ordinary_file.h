#pragma once

#include <sys/stat.h>

#include "host/host_file.h"

// The guarded opens of the POSIX file layer, for its own sources. Callers
// refuse every entry that is not an ordinary file by its type before either:
// even an open that does not block would wake a program waiting at the other
// end of a FIFO. Should the entry change in between, O_NONBLOCK keeps a FIFO
// from blocking the open. It is left set, as it changes nothing for an
// ordinary file.

// Opens `name` in the directory `at` (a directory descriptor, or AT_FDCWD)
// with `flags`, following links; fstat then refuses everything but an
// ordinary file before a single byte moves, since a link may lead anywhere.
// `info`, when given, gets what that fstat found.
HostFile OpenOrdinaryFileAt(int at, const char* name, int flags, struct stat* info = nullptr);

// Opens for reading an entry of the directory `at` that the directory itself
// listed as an ordinary file, with no stat before or after. Should the entry
// change meanwhile, O_NOFOLLOW refuses a link, so the open never reaches a
// FIFO or device elsewhere; a FIFO put in its place belongs to whoever put it
// there and cannot block the open or the reads; a directory gives no bytes;
// only the superuser can make a device.
HostFile OpenListedOrdinaryFileAt(int at, const char* name);
