/*
 * Passes on the watch's changes as one kept notice, given only while an Armed object lives. Follow
 * drops the old watch and notice before it opens a watch for the chosen files.
 */
#include "app/race_follower.h"

#include <string>
#include <vector>

#include "app/viewer_files.h"
#include "settings/settings.h"

void RaceFollower::Follow(const settings::cEnv& settings) {
  pending_ = false;
  watch_.reset();
  if (settings.fileName.empty()) return;
  const std::string base(settings.fileName.view());
  std::vector<std::string> names;
  for (const ViewerFile& file : kViewerFiles) {
    if (settings.*file.chosen == 1) names.push_back(oddsfile::TypeLetter(file.kind) + base);
  }
  if (names.empty()) return;
  watch_ = FileWatch::Open(settings.dataDir.view(), std::move(names));
}

RaceFollower::Armed::Armed(RaceFollower* follower) : follower_(follower) {
  if (follower_ != nullptr) follower_->armed_ = true;
}

RaceFollower::Armed::~Armed() {
  if (follower_ != nullptr) follower_->armed_ = false;
}

std::intptr_t RaceFollower::waitHandle() const {
  return watch_ != nullptr && watch_->descriptor() >= 0 ? watch_->descriptor()
                                                        : console::kNoWaitHandle;
}

int RaceFollower::msUntilDue() const {
  // A change kept from before arming is due at once, so the wait does not sleep over it.
  if (armed_ && pending_) return 0;
  return watch_ != nullptr ? watch_->msUntilDue() : -1;
}

bool RaceFollower::Poll() {
  // The watch is asked even when unarmed; several changes in that time merge into one notice.
  if (watch_ != nullptr && watch_->Update()) pending_ = true;
  if (!armed_ || !pending_) return false;
  pending_ = false;
  return true;
}
