// The catalogue scan of a directory whose names the fuzzer makes: any bytes,
// any length, the pattern's letters in any case, Z and U files of one race,
// files of neither kind, directories and symbolic links named like odds files.
// Each input gets a fresh directory, removed afterwards. The list must hold
// one entry per race, in the search's order (ascending bytes), named by the
// first file of its race, with the flags of the files the race has, numbered
// 0, 1, 2 and so on.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/odds_file_entry.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::size_t kLongestListedName = 31;

char FoldAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// "?O*.QXT" as the search takes it: the extension after the last dot is QXT
// and the name before it has an O as its second byte, letters in any case.
bool MatchesOddsPattern(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view stem = name.substr(0, dot);
  const std::string_view extension = name.substr(dot + 1);
  if (extension.size() != 3 || FoldAscii(extension[0]) != 'Q' || FoldAscii(extension[1]) != 'X' ||
      FoldAscii(extension[2]) != 'T') {
    return false;
  }
  return stem.size() >= 2 && FoldAscii(stem[1]) == 'O';
}

// What the search lists: ordinary files (or links to them) whose names match,
// are not hidden, hold no backslash and fit the catalogue's name buffer.
bool Listed(std::string_view name) {
  return MatchesOddsPattern(name) && name.front() != '.' &&
         name.find('\\') == std::string_view::npos && name.size() <= kLongestListedName;
}

enum class Kind { kFile, kDirectory, kLinkToFile, kDanglingLink };

struct Made {
  std::string name;
  Kind kind;
};

std::string MakeName(FuzzedDataProvider& provider, const std::vector<Made>& made) {
  const auto shape = provider.ConsumeIntegral<std::uint8_t>();
  static constexpr char kTypeLetters[] = {'Z', 'z', 'U', 'u', 'X', 'O', '.', '\\'};
  const char type = kTypeLetters[shape & 7];
  // Another file of a race already made: its name with a new type letter,
  // or with the case of its letters turned (another race).
  if ((shape & 0x80) != 0 && !made.empty()) {
    const auto pick = provider.ConsumeIntegralInRange<std::size_t>(0, made.size() - 1);
    std::string name = type + made[pick].name.substr(1);
    if ((shape & 0x08) != 0) {
      for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
          c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
          c = static_cast<char>(c - 'A' + 'a');
        }
      }
    }
    return name;
  }
  std::string name(1, type);
  static constexpr std::string_view kSeconds[] = {"O", "o", "", "Q"};
  name += kSeconds[(shape >> 3) & 3];
  name += provider.ConsumeRandomLengthString(48);
  static constexpr std::string_view kExtensions[] = {".QXT", ".qxt", ".QxT", ""};
  name += kExtensions[(shape >> 5) & 3];
  // A host name can hold any byte but these two.
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  return name;
}

bool Create(const std::string& dir, const Made& item, std::string_view bytes,
            const std::vector<Made>& made) {
  const std::string path = dir + "/" + item.name;
  switch (item.kind) {
    case Kind::kDirectory:
      return mkdir(path.c_str(), 0700) == 0;
    case Kind::kDanglingLink:
      return symlink("no such file", path.c_str()) == 0;
    case Kind::kLinkToFile:
      for (const Made& other : made) {
        if (other.kind == Kind::kFile) return symlink(other.name.c_str(), path.c_str()) == 0;
      }
      return false;
    case Kind::kFile:
      break;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (!written) fuzz::Fail("cannot write a file of the scanned directory");
  return true;
}

void Remove(const std::string& dir, const std::vector<Made>& made) {
  for (const Made& item : made) {
    const std::string path = dir + "/" + item.name;
    if (item.kind == Kind::kDirectory ? rmdir(path.c_str()) : unlink(path.c_str())) {
      fuzz::Fail("cannot clean the scanned directory");
    }
  }
  if (rmdir(dir.c_str()) != 0) fuzz::Fail("cannot remove the scanned directory");
}

struct Race {
  std::string firstName;
  bool hasZ = false;
  bool hasU = false;
};

void CheckList(const OddsFileEntry* list, const std::vector<Made>& made) {
  // Races by base name; a std::map walks names in ascending byte order, the
  // order of the search, and each race's first file is its smallest name.
  std::map<std::string, std::string> byName;  // listed name -> base name
  for (const Made& item : made) {
    if ((item.kind == Kind::kFile || item.kind == Kind::kLinkToFile) && Listed(item.name)) {
      byName.emplace(item.name, item.name.substr(1));
    }
  }
  std::vector<Race> races;
  std::map<std::string, std::size_t> raceOf;
  for (const auto& [name, base] : byName) {
    const auto [it, isNew] = raceOf.emplace(base, races.size());
    if (isNew) races.push_back({name});
    Race& race = races[it->second];
    race.hasZ = race.hasZ || name[0] == 'Z' || name[0] == 'z';
    race.hasU = race.hasU || name[0] == 'U' || name[0] == 'u';
  }

  std::size_t count = 0;
  const OddsFileEntry* previous = nullptr;
  for (const OddsFileEntry* entry = list; entry != nullptr; entry = entry->next.get()) {
    FUZZ_CHECK(count < races.size());
    const Race& race = races[count];
    FUZZ_CHECK(entry->index == static_cast<std::int16_t>(count));
    FUZZ_CHECK(entry->prev == previous);
    FUZZ_CHECK(entry->name.size() <= kLongestListedName);
    FUZZ_CHECK(entry->name.view() == race.firstName);
    FUZZ_CHECK(entry->hasZ == (race.hasZ ? 1 : 0));
    FUZZ_CHECK(entry->hasU == (race.hasU ? 1 : 0));
    FUZZ_CHECK(entry->title.size() < 128);
    previous = entry;
    ++count;
  }
  FUZZ_CHECK(count == races.size());
}

}  // namespace

// Input: for each entry of the directory a shape byte, the bytes of its name
// and, for a file, its contents; the kind of each entry comes from the end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::InWorkDir inWorkDir;
  FuzzedDataProvider provider(data, size);
  const std::string dir = fuzz::WorkDir() + "/scanned";
  if (mkdir(dir.c_str(), 0700) != 0) fuzz::Fail("cannot make the scanned directory");

  std::vector<Made> made;
  const int entries = provider.ConsumeIntegralInRange(0, 40);
  for (int i = 0; i < entries && provider.remaining_bytes() > 0; ++i) {
    Made item{MakeName(provider, made), Kind::kFile};
    const auto kind = provider.ConsumeIntegralInRange(0, 15);
    if (kind == 13) item.kind = Kind::kDirectory;
    if (kind == 14) item.kind = Kind::kLinkToFile;
    if (kind == 15) item.kind = Kind::kDanglingLink;
    const std::string bytes = provider.ConsumeRandomLengthString(200);
    // A name the host refuses (too long), or one made already, is left out.
    if (Create(dir, item, bytes, made)) made.push_back(std::move(item));
  }

  std::unique_ptr<OddsFileEntry> list = ScanOddsFiles(dir.c_str(), "?O*.QXT");
  CheckList(list.get(), made);
  WriteDebugList(list.get());
  FreeOddsFileEntries(std::move(list));
  Remove(dir, made);
  return 0;
}
