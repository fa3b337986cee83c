#pragma once

#include <cstdint>
#include <memory>

#include "console/wake_source.h"
#include "host/file_watch.h"

namespace settings {
class cEnv;
}  // namespace settings

// Follows the loaded race's files for the key wait: its news is a
// change to them that has settled, given only while the command loop waits
// for a command (see Armed); a change at any other time is kept until then.
class RaceFollower : public console::WakeSource {
 public:
  // From now on follows the race the settings name; nothing when its
  // directory cannot be found.
  void Follow(const settings::cEnv& settings);

  // While it lives, a change ends the wait for a key. A null follower is
  // allowed and does nothing.
  class Armed {
   public:
    explicit Armed(RaceFollower* follower);
    ~Armed();
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

   private:
    RaceFollower* follower_;
  };

  std::intptr_t waitHandle() const override;
  int msUntilDue() const override;
  bool Poll() override;

  bool watching() const { return watch_ != nullptr; }

 private:
  std::unique_ptr<FileWatch> watch_;
  bool armed_ = false;
  bool pending_ = false;  // a settled change not yet given
};
