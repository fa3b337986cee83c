#pragma once

// The live page's news: one stream of events for every client of
// /api/events. The watch publishes; each client has a bounded queue of its
// own, so publishing never waits on a client. A client that falls behind by
// more than its queue holds is dropped; its browser reconnects and, like every
// client that connects, is given the whole state first, so it catches up.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace serve {

class EventHub {
 public:
  // How many events a client may have waiting before it is dropped.
  static constexpr std::size_t kQueuedEvents = 64;

  class Client {
   public:
    // The next event's text (an SSE block, blank line included); none when
    // `wait` passed with nothing, or the client is to end (Ended()).
    std::optional<std::string> Next(std::chrono::milliseconds wait);
    bool Ended() const;

   private:
    friend class EventHub;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> queue_;
    bool ended_ = false;  // dropped, or the hub closed
  };

  explicit EventHub(std::size_t mostClients);

  // A new client with `first` queued for it; none past the most clients, or
  // once closed.
  std::shared_ptr<Client> Join(std::string first);
  void Leave(const std::shared_ptr<Client>& client);

  // Queues `event` for every client; a client whose queue is full is ended.
  void Publish(const std::string& event);
  // Ends every client, now and to come.
  void Close();

  std::size_t ClientCount() const;

 private:
  const std::size_t mostClients_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Client>> clients_;
  bool closed_ = false;
};

// One SSE event: "id: ID\nevent: NAME\ndata: DATA\n\n". `data` must hold no
// line end (JSON as nlohmann dumps it holds none).
std::string SseEvent(std::uint64_t id, std::string_view name, std::string_view data);

}  // namespace serve
