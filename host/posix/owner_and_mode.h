#pragma once

#include <sys/stat.h>

// Gives the open file `descriptor` the owner, group and permission bits of
// the file `replaced` describes, for a file written to take its place. The
// owner only where the process may give it (the superuser; anyone else keeps
// at least the group where it is one of theirs). A set-id bit is never
// kept: the new file may have another owner.
void KeepOwnerAndMode(int descriptor, const struct stat& replaced);
