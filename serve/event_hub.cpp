/*
 * Hands each published event to a bounded queue per client, which the client's stream drains
 * through Next. The hub's mutex guards the list of clients and the closed flag; a client's mutex
 * guards its queue and ended flag. Where both are held, the hub's is taken first, and Next and
 * Ended take the client's alone.
 */
#include "serve/event_hub.h"

#include <algorithm>
#include <utility>

namespace serve {

std::optional<std::string> EventHub::Client::Next(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, wait, [this] { return ended_ || !queue_.empty(); });
  // Ending wins over waiting events: Close leaves the queue as it is, but what it still holds is
  // not handed out.
  if (ended_ || queue_.empty()) return std::nullopt;
  std::string event = std::move(queue_.front());
  queue_.pop_front();
  return event;
}

bool EventHub::Client::Ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

EventHub::EventHub(std::size_t mostClients) : mostClients_(mostClients) {}

std::shared_ptr<EventHub::Client> EventHub::Join(std::string first) {
  const std::lock_guard lock(mutex_);
  if (closed_ || clients_.size() >= mostClients_) return nullptr;
  auto client = std::make_shared<Client>();
  // Needs no client lock, as nobody else can reach the client yet.
  client->queue_.push_back(std::move(first));
  clients_.push_back(client);
  return client;
}

// An ended client keeps its place, and counts against mostClients_, until it leaves here.
void EventHub::Leave(const std::shared_ptr<Client>& client) {
  const std::lock_guard lock(mutex_);
  std::erase(clients_, client);
}

void EventHub::Publish(const std::string& event) {
  const std::lock_guard lock(mutex_);
  for (const std::shared_ptr<Client>& client : clients_) {
    {
      const std::lock_guard clientLock(client->mutex_);
      if (client->ended_) continue;
      // With 64 events waiting, the 65th ends the client instead of being queued.
      if (client->queue_.size() >= kQueuedEvents) {
        // Behind for good: its queue is let go, and its reconnection
        // starts from the whole state.
        client->ended_ = true;
        client->queue_.clear();
      } else {
        client->queue_.push_back(event);
      }
    }
    client->ready_.notify_one();
  }
}

void EventHub::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  for (const std::shared_ptr<Client>& client : clients_) {
    {
      const std::lock_guard clientLock(client->mutex_);
      client->ended_ = true;
    }
    client->ready_.notify_one();
  }
}

std::size_t EventHub::ClientCount() const {
  const std::lock_guard lock(mutex_);
  return clients_.size();
}

std::string SseEvent(std::uint64_t id, std::string_view name, std::string_view data) {
  std::string event = "id: " + std::to_string(id) + "\nevent: ";
  event += name;
  event += "\ndata: ";
  event += data;
  event += "\n\n";
  return event;
}

}  // namespace serve
