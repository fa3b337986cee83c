#include "catalog/odds_file_entry.h"
#include "catalog/odds_file_header.h"
#include "catalog/odds_file_name.h"
#include "host/dos_dir.h"

std::unique_ptr<OddsFileEntry> ScanOddsFiles(const char* directory, std::string_view pattern) {
  // A search path that would not fit is never cut: a cut pattern would find
  // other files.
  FixedText<256> searchPath;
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
  for (const std::string& found : FindDosFiles(searchPath.view())) {
    const FixedText<32> name(found);
    if (MarkPairedEntry(list.get(), name.view(), &index) == 1) continue;
    if (last != nullptr && last->index == std::numeric_limits<std::int16_t>::max()) continue;

    std::unique_ptr<OddsFileEntry> entry = NewOddsFileEntry();
    entry->name = name;
    ReadOddsFileTitle(directory, entry->name.view(), entry->title);
    if (IsZFileName(name.view())) entry->hasZ = 1;
    if (IsUFileName(name.view())) entry->hasU = 1;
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
