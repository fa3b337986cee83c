#include "tests/support/dir_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace {

// Names may hold any byte but "/" and NUL; in the snapshot they are shown
// with every byte outside printable ASCII in hex, so a failure reads well.
std::string Printable(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '%') {
      out.push_back(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      out += hex;
    }
  }
  return out;
}

std::string HashOfFile(const std::string& path, std::vector<char>& chunk) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "unreadable";
  std::size_t hash = 0;
  for (;;) {
    const ssize_t got = read(fd, chunk.data(), chunk.size());
    if (got <= 0) break;
    // Chunks are hashed by the library's string hash, combined in order.
    const std::size_t h = std::hash<std::string_view>{}({chunk.data(), static_cast<size_t>(got)});
    hash = hash * 1000003u ^ h;
  }
  close(fd);
  char text[32];
  std::snprintf(text, sizeof text, "%016zx", hash);
  return text;
}

struct Walk {
  bool contents;
  std::vector<char> chunk;
  std::vector<std::string> lines;
};

void Describe(const std::string& path, const std::string& relative, Walk& walk) {
  std::vector<std::string>& out = walk.lines;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    out.push_back(Printable(relative) + " missing");
    return;
  }
  // The change time moves with every write, truncation, chmod or utime
  // call, and nothing can set it back: with it, even a snapshot without
  // content hashes tells a changed file.
  char head[160];
  std::snprintf(head, sizeof head, " mode=%o size=%lld mtime=%lld.%09ld ctime=%lld.%09ld",
                info.st_mode & 07777, static_cast<long long>(info.st_size),
                static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec,
                static_cast<long long>(info.st_ctim.tv_sec), info.st_ctim.tv_nsec);
  std::string line = Printable(relative.empty() ? "." : relative);
  if (S_ISREG(info.st_mode)) {
    line += " file" + std::string(head);
    if (walk.contents) line += " hash=" + HashOfFile(path, walk.chunk);
  } else if (S_ISLNK(info.st_mode)) {
    std::array<char, 4096> target{};
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    line += " link -> " + Printable(std::string_view(target.data(), n > 0 ? n : 0));
  } else if (S_ISFIFO(info.st_mode)) {
    line += " fifo" + std::string(head);
  } else if (S_ISDIR(info.st_mode)) {
    line += " dir" + std::string(head);
  } else {
    line += " other" + std::string(head);
  }
  out.push_back(line);

  if (!S_ISDIR(info.st_mode)) return;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    out.push_back(Printable(relative) + " unlistable");
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    Describe(path + "/" + name, relative.empty() ? name : relative + "/" + name, walk);
  }
}

}  // namespace

std::string SnapshotTree(const std::filesystem::path& root, bool contents) {
  struct stat info {};
  if (lstat(root.c_str(), &info) != 0) return "missing\n";
  Walk walk{contents, std::vector<char>(contents ? 1 << 16 : 0), {}};
  Describe(root.string(), "", walk);
  std::string text;
  for (const std::string& line : walk.lines) text += line + "\n";
  return text;
}
