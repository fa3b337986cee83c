#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A file made under a hidden name beside the files it will replace, written
// and kept open until closed, as a writer holds its temporary files while it
// renames them into place. Each step tells whether it worked.
class OpenTemporary {
 public:
  OpenTemporary(const std::filesystem::path& directory, std::string_view bytes);
  ~OpenTemporary() { Close(); }
  OpenTemporary(const OpenTemporary&) = delete;
  OpenTemporary& operator=(const OpenTemporary&) = delete;

  // Whether the file was made and its first bytes written whole.
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

  bool Write(std::string_view bytes) const;
  // Flushes what was written to the disk.
  bool Flush() const;
  // Renames the file, still open, to `target`, which is then its path.
  bool RenameTo(const std::filesystem::path& target);
  void Close();

 private:
  std::string path_;
  int fd_ = -1;
  bool ok_ = false;
};
