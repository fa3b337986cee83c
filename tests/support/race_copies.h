#pragma once

// Data directories of many races for the benchmarks, made once a run.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

// A new directory in `parent` whose name starts with `prefix`; the program
// ends where none can be made, as a benchmark has nothing to measure then.
std::string MadeTempDir(const std::filesystem::path& parent, std::string_view prefix);

// Directories of races that are each a copy of one race's Z and U files,
// under the base names O000000.QXT, O000001.QXT and on: one directory a
// race count, made in `parent` when first asked for, removed with this.
class RaceCopies {
 public:
  RaceCopies(std::filesystem::path parent, std::string prefix, std::string z, std::string u);
  ~RaceCopies();
  RaceCopies(const RaceCopies&) = delete;
  RaceCopies& operator=(const RaceCopies&) = delete;

  const std::string& For(int races);

 private:
  std::filesystem::path parent_;
  std::string prefix_;
  std::string z_;
  std::string u_;
  std::map<int, std::string> made_;
};
