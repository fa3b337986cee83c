#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes a file of these bytes; the name is relative to the directory.
  void Write(std::string_view name, std::string_view bytes) const;
  // The bytes of a file, empty when it does not exist.
  std::string Read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Runs the test's body in another current directory, going back afterwards.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};
