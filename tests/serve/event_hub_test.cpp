/*
 * Exercises a hub that hands each published event to the clients that have joined it, and the text
 * form of one event. A client's queue starts with the text given to Join, and Next takes events
 * from it, waiting no longer than it is told. A client ends when its queue overflows or the hub
 * closes.
 */
#include "serve/event_hub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using serve::EventHub;
using std::chrono::milliseconds;

// Makes Next a poll: it gives what is already queued, or nothing.
constexpr milliseconds kNoWait{0};

TEST(EventHub, AClientThatNeverReadsIsDroppedAndHoldsUpNoOther) {
  EventHub hub(2);
  const auto reader = hub.Join("state");
  const auto stuck = hub.Join("state");
  ASSERT_TRUE(reader && stuck);
  // The join text has to be taken first, or every comparison in the loop below would be one event
  // behind.
  EXPECT_EQ(reader->Next(kNoWait), "state");
  std::size_t read = 0;
  // Far more than a queue holds: publishing never waits, the reader gets
  // every event, the one that never reads is ended once its queue is full.
  const std::size_t published = EventHub::kQueuedEvents * 3;
  for (std::size_t i = 0; i < published; ++i) {
    hub.Publish(std::to_string(i));
    const std::optional<std::string> event = reader->Next(kNoWait);
    ASSERT_EQ(event, std::to_string(i));
    ++read;
  }
  EXPECT_EQ(read, published);
  EXPECT_FALSE(reader->Ended());
  EXPECT_TRUE(stuck->Ended());
  // Once ended, a client gives nothing more, not even events queued before it was dropped.
  EXPECT_EQ(stuck->Next(kNoWait), std::nullopt);
}

TEST(EventHub, RefusesPastItsMostAndTakesAgainOnceOneLeaves) {
  EventHub hub(1);
  const auto first = hub.Join("a");
  ASSERT_TRUE(first);
  EXPECT_FALSE(hub.Join("b"));
  hub.Leave(first);
  EXPECT_TRUE(hub.Join("c"));
}

TEST(EventHub, CloseEndsAWaitAtOnceAndEveryJoinAfter) {
  EventHub hub(4);
  const auto client = hub.Join("state");
  ASSERT_EQ(client->Next(kNoWait), "state");
  // The short sleep lets the main thread get into its long Next before the close comes.
  std::thread closer([&hub] {
    std::this_thread::sleep_for(milliseconds(20));
    hub.Close();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client->Next(std::chrono::seconds(30)), std::nullopt);
  // Woken by the close, not by the wait's end.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // The thread holds a reference to the hub, so it must finish before the hub goes out of scope.
  closer.join();
  EXPECT_TRUE(client->Ended());
  EXPECT_FALSE(hub.Join("late"));
}

TEST(SseEvent, IsOneBlockOfItsFields) {
  EXPECT_EQ(serve::SseEvent(7, "race", R"({"race":"O0511.QXT"})"),
            "id: 7\nevent: race\ndata: {\"race\":\"O0511.QXT\"}\n\n");
}

}  // namespace
