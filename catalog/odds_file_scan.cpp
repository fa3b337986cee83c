#include <algorithm>
#include <optional>
#include <vector>

#include "catalog/odds_file_entry.h"
#include "catalog/odds_file_header.h"
#include "host/dos_dir.h"
#include "oddsfile/file_kind.h"
#include "oddsfile/odds_file_reader.h"

namespace {

using DosPath = text::FixedText<256>;

// A title comes only from a file whose DOS path fits, as when a file is
// opened by its path; the search's open handle needs no path, but the list
// stays the same either way.
bool PathFits(const char* directory, std::string_view name) {
  const std::size_t directoryPart =
      directory != nullptr ? std::string_view(directory).size() + 1 : 0;
  return directoryPart + name.size() <= DosPath::kCapacity;
}

// The found files' places in the order the scan takes them.
std::vector<std::size_t> ScanOrder(const std::vector<std::string>& names) {
  std::vector<std::size_t> order;
  order.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!ScannedLast(names[i])) order.push_back(i);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (ScannedLast(names[i])) order.push_back(i);
  }
  return order;
}

}  // namespace

std::unique_ptr<OddsFileEntry> ScanOddsFiles(const char* directory, std::string_view pattern) {
  // A search path that would not fit is never cut: a cut pattern would find
  // other files.
  DosPath searchPath;
  if (directory != nullptr) {
    const std::string_view dir(directory);
    if (dir.size() + 1 + pattern.size() > searchPath.kCapacity) return nullptr;
    searchPath.Assign(dir);
    searchPath.Append("\\");
  } else if (pattern.size() > searchPath.kCapacity) {
    return nullptr;
  }
  searchPath.Append(pattern);

  // The index pairs each file with its race and `last` takes each new race,
  // both in constant time, so a directory of many seasons scans in linear time.
  std::unique_ptr<OddsFileEntry> list;
  OddsFileEntry* last = nullptr;
  OddsFileEntryIndex index;
  const DosFileSearch search(searchPath.view());
  const std::vector<std::string>& names = search.Names();
  index.Reserve(std::min(names.size(), kMostOddsFileEntries));
  for (const std::size_t found : ScanOrder(names)) {
    const text::FixedText<32> name(names[found]);
    if (MarkPairedEntry(list.get(), name.view(), &index) == 1) continue;
    if (last != nullptr && last->index == std::numeric_limits<std::int16_t>::max()) continue;

    std::unique_ptr<OddsFileEntry> entry = NewOddsFileEntry();
    entry->name = name;
    if (PathFits(directory, name.view())) {
      oddsfile::OddsFileReader file(search.OpenFound(found));
      ReadOddsFileTitle(file, entry->title);
    }
    NoteFileOfRace(*entry, name.view());
    index.Add(entry.get());
    if (last == nullptr) {
      list = std::move(entry);
      last = list.get();
    } else {
      last = AppendOddsFileEntryAfter(*last, std::move(entry));
    }
  }
  return list;
}
