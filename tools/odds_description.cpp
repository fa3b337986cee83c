// The readable description of odds files (format: tools/odds_maker.h).

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "oddsfile/file_kind.h"
#include "oddsfile/file_kind_set.h"
#include "oddsfile/pool_table.h"
#include "tools/odds_maker.h"

namespace odds_maker {

namespace {

// W, E, T, S and B files share the one kind Combinations, since they differ just in their record
// layout; the pool in Draft::combinations tells them apart.
enum class Kind { Z, U, Combinations, Totals };

// One file as the description builds it up.
struct Draft {
  std::string name;
  Kind kind = Kind::Z;
  ZFile z;
  UFile u;
  CombinationFile combinations;
  TotalsFile totals;
  // Run by Make over the laid-out bytes, one after another, so an offset counts in what the edits
  // before it left: after "insert 10 0d" the byte that stood at 10 is at 11. Each function holds
  // its own copies of offset and bytes, as the statement's words are gone by then.
  std::vector<std::function<std::string(const std::string&)>> edits;

  // The header lives inside the file struct that kind selects, so kind must be settled before a
  // header statement is applied; StartDraft does that before Apply sees the draft.
  Header& header() {
    switch (kind) {
      case Kind::Z:
        return z.header;
      case Kind::U:
        return u.header;
      case Kind::Combinations:
        return combinations.header;
      case Kind::Totals:
        break;
    }
    return totals.header;
  }

  // Lays out the struct that kind selects and leaves the others at their defaults. A MakerError
  // from the layout or from an edit passes through to the caller, which adds the file's name.
  MadeFile Make() const {
    std::string bytes;
    switch (kind) {
      case Kind::Z:
        bytes = ZFileBytes(z);
        break;
      case Kind::U:
        bytes = UFileBytes(u);
        break;
      case Kind::Combinations:
        bytes = CombinationFileBytes(combinations);
        break;
      case Kind::Totals:
        bytes = TotalsFileBytes(totals);
        break;
    }
    for (const auto& edit : edits) bytes = edit(bytes);
    return {name, bytes};
  }
};

// "Z, U, W, E, T, S, B or M".
std::string EveryTypeLetter() {
  oddsfile::FileKindSet every;
  for (const oddsfile::FileKind kind : oddsfile::kEveryFileKind) every.Add(kind);
  return oddsfile::TypeLettersInWords(every);
}

// The kind of file a name's first letter, in either case, says; false for
// another letter.
bool StartDraft(Draft& draft, char letter) {
  const std::optional<oddsfile::FileKind> kind = oddsfile::FileKindOfLetter(letter);
  if (!kind) return false;
  switch (*kind) {
    case oddsfile::FileKind::Z:
      draft.kind = Kind::Z;
      return true;
    case oddsfile::FileKind::U:
      draft.kind = Kind::U;
      return true;
    case oddsfile::FileKind::M:
      draft.kind = Kind::Totals;
      return true;
    default:
      break;
  }
  // The other kinds are found by letter in the layout table, so a kind without a row there is
  // refused like an unknown letter. The pool is stored now because Apply checks each record
  // statement against it.
  for (const CombinationLayout& layout : CombinationLayouts()) {
    if (layout.letter == oddsfile::TypeLetter(*kind)) {
      draft.kind = Kind::Combinations;
      draft.combinations.pool = layout.pool;
      return true;
    }
  }
  return false;
}

// The statement words of the record statuses.
struct StatusWord {
  const char* word;
  Status status;
};
// Status::Given has no word: a record that ends after its odds keeps it as Combination's default.
constexpr StatusWord kStatusWords[] = {
    {"no_votes", Status::NoVotes},
    {"scratched", Status::ScratchedBefore},
    {"scratched_late", Status::ScratchedAfter},
    {"at_least", Status::AtLeast},
};

// Splits at white space, so runs of blanks and tabs are lost. Statements that take a text
// therefore read it from the line and not from these words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

int Integer(const std::string& word) {
  int value = 0;
  // from_chars skips no blanks and takes no "+", and it stops at the first character that does not
  // belong, so the check of end is what refuses "12x". A number too large for int is refused with
  // the same message; "-5" is accepted.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) {
    throw MakerError("\"" + word + "\" is not a whole number");
  }
  return value;
}

std::size_t Offset(const std::string& word) {
  const int value = Integer(word);
  if (value < 0) throw MakerError("an offset cannot be negative");
  return static_cast<std::size_t>(value);
}

double Real(const std::string& word) {
  double value = 0.0;
  // Besides "3.4" this takes "1e3", "inf" and "nan"; for combination records OddsField refuses the
  // last two when the file is laid out.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) {
    throw MakerError("\"" + word + "\" is not a number");
  }
  return value;
}

std::string Hex(const std::string& word) {
  // Two digits make a byte, with no prefix or blanks between: "0d0a" gives two bytes.
  if (word.empty() || word.size() % 2 != 0) throw MakerError("\"" + word + "\" is not hex bytes");
  std::string bytes;
  for (std::size_t i = 0; i < word.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(word.data() + i, word.data() + i + 2, value, 16);
    // Of "1g" from_chars would read just the 1 and report no error; comparing end with both digits
    // refuses it.
    if (error != std::errc() || end != word.data() + i + 2) {
      throw MakerError("\"" + word + "\" is not hex bytes");
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

void Expect(const std::vector<std::string>& words, std::size_t count) {
  // The statement's own word is in words too, hence the one more. Callers index w[1] to w[count]
  // after this without another check.
  if (words.size() != count + 1) {
    throw MakerError("\"" + words[0] + "\" takes " + std::to_string(count) + " values");
  }
}

// The rule of Integer in a wider type: sales of 3000000000 yen are past the 2147483647 a 32-bit
// int holds.
long long Yen(const std::string& word) {
  long long value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) {
    throw MakerError("\"" + word + "\" is not a whole number");
  }
  return value;
}

// A pool of the totals file by its name, or its code as a number.
int PoolCode(const std::string& word) {
  if (const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromName(word)) {
    return oddsfile::TotalsCodeOf(*pool);
  }
  // The digit test sends "-1" to the message below instead of through Integer. The code is not
  // held to those of known pools: "57" is passed on, and just the field's width limits it later.
  if (!word.empty() && word[0] >= '0' && word[0] <= '9') return Integer(word);
  throw MakerError("\"" + word + "\" is not a pool");
}

// A combination statement: its numbers, its odds (two for a range) and an
// optional status word.
Combination CombinationOf(const CombinationLayout& layout, const std::vector<std::string>& w) {
  // Wide has 2 numbers and 2 odds, so 4 values and 5 words with the statement, or 6 with a status;
  // exacta has 2 and 1, so 4 words or 5.
  const std::size_t values = static_cast<std::size_t>(layout.numbers) + (layout.range ? 2 : 1);
  if (w.size() != values + 1 && w.size() != values + 2) {
    throw MakerError("\"" + w[0] + "\" takes " + std::to_string(values) + " values and a status");
  }
  Combination c;
  // Steps through the words in order. After the odds it stands at values + 1, so it is below
  // w.size() just when a status word was given.
  std::size_t at = 1;
  c.first = Integer(w[at++]);
  c.second = Integer(w[at++]);
  if (layout.numbers == 3) c.third = Integer(w[at++]);
  c.odds = Real(w[at++]);
  if (layout.range) c.high = Real(w[at++]);
  if (at < w.size()) {
    const StatusWord* found = nullptr;
    for (const StatusWord& s : kStatusWords) {
      if (w[at] == s.word) found = &s;
    }
    if (found == nullptr) {
      throw MakerError("\"" + w[at] +
                       "\" is not a status (no_votes, scratched, scratched_late or at_least)");
    }
    c.status = found->status;
  }
  return c;
}

// Null tells Apply that the word is no combination statement and that it should go on to the
// others. The pointer leads into the static layout table, so it stays valid after the call.
const CombinationLayout* LayoutNamed(const std::string& name) {
  for (const CombinationLayout& layout : CombinationLayouts()) {
    if (name == layout.name) return &layout;
  }
  return nullptr;
}

// Applies one statement to the current file.
void Apply(Draft& draft, const std::vector<std::string>& w, std::string_view line) {
  // The line begins with this word, as the caller has cut any blanks before it. The length test
  // below matters for a bare "name2": its 5 characters have no position 6, and substr would throw
  // std::out_of_range, which is no MakerError.
  const std::string& key = w[0];
  // Texts take the rest of the line after the key and one blank, as it is.
  const std::string_view text = line.size() > key.size() ? line.substr(key.size() + 1) : "";
  Header& h = draft.header();
  if (const CombinationLayout* layout = LayoutNamed(key)) {
    const Combination c = CombinationOf(*layout, w);
    // The pool alone would not do: a Z draft also has a combinations member, whose pool is Wide by
    // default, and would take a "wide" record.
    if (draft.kind != Kind::Combinations || draft.combinations.pool != layout->pool) {
      // "an E file", "a W file": as the letter is said.
      const bool an =
          std::string_view("AEFHILMNORSX").find(layout->letter) != std::string_view::npos;
      throw MakerError(std::string(layout->name) + " records belong in " + (an ? "an " : "a ") +
                       layout->letter + " file");
    }
    draft.combinations.records.push_back(c);
    return;
  }
  // Header statements overwrite, so the last of two counts, while record statements append. Values
  // are not checked for sense here: month 99 is written, and 100 fails in HeaderBytes because it
  // needs three columns.
  if (key == "date") {
    Expect(w, 3);
    h.year = Integer(w[1]);
    h.month = Integer(w[2]);
    h.day = Integer(w[3]);
  } else if (key == "place") {
    h.place = std::string(text);
  } else if (key == "meeting") {
    Expect(w, 2);
    h.meeting = Integer(w[1]);
    h.meetingDay = Integer(w[2]);
  } else if (key == "race") {
    Expect(w, 1);
    h.race = Integer(w[1]);
  } else if (key == "time") {
    Expect(w, 2);
    h.hour = Integer(w[1]);
    h.minute = Integer(w[2]);
  } else if (key == "name") {
    h.name1 = std::string(text);
  } else if (key == "name2") {
    h.name2 = std::string(text);
  } else if (key == "rest") {
    h.rest = std::string(text);
  } else if (key == "count") {
    Expect(w, 1);
    h.horseCount = Integer(w[1]);
  } else if (key == "total") {
    Expect(w, 2);
    if (draft.kind != Kind::Totals) throw MakerError("totals belong in an M file");
    draft.totals.totals.push_back({PoolCode(w[1]), Yen(w[2])});
  } else if (key == "horse") {
    Expect(w, 4);
    if (draft.kind != Kind::Z) throw MakerError("horses belong in a Z file");
    draft.z.horses.push_back({Integer(w[1]), Real(w[2]), Real(w[3]), Real(w[4])});
  } else if (key == "bracket") {
    Expect(w, 3);
    if (draft.kind != Kind::Z) throw MakerError("brackets belong in a Z file");
    draft.z.brackets.push_back({Integer(w[1]), Integer(w[2]), Real(w[3])});
  } else if (key == "quinella") {
    Expect(w, 3);
    if (draft.kind != Kind::U) throw MakerError("quinellas belong in a U file");
    draft.u.quinellas.push_back({Integer(w[1]), Integer(w[2]), Real(w[3])});
  } else if (key == "crlf") {
    Expect(w, 0);
    draft.edits.emplace_back([](const std::string& b) { return WithCrLfLineEnds(b); });
  } else if (key == "insert" || key == "put") {
    Expect(w, 2);
    // The words are read now, so that a bad one is reported with its line. Whether the offset lies
    // inside the file is known only when the edit runs on the finished bytes.
    const std::size_t offset = Offset(w[1]);
    const std::string bytes = Hex(w[2]);
    if (key == "insert") {
      draft.edits.emplace_back([=](const std::string& b) { return InsertBytes(b, offset, bytes); });
    } else {
      draft.edits.emplace_back([=](const std::string& b) { return PutBytes(b, offset, bytes); });
    }
  } else if (key == "ctrl-z") {
    Expect(w, 1);
    const std::size_t offset = Offset(w[1]);
    draft.edits.emplace_back([=](const std::string& b) { return WithCtrlZAt(b, offset); });
  } else if (key == "cut") {
    Expect(w, 1);
    const std::size_t length = Offset(w[1]);
    draft.edits.emplace_back([=](const std::string& b) { return CutAt(b, length); });
  } else {
    throw MakerError("unknown statement \"" + key + "\"");
  }
}

}  // namespace

// Walks the text line by line with one draft open at a time: a "file" line closes the draft before
// it and opens the next, and other statements go to the open one.
std::vector<MadeFile> MakeFromDescription(std::string_view description) {
  std::vector<MadeFile> files;
  std::optional<Draft> draft;
  // A file is laid out when the next one starts or the description ends, so
  // a value that does not fit is reported by the file's name.
  auto finish = [&] {
    // There is no draft yet at the first "file" line, nor at the end of a description without
    // files, which gives an empty list.
    if (!draft) return;
    try {
      files.push_back(draft->Make());
    } catch (const MakerError& error) {
      // The name is needed because the line number added further out is that of the next "file"
      // line, and the last file gets none.
      throw MakerError(draft->name + ": " + error.what());
    }
    draft.reset();
  };
  for (int lineNumber = 1; !description.empty(); ++lineNumber) {
    const std::size_t end = description.find('\n');
    std::string_view line = description.substr(0, end);
    // A last line without LF takes all that is left, which ends the loop.
    description.remove_prefix(end == std::string_view::npos ? description.size() : end + 1);
    // Without this, texts in a description with CR LF line ends would carry the CR into the
    // header.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string> words = Words(line);
    // The test for no words must come first, as words[0] does not exist on a blank line. Leading
    // blanks do not hide a "#".
    if (words.empty() || words[0][0] == '#') continue;
    try {
      if (words[0] == "file") {
        Expect(words, 1);
        // A new draft starts from Header's defaults, so no date, place or count carries over from
        // the file before.
        Draft next;
        if (!StartDraft(next, words[1][0])) {
          throw MakerError("a file name begins with " + EveryTypeLetter());
        }
        finish();
        draft = std::move(next);
        draft->name = words[1];
        continue;
      }
      if (!draft) throw MakerError("a \"file\" line comes first");
      // Cuts the blanks before the statement, because Apply counts the start of a text from the
      // length of its first word.
      Apply(*draft, words, line.substr(line.find(words[0])));
    } catch (const MakerError& error) {
      throw MakerError("line " + std::to_string(lineNumber) + ": " + error.what());
    }
  }
  // No "file" line follows the last file, so it is laid out here.
  finish();
  return files;
}

void WriteWhole(const std::string& directory, const MadeFile& file) {
  const std::filesystem::path dir(directory);
  // In the same directory, so that the rename stays within one file system.
  const std::filesystem::path temporary = dir / ("." + file.name + ".new");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here; the destructor
    // would swallow that failure. The test below also catches a file that could not be opened.
    out.close();
    if (!out) throw MakerError("cannot write " + temporary.string());
  }
  std::error_code error;
  std::filesystem::rename(temporary, dir / file.name, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw MakerError("cannot write " + (dir / file.name).string() + ": " + error.message());
  }
}

void WriteFiles(const std::string& directory, const std::vector<MadeFile>& files) {
  std::error_code ignored;
  // A failure here is left to the first WriteWhole, which cannot open its file in a missing
  // directory and throws. Files written before a failing one stay in place.
  std::filesystem::create_directories(directory, ignored);
  for (const MadeFile& file : files) WriteWhole(directory, file);
}

}  // namespace odds_maker
