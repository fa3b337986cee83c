#include <string>

#include "catalog/odds_file_entry.h"
#include "host/host_file.h"

void WriteDebugList(const OddsFileEntry* list) {
  // Written in one piece: a list of thousands of races costs one write, not
  // one per line.
  std::string lines;
  text::FixedText<256> line;
  for (const OddsFileEntry* entry = list; entry != nullptr; entry = entry->next.get()) {
    line.Format("%d,%s,%s,%d,%d\r\n", entry->index, entry->name.c_str(), entry->title.c_str(),
                entry->hasZ, entry->hasU);
    lines.append(line.view());
  }
  // Replaced whole, never through a link that someone put at its name; a list
  // that cannot be written is only a list the less, so the scan goes on.
  ReplaceDosFile("debug.txt", lines);
}
