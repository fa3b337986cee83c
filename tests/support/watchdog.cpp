/*
 * Keeps one background thread that sleeps until a deadline and ends the process if it passes. A
 * Watchdog sets the deadline when made and clears it when destroyed. Both sides share the
 * deadline, name and limit under one mutex, and each change wakes the thread to look again.
 */
#include "tests/support/watchdog.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class Watcher {
 public:
  Watcher() : thread_([this] { Watch(); }) {}
  ~Watcher() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }

  void Arm(std::string what, std::chrono::milliseconds limit) {
    {
      std::lock_guard lock(mutex_);
      what_ = std::move(what);
      limit_ = limit;
      deadline_ = Clock::now() + limit;
    }
    changed_.notify_one();
  }

  void Disarm() {
    {
      std::lock_guard lock(mutex_);
      deadline_.reset();
    }
    changed_.notify_one();
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (!deadline_) {
        // With no deadline it sleeps until notified; the loop then tests everything afresh, so a
        // spurious wake does no harm.
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, *deadline_) == std::cv_status::timeout && deadline_ &&
                 Clock::now() >= *deadline_) {
        // The lock is taken again before wait_until returns, and a Disarm or a new Arm may have
        // come first, hence the second look at the deadline after a timeout.
        std::fprintf(stderr, "\nWATCHDOG: %s took longer than %lld ms; ending the test run\n",
                     what_.c_str(), static_cast<long long>(limit_.count()));
        // Needed because _Exit runs no destructors or exit handlers and need not flush streams.
        std::fflush(stderr);
        std::_Exit(124);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> deadline_;
  std::string what_;
  std::chrono::milliseconds limit_{0};
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything else is set up
};

Watcher& TheWatcher() {
  static Watcher watcher;
  return watcher;
}

}  // namespace

Watchdog::Watchdog(std::string what, std::chrono::milliseconds limit) {
  TheWatcher().Arm(std::move(what), limit);
}

Watchdog::~Watchdog() {
  TheWatcher().Disarm();
}
