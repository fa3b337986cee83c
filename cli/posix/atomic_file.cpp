/*
 * Writes a set of files into one directory so that each name shows either what it had before or
 * its complete new content. The contents first go to temporary files in that same directory, all
 * written and synced before the first is put in place by rename or hard link. A failure while
 * writing thus leaves the targets as they were; a failure while placing leaves those already
 * placed.
 */
#include "cli/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/host_file.h"

namespace odds_io {

namespace {

constexpr std::string_view kTempPattern = ".tarvex-odds-XXXXXX";
constexpr mode_t kFileMode = 0644;

std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() || directory == "." ? name : directory + "/" + name;
}

std::string Reason() {
  return std::strerror(errno);
}

// A temporary file that is removed unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(const std::string& directory)
      : path_(Join(directory, std::string(kTempPattern))) {
    // mkstemp writes the chosen name over the X's in path_. An empty path_ means there is nothing
    // to remove.
    const int fd = mkstemp(path_.data());
    if (fd < 0) {
      path_.clear();
      return;
    }
    file_ = HostFile(fd);
    // mkstemp makes the file private; odds files are readable as any other.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so the old one goes back at once.
    umask(mask);
    // With a mask of 077, 0644 becomes 0600.
    fchmod(fd, kFileMode & ~mask);
    fd_ = fd;
  }
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& path() const { return path_; }

  bool WriteAndSync(const std::string& bytes) { return file_.WriteAll(bytes) && fsync(fd_) == 0; }
  void Close() { file_ = HostFile(); }

  // Done: the file is in place and no longer this object's to remove.
  void Kept() { path_.clear(); }

 private:
  std::string path_;
  HostFile file_;
  int fd_ = -1;
};

// lstat does not follow links, so a dangling symbolic link counts as existing.
bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Makes the new names durable. A failure is not reported, since the files are in place by then.
void SyncDirectory(const std::string& directory) {
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool WriteFilesAtomically(const std::string& directory, const std::vector<FileToWrite>& files,
                          bool replace, std::string& failedFile, std::string& error) {
  if (!replace) {
    for (const FileToWrite& file : files) {
      if (Exists(Join(directory, file.name))) {
        failedFile = Join(directory, file.name);
        error = "exists; --force replaces it";
        return false;
      }
    }
  }
  std::vector<std::unique_ptr<TempFile>> temps;
  for (const FileToWrite& file : files) {
    auto temp = std::make_unique<TempFile>(directory);
    // Set before each step that can fail, so that a false return names the file at hand.
    failedFile = Join(directory, file.name);
    if (!temp->IsOpen()) {
      error = "a temporary file beside it cannot be made: " + Reason();
      return false;
    }
    if (!temp->WriteAndSync(file.bytes)) {
      error = "cannot be written: " + Reason();
      return false;
    }
    temp->Close();
    temps.push_back(std::move(temp));
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string target = Join(directory, files[i].name);
    failedFile = target;
    // Without --force a hard link puts the file in place only where nothing
    // is, even should another program make the name meanwhile.
    const bool placed = replace ? rename(temps[i]->path().c_str(), target.c_str()) == 0
                                : link(temps[i]->path().c_str(), target.c_str()) == 0;
    if (!placed) {
      error =
          errno == EEXIST ? "exists; --force replaces it" : "cannot be put in place: " + Reason();
      return false;
    }
    // After a rename the temporary name is gone. After a link it remains as a second name, which
    // the destructor removes without touching the target.
    if (replace) temps[i]->Kept();
  }
  SyncDirectory(directory);
  return true;
}

}  // namespace odds_io
