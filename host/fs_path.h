#pragma once

// A host path as std::filesystem takes it, and back. The program's host
// paths are bytes: on POSIX as they are, on Windows code page 932, as the
// host's own calls take them. std::filesystem on Windows reads a narrow
// string in another code page, so a folder with a Japanese name was not
// found; it goes through UTF-16 here.

#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path FsPath(std::string_view hostPath);

// A path from std::filesystem (a directory's entry, an absolute path) as the
// program's host path.
std::string FsPathText(const std::filesystem::path& path);
