#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "oddsfile/file_kind_set.h"
#include "text/fixed_text.h"

// One race of the catalogue: a node of a doubly linked list in which every
// entry owns its successor, so the first entry owns the list.
class OddsFileEntry {
 public:
  OddsFileEntry() = default;
  // Frees the successors one after another: a list of any length is freed
  // without one nested destructor call per entry.
  ~OddsFileEntry();
  OddsFileEntry(const OddsFileEntry&) = delete;
  OddsFileEntry& operator=(const OddsFileEntry&) = delete;

  std::int16_t index = 0;      // position in the list, counted from 0
  text::FixedText<32> name;    // the first file found of the race, type letter included
  text::FixedText<128> title;  // from that file's header; empty when it could not be read
  // The kinds of file found of the race; hasZ and hasU, which the viewer
  // reads, say the same of its two (NoteFileOfRace keeps them in step).
  oddsfile::FileKindSet files;
  std::int16_t hasZ = 0;
  std::int16_t hasU = 0;
  OddsFileEntry* prev = nullptr;
  std::unique_ptr<OddsFileEntry> next;
};

// A list's indexes are 16-bit, so it holds at most this many entries.
inline constexpr std::size_t kMostOddsFileEntries =
    static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()) + 1;

// The entries of a list by base name (the name from its second character on),
// so that pairing a found file with its race takes constant time.
class OddsFileEntryIndex {
 public:
  // Makes room for `count` races at once, so a long scan never rehashes.
  void Reserve(std::size_t count) { byBaseName_.reserve(count); }
  void Add(OddsFileEntry* entry);
  OddsFileEntry* Find(std::string_view baseName) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, OddsFileEntry*, Hash, std::equal_to<>> byBaseName_;
};

// A fresh entry: empty name and title, index 0, no flags, no neighbours.
std::unique_ptr<OddsFileEntry> NewOddsFileEntry();

// Links `entry` behind the last entry of `list` and numbers it; gives the
// first entry. An empty list gives the entry itself, no entry the list as it
// was. An entry that would take an index beyond 16 bits is freed, not linked.
std::unique_ptr<OddsFileEntry> AppendOddsFileEntry(std::unique_ptr<OddsFileEntry> list,
                                                   std::unique_ptr<OddsFileEntry> entry);

// The same in constant time, for a caller that keeps the list's last entry:
// links `entry` behind `last` and gives the new last entry (`last` itself when
// the entry was refused).
OddsFileEntry* AppendOddsFileEntryAfter(OddsFileEntry& last, std::unique_ptr<OddsFileEntry> entry);

// Whether the scan takes a file after every other: the new pools' files, so
// that a race keeps the name, title and place its Z or U file gives it and
// they only join it; a race of them alone gets an entry of its own after the
// others.
bool ScannedLast(std::string_view name);

// Notes a file of the entry's race by its name's type letter: its kind joins
// the entry's files and, for a Z or U file, hasZ or hasU becomes 1. Another
// letter changes nothing.
void NoteFileOfRace(OddsFileEntry& entry, std::string_view name);

void FreeOddsFileEntries(std::unique_ptr<OddsFileEntry> list);

// The n-th entry counted from 0; none when the list is shorter or n < 0.
OddsFileEntry* OddsFileEntryAt(OddsFileEntry* list, std::int16_t n);

// Looks for the race of a found file: an entry whose name equals `name` from
// the second character on, byte for byte. There it notes the file
// (NoteFileOfRace) and gives 1; 0 when the race is not listed. With an index
// of the list it looks there instead of walking the list; the result is the
// same.
std::int16_t MarkPairedEntry(OddsFileEntry* list, std::string_view name,
                             const OddsFileEntryIndex* index = nullptr);

// Writes "debug.txt" in the current directory: one line "index,name,title,
// hasZ,hasU" per entry, CR LF line ends, titles as their Shift-JIS bytes. An
// empty list gives an empty file. The file is replaced whole (a link at its
// name too, never what it leads to); one that cannot be made is left alone.
void WriteDebugList(const OddsFileEntry* list);

// Searches `directory` (none: the current directory) for `pattern` and makes
// one entry per race, in the order found. Each entry takes its name and title
// from the first file of its race. None when nothing matched.
std::unique_ptr<OddsFileEntry> ScanOddsFiles(const char* directory, std::string_view pattern);
