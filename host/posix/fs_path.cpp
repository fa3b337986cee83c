/*
 * Converts host paths to and from std::filesystem::path, leaving their bytes unchanged.
 */
#include "host/fs_path.h"

std::filesystem::path FsPath(std::string_view hostPath) {
  return std::filesystem::path(std::string(hostPath));
}

std::string FsPathText(const std::filesystem::path& path) {
  return path.string();
}
