/*
 * Runs each connection's job on a waiting thread, on a new one while fewer than `most_` exist, or
 * else on the refuser thread, where Refusing() is true. One mutex guards both queues, the idle
 * count and the stop flag, and jobs run outside it.
 */
#include "serve/connection_pool.h"

#include <utility>

namespace serve {

namespace {
thread_local bool refusing = false;
}  // namespace

ConnectionPool::ConnectionPool(std::size_t mostConnections) : most_(mostConnections) {
  refuser_ = std::thread([this] { Work(true); });
}

ConnectionPool::~ConnectionPool() {
  shutdown();
}

bool ConnectionPool::Refusing() {
  return refusing;
}

void ConnectionPool::enqueue(std::function<void()> fn) {
  {
    const std::lock_guard lock(mutex_);
    if (shutdown_) return;
    // Queued jobs already have a claim on idle threads: with two idle and two queued, a third job
    // needs a new thread.
    if (idle_ > jobs_.size()) {
      jobs_.push_back(std::move(fn));
    } else if (threads_.size() < most_) {
      jobs_.push_back(std::move(fn));
      threads_.emplace_back([this] { Work(false); });
    } else {
      refusals_.push_back(std::move(fn));
      refusalReady_.notify_one();
      return;
    }
  }
  ready_.notify_one();
}

void ConnectionPool::shutdown() {
  {
    const std::lock_guard lock(mutex_);
    if (shutdown_ && threads_.empty() && !refuser_.joinable()) return;
    shutdown_ = true;
  }
  ready_.notify_all();
  refusalReady_.notify_all();
  // Joined without the lock, which the workers need to wake and leave; enqueue adds no thread once
  // `shutdown_` is set.
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  if (refuser_.joinable()) refuser_.join();
}

void ConnectionPool::Work(bool refuses) {
  refusing = refuses;
  std::deque<std::function<void()>>& queue = refuses ? refusals_ : jobs_;
  std::condition_variable& ready = refuses ? refusalReady_ : ready_;
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      if (!refuses) ++idle_;
      ready.wait(lock, [&] { return shutdown_ || !queue.empty(); });
      if (!refuses) --idle_;
      // Connections already taken are served to their end, also at a stop.
      if (queue.empty()) return;
      job = std::move(queue.front());
      queue.pop_front();
    }
    job();
  }
}

}  // namespace serve
