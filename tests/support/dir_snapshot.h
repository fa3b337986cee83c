#pragma once

#include <filesystem>
#include <string>

// What a file or a directory tree holds, as text, for telling whether anything
// changed it: one line per entry, in byte order of the relative names, with
// its kind, size, permission bits, modification and change times and, for an
// ordinary file, a hash of all its bytes (unless `contents` is false, for
// trees of very many files); a link gives its target. Sizes and times come
// from lstat and only ordinary files are ever opened, so FIFOs, links that
// loop and links out of the tree are safe to snapshot. A missing root gives
// the one line "missing".
std::string SnapshotTree(const std::filesystem::path& root, bool contents = true);
