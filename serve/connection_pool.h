#pragma once

// The server's threads: one per open connection, made as connections come
// and kept for the next, up to a most. A connection past the most is still
// read, on a thread of its own kept for them, so that it can be answered
// "503 too busy" and closed rather than wait unseen in a queue.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace serve {

class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(std::size_t mostConnections);
  ~ConnectionPool() override;

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // Whether the connection this thread serves came past the most.
  static bool Refusing();

 private:
  void Work(bool refusing);

  const std::size_t most_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable refusalReady_;
  std::deque<std::function<void()>> jobs_;
  std::deque<std::function<void()>> refusals_;
  std::vector<std::thread> threads_;
  std::thread refuser_;
  std::size_t idle_ = 0;
  bool shutdown_ = false;
};

}  // namespace serve
