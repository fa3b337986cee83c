/*
 * Checks the linked list of odds files: making entries, appending, looking up by position,
 * freeing, and matching a found name to a race already listed. Each entry owns the one after it
 * through `next`, while `prev` is a plain pointer back. Appending takes the head over and hands it
 * back, so callers must store what it returns.
 */
#include "catalog/odds_file_entry.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <limits>
#include <vector>

namespace {

// Sets the name and nothing else: an entry named "ZO2.QXT" still has hasZ 0.
std::unique_ptr<OddsFileEntry> Entry(std::string_view name) {
  auto entry = NewOddsFileEntry();
  entry->name.Assign(name);
  return entry;
}

std::unique_ptr<OddsFileEntry> List(std::initializer_list<std::string_view> names) {
  std::unique_ptr<OddsFileEntry> list;
  for (std::string_view name : names) list = AppendOddsFileEntry(std::move(list), Entry(name));
  return list;
}

TEST(OddsFileEntries, ANewEntryIsEmptyAndAlone) {
  const auto entry = NewOddsFileEntry();
  EXPECT_EQ(entry->index, 0);
  EXPECT_TRUE(entry->name.empty());
  EXPECT_TRUE(entry->title.empty());
  EXPECT_EQ(entry->hasZ, 0);
  EXPECT_EQ(entry->hasU, 0);
  EXPECT_EQ(entry->prev, nullptr);
  EXPECT_EQ(entry->next, nullptr);
}

TEST(OddsFileEntries, AppendLinksAndNumbersInOrder) {
  auto one = Entry("ZO1.QXT");
  // Taken before the move, which leaves `one` null; comparing with it later shows that the head is
  // this very entry and not a copy.
  OddsFileEntry* first = one.get();
  auto list = AppendOddsFileEntry(nullptr, std::move(one));
  ASSERT_EQ(list.get(), first);  // an empty list becomes the entry itself
  EXPECT_EQ(list->index, 0);
  EXPECT_EQ(list->prev, nullptr);
  EXPECT_EQ(list->next, nullptr);
  list = AppendOddsFileEntry(std::move(list), nullptr);  // nothing to append
  ASSERT_EQ(list.get(), first);
  EXPECT_EQ(list->next, nullptr);

  for (std::string_view name : {"ZO2.QXT", "ZO3.QXT", "ZO4.QXT"}) {
    list = AppendOddsFileEntry(std::move(list), Entry(name));
  }
  ASSERT_EQ(list.get(), first);
  const char* names[] = {"ZO1.QXT", "ZO2.QXT", "ZO3.QXT", "ZO4.QXT"};
  const OddsFileEntry* previous = nullptr;
  std::int16_t expected = 0;
  for (const OddsFileEntry* e = list.get(); e != nullptr; e = e->next.get(), ++expected) {
    EXPECT_EQ(e->index, expected);
    EXPECT_EQ(e->name, names[expected]);
    EXPECT_EQ(e->prev, previous);
    previous = e;
  }
  // Without this count a list cut short would pass, as the loop checks just the entries it
  // reaches.
  EXPECT_EQ(expected, 4);
}

TEST(OddsFileEntries, EntryAtCountsFromZeroAndStopsAtTheEnd) {
  auto list = List({"AO1.QXT", "BO1.QXT", "CO1.QXT", "DO1.QXT"});
  ASSERT_NE(OddsFileEntryAt(list.get(), 3), nullptr);
  EXPECT_EQ(OddsFileEntryAt(list.get(), 3)->name, "DO1.QXT");
  EXPECT_EQ(OddsFileEntryAt(list.get(), 0), list.get());
  EXPECT_EQ(OddsFileEntryAt(list.get(), 4), nullptr);
  EXPECT_EQ(OddsFileEntryAt(list.get(), std::numeric_limits<std::int16_t>::max()), nullptr);
  EXPECT_EQ(OddsFileEntryAt(list.get(), -1), nullptr);
  EXPECT_EQ(OddsFileEntryAt(nullptr, 0), nullptr);
}

TEST(OddsFileEntries, NoEntryTakesAnIndexBeyondSixteenBits) {
  auto list = List({"AO1.QXT", "BO1.QXT"});
  // The next index would be 32,768, one more than std::int16_t holds. Both ways of appending must
  // then leave the list as it was, and the second gives back the entry it was handed.
  list->next->index = std::numeric_limits<std::int16_t>::max();  // as if 32,768 were listed
  list = AppendOddsFileEntry(std::move(list), Entry("CO1.QXT"));
  EXPECT_EQ(list->next->next, nullptr);
  EXPECT_EQ(AppendOddsFileEntryAfter(*list->next, Entry("CO1.QXT")), list->next.get());
  EXPECT_EQ(list->next->next, nullptr);
}

// Runs `work` on a thread with a small stack, as a deep recursion would
// overflow it.
void RunOnSmallStack(void (*work)(void*), void* argument) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  struct Call {
    void (*work)(void*);
    void* argument;
  } call{work, argument};
  pthread_t thread;
  // ASSERT_EQ returns from this function on failure, so pthread_join is never called on a thread
  // that was not created.
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* c) -> void* {
                  static_cast<Call*>(c)->work(static_cast<Call*>(c)->argument);
                  return nullptr;
                },
                &call),
            0);
  // `call` lives in this stack frame and the thread reads it, so the function must not return
  // before the thread has ended.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(OddsFileEntries, FreesALongListWithoutDeepRecursion) {
  auto list = NewOddsFileEntry();
  OddsFileEntry* last = list.get();
  // Linked by hand because appending stops at index 32,767. Destroying a chain of unique_ptrs by
  // default nests a call for every entry, and 256 KiB shared by 100,000 entries leaves under 3
  // bytes for each.
  for (int i = 1; i < 100000; ++i) {
    last->next = NewOddsFileEntry();
    last->next->prev = last;
    last = last->next.get();
  }
  RunOnSmallStack(
      [](void* l) {
        FreeOddsFileEntries(std::move(*static_cast<std::unique_ptr<OddsFileEntry>*>(l)));
      },
      &list);
  // The list was moved out through the pointer given to the thread, so null here shows that the
  // call took ownership.
  EXPECT_EQ(list, nullptr);
  FreeOddsFileEntries(nullptr);
}

TEST(OddsFileEntries, MarkPairedEntryFindsTheRaceByBaseName) {
  struct Case {
    const char* found;
    std::int16_t result;
    std::int16_t hasZ, hasU;  // of the entry "XO1.QXT" afterwards
  };
  // The first character gives the type in either case and is left out of the match; the rest must
  // be equal byte for byte. So "zO1.QXT" marks Z on "XO1.QXT", while "ZO12.QXT" and "ZO.QXT" match
  // nothing. Result 1 means the race is already listed.
  const Case cases[] = {
      {"ZO1.QXT", 1, 1, 0}, {"zO1.QXT", 1, 1, 0},  {"UO1.QXT", 1, 0, 1}, {"uO1.QXT", 1, 0, 1},
      {"AO1.QXT", 1, 0, 0},  // a third type letter is absorbed
      {"Zo1.QXT", 0, 0, 0},  // base names differ in case
      {"ZO1.qxt", 0, 0, 0}, {"ZO12.QXT", 0, 0, 0}, {"ZO.QXT", 0, 0, 0},  {"", 0, 0, 0},
  };
  // The index is optional, and the results must be the same with it as with the walk along the
  // list.
  for (const bool indexed : {false, true}) {
    for (const Case& c : cases) {
      // Built anew for each case, since a match changes its flags. The race sought stands in the
      // middle, so the search has to pass an entry that doesn't match, and "X" sets no flag of its
      // own.
      auto list = List({"ZO2.QXT", "XO1.QXT", "UO3.QXT"});
      OddsFileEntryIndex index;
      for (OddsFileEntry* e = list.get(); e != nullptr; e = e->next.get()) index.Add(e);
      const OddsFileEntry* race = list->next.get();
      EXPECT_EQ(MarkPairedEntry(list.get(), c.found, indexed ? &index : nullptr), c.result)
          << c.found << (indexed ? " indexed" : "");
      EXPECT_EQ(race->hasZ, c.hasZ) << c.found;
      EXPECT_EQ(race->hasU, c.hasU) << c.found;
      // The flags the viewer reads and the kinds of the entry's files agree.
      EXPECT_EQ(race->files.Has(oddsfile::FileKind::Z), c.hasZ == 1) << c.found;
      EXPECT_EQ(race->files.Has(oddsfile::FileKind::U), c.hasU == 1) << c.found;
      // Neither neighbour may be marked, although their names begin with Z and U.
      EXPECT_EQ(list->hasZ + list->hasU + list->next->next->hasZ + list->next->next->hasU, 0);
    }
  }
  EXPECT_EQ(MarkPairedEntry(nullptr, "ZO1.QXT"), 0);
}

}  // namespace
