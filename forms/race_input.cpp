#include "forms/race_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <streambuf>
#include <unordered_set>
#include <utility>
#include <vector>

#include "forms/race_json.h"
#include "forms/race_json_events.h"

namespace odds_io {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kChunkBytes = 64 * 1024;
// Bytes kept behind the read position when the buffer moves on: the parser
// names a fault at most a byte or two behind what it has read.
constexpr std::size_t kKeptBytes = 16;
constexpr int kNumberOverflow = 406;  // nlohmann's out_of_range id
// A JSON line up to this long is held whole and read the quick way
// (race_json_events.h); a longer one is read as it streams, so that a line
// without end cannot take all memory. A race of the demo's shape is about
// 9 kB, one of every pool of 18 horses about 340 kB.
constexpr std::size_t kMostHeldLineBytes = 1024 * 1024;

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The input, a chunk at a time, as the JSON parser reads it (a stream
// buffer), knowing the line and column of the bytes it still holds. In line
// mode it ends at each line end, so that a JSON line is a text of its own.
class InputText : public std::streambuf {
 public:
  explicit InputText(std::streambuf& source) : source_(source), buffer_(kChunkBytes) {
    setg(buffer_.data(), buffer_.data(), buffer_.data());
  }

  // Of the next byte to read, from 0 after a byte order mark.
  std::int64_t Offset() const { return base_ + (gptr() - eback()); }

  // The line (from 1) of an offset still held.
  std::int64_t LineOf(std::int64_t offset) const {
    const std::size_t upTo = Held(offset);
    return linesBefore_ + 1 + std::count(buffer_.data(), buffer_.data() + upTo, '\n');
  }

  // "line 3, column 7" (the column in bytes, from 1) of an offset still held.
  std::string PlaceOf(std::int64_t offset) const {
    const std::size_t upTo = Held(offset);
    std::int64_t lineStart = lastLineEndBefore_ + 1;
    for (std::size_t i = upTo; i > 0; --i) {
      if (buffer_[i - 1] == '\n') {
        lineStart = base_ + static_cast<std::int64_t>(i);
        break;
      }
    }
    const std::int64_t at = base_ + static_cast<std::int64_t>(upTo);
    return "line " + std::to_string(LineOf(offset)) + ", column " +
           std::to_string(at - lineStart + 1);
  }

  void SkipByteOrderMark() {
    if (!StartsWith(kByteOrderMark)) return;
    Consume(kByteOrderMark.size());
    base_ -= static_cast<std::int64_t>(kByteOrderMark.size());
  }

  // True when the unread text begins with `prefix` (or with all of the
  // text, when it is shorter); nothing is read.
  bool StartsWith(std::string_view prefix) {
    Fill(prefix.size());
    return Unread().substr(0, prefix.size()) == prefix;
  }
  // Up to `size` unread bytes, unread.
  std::string_view Ahead(std::size_t size) {
    Fill(size);
    return Unread().substr(0, size);
  }

  void SetLineMode(bool on) {
    lineMode_ = on;
    setg(eback(), gptr(), gptr());
  }
  // The next byte, unread; EOF at the end (in line mode also at a line end).
  int Peek() { return sgetc(); }
  void SkipBlanks() {
    while (IsBlank(Peek())) sbumpc();
  }
  // Past the line end at the read position; false at the end of the text.
  bool NextLine() {
    if (!Fill(1) || *gptr() != '\n') return false;
    Consume(1);
    return true;
  }

  // The unread text up to its next line end (or the end of the text), held
  // whole, unread; nothing when it is longer than `most`. Good until the
  // next read.
  std::optional<std::string_view> HeldLine(std::size_t most) {
    std::size_t searched = 0;
    while (true) {
      const std::string_view unread = Unread();
      const std::size_t end = unread.find('\n', searched);
      if (end != std::string_view::npos) return unread.substr(0, end);
      if (ended_) return unread;
      if (unread.size() > most) return std::nullopt;
      searched = unread.size();
      Fill(unread.size() + 1);
    }
  }
  // Past `count` bytes held, as read.
  void Skip(std::size_t count) { Consume(count); }

  // The text on up to and including its next line end, or as much as is
  // held; empty at the end. Good until the next read.
  std::string_view NextPiece() {
    if (!Fill(1)) return {};
    const std::string_view unread = Unread();
    const std::size_t end = unread.find('\n');
    const std::string_view piece =
        unread.substr(0, end == std::string_view::npos ? unread.size() : end + 1);
    Consume(piece.size());
    return piece;
  }

 protected:
  int_type underflow() override {
    if (!Fill(1)) return traits_type::eof();
    char* at = gptr();
    char* end = buffer_.data() + filled_;
    if (lineMode_) {
      if (*at == '\n') return traits_type::eof();
      if (void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        end = static_cast<char*>(lineEnd);
      }
    }
    setg(eback(), at, end);
    return traits_type::to_int_type(*at);
  }

 private:
  std::size_t Position() const { return static_cast<std::size_t>(gptr() - eback()); }
  std::string_view Unread() const { return {buffer_.data() + Position(), filled_ - Position()}; }
  std::size_t Held(std::int64_t offset) const {
    const std::int64_t held =
        std::clamp<std::int64_t>(offset - base_, 0, static_cast<std::int64_t>(filled_));
    return static_cast<std::size_t>(held);
  }
  void Consume(std::size_t count) {
    char* to = gptr() + count;
    setg(eback(), to, to);
  }

  // At least `want` unread bytes held, where the text has them; false when
  // none is left.
  bool Fill(std::size_t want) {
    std::size_t position = Position();
    if (filled_ - position >= want || ended_) return filled_ > position;
    const std::size_t drop = position > kKeptBytes ? position - kKeptBytes : 0;
    // memchr: the lines are long, their ends few.
    const char* end = buffer_.data() + drop;
    for (const char* at = buffer_.data();
         const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));) {
      at = static_cast<const char*>(found);
      ++linesBefore_;
      lastLineEndBefore_ = base_ + (at - buffer_.data());
      ++at;
    }
    std::memmove(buffer_.data(), buffer_.data() + drop, filled_ - drop);
    filled_ -= drop;
    position -= drop;
    base_ += static_cast<std::int64_t>(drop);
    if (buffer_.size() < position + want) buffer_.resize(position + want);
    while (filled_ - position < want && !ended_) {
      const std::streamsize read = source_.sgetn(
          buffer_.data() + filled_, static_cast<std::streamsize>(buffer_.size() - filled_));
      if (read <= 0) {
        ended_ = true;
      } else {
        filled_ += static_cast<std::size_t>(read);
      }
    }
    setg(buffer_.data(), buffer_.data() + position, buffer_.data() + position);
    return filled_ > position;
  }

  std::streambuf& source_;
  std::vector<char> buffer_;
  std::size_t filled_ = 0;
  std::int64_t base_ = 0;                // the offset of buffer_[0]
  std::int64_t linesBefore_ = 0;         // line ends before it
  std::int64_t lastLineEndBefore_ = -1;  // the offset of the last of them
  bool lineMode_ = false;
  bool ended_ = false;
};

// nlohmann's message without its "[json.exception...] " tag and the place
// it gives in its own terms.
std::string Reason(const nlohmann::detail::exception& error) {
  std::string what = error.what();
  if (const std::size_t tag = what.find("] "); what.starts_with("[") && tag != std::string::npos) {
    what = what.substr(tag + 2);
  }
  if (what.starts_with("parse error")) {
    if (const std::size_t colon = what.find(": "); colon != std::string::npos) {
      what = what.substr(colon + 2);
    }
  }
  return what;
}

// What makes a JSON race no race of the schema before its members are
// looked at: the path ("z.header.race_number") and why; empty when nothing.
struct Flaw {
  std::string path;
  std::string what;
};

// A JSON race complete, with its flaw; false: read no more.
using RaceDone = std::function<bool(Json&&, Flaw&&)>;

// Builds one race at a time from the parser's events (nlohmann's SAX
// interface), so that neither the input nor its races are ever held whole.
// It refuses nesting deeper than kDeepestJson, notes a member given twice in
// any object, and stops building a race of more values than kMostJsonValues
// (reading on to its end), so that one race cannot take all memory either.
class RaceBuilder {
 public:
  // `inList`: the races are the elements of one array.
  RaceBuilder(const InputText& text, bool inList, RaceDone done)
      : text_(text), raceDepth_(inList ? 1 : 0), done_(std::move(done)) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(std::int64_t value) { return Value(value); }
  bool number_unsigned(std::uint64_t value) { return Value(value); }
  bool number_float(double value, const std::string&) { return Value(value); }
  bool string(std::string& value) { return Value(std::move(value)); }
  bool binary(Json::binary_t& value) { return Value(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    if (skipping_) return true;
    Frame& frame = frames_.back();
    if (!frame.keys.insert(name).second && flaw_.what.empty()) {
      flaw_ = {PathThrough(frames_.size() - 1, name), "is given twice"};
    }
    frame.key = name;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) {
    // A number out of range is named where it begins, a syntax error at the
    // byte the parser stopped at.
    const bool overflow = error.id == kNumberOverflow;
    const std::size_t back = overflow ? token.size() : 1;
    faultAt_ = start_ + static_cast<std::int64_t>(position >= back ? position - back : 0);
    fault_ = (overflow ? "JSON that cannot be read: " : "malformed JSON: ") + Reason(error);
    return false;
  }

  // Before each parse: where it begins.
  void Start() { start_ = text_.Offset(); }
  // After a parse that stopped early: LocatedError for a fault, nothing when
  // the taker wanted no more.
  void ThrowFault() const {
    if (!fault_.empty()) throw LocatedError(text_.PlaceOf(faultAt_), fault_);
  }
  bool Stopped() const { return stopped_; }

 private:
  struct Frame {
    Json* value;
    std::unordered_set<std::string> keys;  // of an object, so far
    std::string key;                       // the member being read
  };

  // Null once the race has too many values: the rest is read, not kept.
  Json* Place(Json&& value) {
    if (++values_ > kMostJsonValues) {
      flaw_ = {PathThrough(frames_.size(), ""),
               "holds more than " + std::to_string(kMostJsonValues) +
                   " values in its race, far more than the schema has"};
      skipping_ = true;
      frames_.clear();
      return nullptr;
    }
    Json& parent = *frames_.back().value;
    if (parent.is_object()) return &(parent[frames_.back().key] = std::move(value));
    parent.push_back(std::move(value));
    return &parent.back();
  }
  bool Value(Json&& value) {
    if (skipping_) return true;
    if (depth_ == raceDepth_) {
      race_ = std::move(value);
      return Complete();
    }
    Place(std::move(value));
    return true;
  }
  bool Open(Json&& container) {
    if (++depth_ > kDeepestJson) {
      faultAt_ = text_.Offset() - 1;
      fault_ = "JSON nested more than " + std::to_string(kDeepestJson) + " deep";
      return false;
    }
    if (depth_ <= raceDepth_ || skipping_) return true;  // the list of races itself
    Json* at = nullptr;
    if (depth_ == raceDepth_ + 1) {
      race_ = std::move(container);
      at = &race_;
    } else {
      at = Place(std::move(container));
      if (at == nullptr) return true;
    }
    frames_.push_back({at, {}, {}});
    return true;
  }
  bool Close() {
    --depth_;
    if (depth_ < raceDepth_) return true;  // the list's end
    if (!skipping_) frames_.pop_back();
    return depth_ == raceDepth_ ? Complete() : true;
  }
  bool Complete() {
    const bool more = done_(std::move(race_), std::move(flaw_));
    race_ = Json();
    flaw_ = {};
    frames_.clear();
    values_ = 0;
    skipping_ = false;
    stopped_ = !more;
    return more;
  }
  // "z.header.race_number": through the members being read of the first
  // `frames` open objects and arrays, then `name`.
  std::string PathThrough(std::size_t frames, const std::string& name) const {
    std::string path;
    for (std::size_t i = 0; i < frames && i < frames_.size(); ++i) {
      const Json& value = *frames_[i].value;
      if (value.is_object()) {
        if (!path.empty()) path += '.';
        path += frames_[i].key;
      } else {
        path += "[" + std::to_string(value.size() - (i + 1 < frames_.size() ? 1 : 0)) + "]";
      }
    }
    if (!path.empty() && !name.empty()) path += '.';
    return path + name;
  }

  const InputText& text_;
  const int raceDepth_;  // the nesting a race begins at: 1 in a list
  RaceDone done_;
  std::vector<Frame> frames_;  // the open objects and arrays of the race
  Json race_;
  Flaw flaw_;
  std::size_t values_ = 0;  // in the race so far
  bool skipping_ = false;
  int depth_ = 0;
  bool stopped_ = false;
  std::int64_t start_ = 0;
  std::int64_t faultAt_ = 0;
  std::string fault_;
};

// Hands the races of the input on, and reports those it refuses.
class Reader {
 public:
  Reader(InputText& text, std::string_view source, Diagnostics& diagnostics, const RaceTaker& take)
      : text_(text), source_(source), diagnostics_(diagnostics), take_(take) {}

  void Read() {
    text_.SkipByteOrderMark();
    const std::string header = CsvHeaderRow(kNewestSchema);
    // The longest header row and a line end: enough to tell CSV of either schema.
    if (LooksLikeCsv(text_.Ahead(header.size() + 1))) return Csv();
    text_.SkipBlanks();
    const int first = text_.Peek();
    if (first == std::char_traits<char>::eof()) throw LocatedError("line 1", "holds no races");
    if (first == '[') return List();
    if (first == '{') return ObjectOrLines();
    throw LocatedError(text_.PlaceOf(text_.Offset()),
                       "neither JSON (an object, an array of them or one per line) nor CSV with "
                       "the header row");
  }

 private:
  void Csv() {
    ReadCsvRaces([this] { return text_.NextPiece(); },
                 [this](CsvRace&& race) {
                   InputRace input{"line " + std::to_string(race.lines.first), std::move(race.race),
                                   std::move(race.lines)};
                   return take_(input);
                 },
                 [this](const std::string& race, const LocatedError& error) {
                   Refuse(error.where(), race, error.what());
                 });
  }

  void List() {
    std::size_t index = 0;
    RaceBuilder builder(text_, true, [this, &index](Json&& race, Flaw&& flaw) {
      return Take("[" + std::to_string(index++) + "]", race, flaw);
    });
    Parse(builder, true);
  }

  // One object, on any number of lines, or JSON lines: one object a line,
  // the first telling which.
  void ObjectOrLines() {
    const std::int64_t firstLine = text_.LineOf(text_.Offset());
    std::optional<std::pair<Json, Flaw>> pending;
    RaceBuilder first(text_, false, [&pending](Json&& race, Flaw&& flaw) {
      pending.emplace(std::move(race), std::move(flaw));
      return true;
    });
    if (!Parse(first, false)) return;
    const bool oneLine = text_.LineOf(text_.Offset()) == firstLine;
    text_.SetLineMode(true);
    text_.SkipBlanks();
    if (text_.Peek() != std::char_traits<char>::eof()) {
      throw LocatedError(text_.PlaceOf(text_.Offset()),
                         "malformed JSON: more after the race on its line");
    }
    if (!oneLine) {
      // An object of more than one line is the input's only race.
      text_.SetLineMode(false);
      text_.SkipBlanks();
      if (text_.Peek() != std::char_traits<char>::eof()) {
        throw LocatedError(text_.PlaceOf(text_.Offset()),
                           "malformed JSON: more after the race, which is on more than one line "
                           "(JSON lines are one race a line)");
      }
      Take("", pending->first, pending->second);
      return;
    }
    std::int64_t line = firstLine;
    std::string where;
    RaceBuilder lines(text_, false,
                      [this, &where](Json&& race, Flaw&& flaw) { return Take(where, race, flaw); });
    while (text_.NextLine()) {
      ++line;
      text_.SkipBlanks();
      if (text_.Peek() == std::char_traits<char>::eof()) continue;  // a blank line
      if (pending) {
        const bool more =
            Take("line " + std::to_string(firstLine), pending->first, pending->second);
        pending.reset();
        if (!more) return;
      }
      where = "line " + std::to_string(line);
      if (const std::optional<std::string_view> held = text_.HeldLine(kMostHeldLineBytes)) {
        if (std::optional<RaceRecord> race = PlainRaceFromJson(*held)) {
          text_.Skip(held->size());
          InputRace input{where, std::move(*race), std::nullopt};
          if (!take_(input)) return;
          continue;
        }
      }
      // Anything but a plain race is read the full way, which names the
      // fault where there is one.
      if (!Parse(lines, true)) return;
    }
    if (pending) Take("", pending->first, pending->second);
  }

  // False when the taker wants no more.
  bool Parse(RaceBuilder& builder, bool strict) {
    builder.Start();
    std::istream in(&text_);
    if (Json::sax_parse(in, &builder, nlohmann::json::input_format_t::json, strict)) return true;
    builder.ThrowFault();
    return !builder.Stopped();
  }

  bool Take(const std::string& where, const Json& value, const Flaw& flaw) {
    std::string race = where;
    if (value.is_object()) {
      const auto name = value.find("race");
      if (name != value.end() && name->is_string()) race = name->get<std::string>();
    }
    InputRace input{where, {}, std::nullopt};
    try {
      if (!flaw.what.empty()) throw Refusal({"", "", -1, flaw.path}, flaw.what);
      input.race = RaceFromJson(value);
    } catch (const Refusal& refusal) {
      Refuse(PlaceOf(input, refusal.ref()), race == where ? std::string() : race, refusal.what());
      return true;
    }
    return take_(input);
  }

  void Refuse(const std::string& place, const std::string& race, std::string_view what) {
    const std::string where = race.empty() ? place : place + " (race " + race + ")";
    diagnostics_.Report(Problem::kBadInput, source_, where,
                        std::string(what) + "; nothing written for this race");
  }

  InputText& text_;
  std::string_view source_;
  Diagnostics& diagnostics_;
  const RaceTaker& take_;
};

}  // namespace

void ReadInputRaces(std::istream& in, std::string_view source, Diagnostics& diagnostics,
                    const RaceTaker& take) {
  InputText text(*in.rdbuf());
  Reader(text, source, diagnostics, take).Read();
}

std::string PlaceOf(const InputRace& input, const FieldRef& ref) {
  if (input.csv) return CsvPlaceOf(*input.csv, ref);
  const std::string path = FieldPath(JsonRefOf(input.race, ref));
  if (input.where.empty()) return path;
  if (path.empty()) return input.where;
  return input.where + ": " + path;
}

}  // namespace odds_io
