/*
 * Keeps the list of races that a scan builds, and finds the race a further file belongs to.
 * Ownership runs forward through next; prev and the index's pointers only refer to entries, so an
 * index must not be used once its list is freed. Two names belong to one race when they are equal
 * after the type letter.
 */
#include "catalog/odds_file_entry.h"

#include <algorithm>
#include <optional>

#include <utility>

#include "oddsfile/file_kind.h"

OddsFileEntry::~OddsFileEntry() {
  // Each entry is unhooked from its successor before it goes, so no
  // destructor ever finds more than an empty `next`.
  std::unique_ptr<OddsFileEntry> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

void OddsFileEntryIndex::Add(OddsFileEntry* entry) {
  // A base name already present keeps its earlier entry, the same one a walk from the front would
  // find.
  byBaseName_.try_emplace(std::string(oddsfile::BaseNameOf(entry->name.view())), entry);
}

OddsFileEntry* OddsFileEntryIndex::Find(std::string_view baseName) const {
  const auto found = byBaseName_.find(baseName);
  return found != byBaseName_.end() ? found->second : nullptr;
}

std::unique_ptr<OddsFileEntry> NewOddsFileEntry() {
  return std::make_unique<OddsFileEntry>();
}

OddsFileEntry* AppendOddsFileEntryAfter(OddsFileEntry& last, std::unique_ptr<OddsFileEntry> entry) {
  // After index 32767 the entry is refused and freed on return, as this function owns it.
  if (!entry || last.index == std::numeric_limits<std::int16_t>::max()) return &last;
  entry->prev = &last;
  entry->index = static_cast<std::int16_t>(last.index + 1);
  last.next = std::move(entry);
  return last.next.get();
}

std::unique_ptr<OddsFileEntry> AppendOddsFileEntry(std::unique_ptr<OddsFileEntry> list,
                                                   std::unique_ptr<OddsFileEntry> entry) {
  // With both empty this gives null.
  if (!list) return entry;
  OddsFileEntry* last = list.get();
  while (last->next) last = last->next.get();
  AppendOddsFileEntryAfter(*last, std::move(entry));
  return list;
}

void FreeOddsFileEntries(std::unique_ptr<OddsFileEntry> list) {
  list.reset();
}

OddsFileEntry* OddsFileEntryAt(OddsFileEntry* list, std::int16_t n) {
  if (n < 0) return nullptr;
  OddsFileEntry* entry = list;
  // For n = 2 in a list of two, the second step reaches null, which is the result.
  for (std::int16_t count = 0; entry != nullptr && count < n; ++count) entry = entry->next.get();
  return entry;
}

std::int16_t MarkPairedEntry(OddsFileEntry* list, std::string_view name,
                             const OddsFileEntryIndex* index) {
  const std::string_view baseName = oddsfile::BaseNameOf(name);
  OddsFileEntry* entry = nullptr;
  if (index != nullptr) {
    entry = index->Find(baseName);
  } else {
    for (entry = list; entry != nullptr; entry = entry->next.get()) {
      if (oddsfile::BaseNameOf(entry->name.view()) == baseName) break;
    }
  }
  if (entry == nullptr) return 0;
  NoteFileOfRace(*entry, name);
  return 1;
}

// A name without a known kind is not put last; only a known kind outside the viewer's table is.
bool ScannedLast(std::string_view name) {
  const std::optional<oddsfile::FileKind> kind = oddsfile::FileKindOfName(name);
  return kind && std::find(oddsfile::kViewerFileKinds.begin(), oddsfile::kViewerFileKinds.end(),
                           *kind) == oddsfile::kViewerFileKinds.end();
}

void NoteFileOfRace(OddsFileEntry& entry, std::string_view name) {
  entry.files.AddName(name);
  if (entry.files.Has(oddsfile::FileKind::Z)) entry.hasZ = 1;
  if (entry.files.Has(oddsfile::FileKind::U)) entry.hasU = 1;
}
