/*
 * Makes directories of numbered race files on disk, one for each race count, and gives back the
 * same path when a count is asked for again. The map of made directories is both the cache and the
 * list the destructor deletes from, so a returned path is good only while its RaceCopies lives.
 */
#include "tests/support/race_copies.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;

std::string MadeTempDir(const fs::path& parent, std::string_view prefix) {
  std::string path = (parent / (std::string(prefix) + "XXXXXX")).string();
  if (mkdtemp(path.data()) == nullptr) std::abort();
  return path;
}

RaceCopies::RaceCopies(fs::path parent, std::string prefix, std::string z, std::string u)
    : parent_(std::move(parent)), prefix_(std::move(prefix)), z_(std::move(z)), u_(std::move(u)) {}

RaceCopies::~RaceCopies() {
  std::error_code ignored;
  for (const auto& [races, path] : made_) fs::remove_all(path, ignored);
}

const std::string& RaceCopies::For(int races) {
  auto found = made_.find(races);
  if (found != made_.end()) return found->second;
  std::string path = MadeTempDir(parent_, prefix_);
  for (int race = 0; race < races; ++race) {
    // Holds any count: ten digits still take 1 + 10 + 4 characters and the ending zero, 16 in all.
    char base[16];
    std::snprintf(base, sizeof base, "O%06d.QXT", race);
    std::ofstream(fs::path(path) / (std::string("Z") + base), std::ios::binary) << z_;
    std::ofstream(fs::path(path) / (std::string("U") + base), std::ios::binary) << u_;
  }
  return made_.emplace(races, std::move(path)).first->second;
}
