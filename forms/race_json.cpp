/*
 * Turns a race record into JSON and JSON back into a race record. Writing has two routes that must
 * give the same members: RaceToJson builds a document, while AppendRaceJsonLine sends the text
 * through JsonLine without building one. Reading starts at RaceFromJson, which settles the schema
 * first and then goes down part by part, with a Reader at each level that knows its place and
 * throws a Refusal naming it. Sales totals have no header in JSON, so GiveTotalsTheirHeader has to
 * run once the other parts are read. JsonRefOf turns places in the record into the names the JSON
 * uses.
 */
#include "forms/race_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "race/race_writing.h"
#include "text/utf8.h"

namespace odds_io {

namespace {

// Only a first reservation for RaceJsonLine; a longer race still grows the text.
constexpr std::size_t kTypicalRaceBytes = 16384;

// These keys are also spelled out in HeaderFromJson and JsonLine::Header. A member added here
// alone would be refused when the JSON is read back.
Json HeaderToJson(const RaceHeader& h) {
  Json name = Json::array();
  for (const std::string& part : h.name) name.push_back(part);
  // nlohmann makes an object of a brace list only when each element is a pair beginning with a
  // string, so every entry here must keep that shape.
  return Json{{"year", h.year},
              {"month", h.month},
              {"day", h.day},
              {"place", h.place},
              {"meeting", h.meeting},
              {"day_of_meeting", h.dayOfMeeting},
              {"race_number", h.raceNumber},
              {"hour", h.hour},
              {"minute", h.minute},
              {"name", std::move(name)},
              {"horse_count", h.horseCount}};
}

Json PairsToJson(const std::vector<PairOdds>& pairs) {
  // Begun as an array, because a default Json is null and a race without pairs must give [].
  Json list = Json::array();
  for (const PairOdds& p : pairs) {
    list.push_back(Json{{"first", p.first}, {"second", p.second}, {"odds", p.odds}});
  }
  return list;
}

// The status members of a new pool's record, where it has any.
void AddStatus(Json& record, oddsfile::OddsStatus status) {
  const std::string_view name = StatusName(status);
  // Given has an empty name, so ordinary odds get no status member; StatusFromJson reads that
  // absence back as Given.
  if (name.empty()) return;
  record[std::string(kStatusMember)] = name;
  const std::string_view detail = ScratchedDetail(status);
  if (!detail.empty()) record[std::string(kScratchedMember)] = detail;
}

// The list is called "odds" in the JSON although the record calls it wide; WideFromJson and
// JsonRefOf count on that name.
Json WideToJson(const WPart& w) {
  Json list = Json::array();
  for (const WideOdds& p : w.wide) {
    Json record{
        {"first", p.first}, {"second", p.second}, {"odds_min", p.low}, {"odds_max", p.high}};
    AddStatus(record, p.status);
    list.push_back(std::move(record));
  }
  return Json{{"header", HeaderToJson(w.header)}, {"odds", std::move(list)}};
}

Json PoolToJson(oddsfile::FileKind kind, const PoolPart& part) {
  // Only a pool of three numbers gets "third". For the others the record's third number is left
  // out, and PoolFromJson puts 0 there on the way back.
  const bool triple = oddsfile::InfoOf(PoolOfPart(kind)).numbers == 3;
  Json list = Json::array();
  for (const ComboOdds& c : part.odds) {
    Json record{{"first", c.first}, {"second", c.second}};
    if (triple) record["third"] = c.third;
    record["odds"] = c.odds;
    AddStatus(record, c.status);
    list.push_back(std::move(record));
  }
  return Json{{"header", HeaderToJson(part.header)}, {"odds", std::move(list)}};
}

// Keyed by pool name, with no header: the reader takes one from another part of the race.
Json TotalsToJson(const MPart& m) {
  Json totals = Json::object();
  for (const PoolTotal& t : m.totals) totals[std::string(oddsfile::NameOf(t.pool))] = t.yen;
  return totals;
}

// The JSON member of a part of a new pool: the pool's name ("wide").
std::string PoolMember(oddsfile::FileKind kind) {
  // For the kinds whose part holds a single new pool. Z, U and M have member names of their own
  // and the callers keep them away from here.
  return std::string(oddsfile::NameOf(PoolOfPart(kind)));
}

// Reading: each step knows where it is, for the message.
class Reader {
 public:
  // The place is given without a field, as {"z", "horses", 1, ""}. Each level of the JSON makes
  // its own Reader, so the methods need only the member's name.
  explicit Reader(FieldRef at) : at_(std::move(at)) {}

  // Completes a copy of the place with the field and throws it: "win" refused at z.horses[1] is
  // named z.horses[1].win. Since it never returns, the checks below can use the value right after
  // it without an else.
  [[noreturn]] void Refuse(std::string_view field, const std::string& what) const {
    FieldRef ref = at_;
    ref.field = std::string(field);
    throw Refusal(ref, what);
  }

  // Comes before any look at members: nlohmann's find on a value that is no object finds nothing,
  // and the message would wrongly say that a member is missing.
  const Json& Object(const Json& value) const {
    if (!value.is_object()) Refuse("", "must be an object");
    return value;
  }

  // Called before the members are read, so that a misspelled "yaer" is named as unknown instead of
  // "year" being called missing.
  void OnlyMembers(const Json& object, std::initializer_list<std::string_view> names) const {
    for (const auto& [key, member] : object.items()) {
      bool known = false;
      for (const std::string_view name : names) known = known || key == name;
      if (!known) Refuse(key, "is not a member of the schema");
    }
  }

  // The reference points into the caller's document and lives as long as it does. A member that is
  // null counts as present and is left to the type checks.
  const Json& Member(const Json& object, std::string_view name) const {
    const auto found = object.find(name);
    if (found == object.end()) Refuse(name, "is missing");
    return *found;
  }

  int Integer(const Json& object, std::string_view name) const {
    const Json& value = Member(object, name);
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<int>::min();
    // nlohmann's is_number_integer is true for unsigned numbers too, so they must be taken first.
    // Read as signed, 18446744073709551615 would turn into -1 and pass the range check.
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(kMost)) Refuse(name, "is far too large");
      return static_cast<int>(number);
    }
    // A number written with a point or exponent is a float to nlohmann, so 3.0 is refused here as
    // well.
    if (!value.is_number_integer()) Refuse(name, "must be a whole number");
    const auto number = value.get<std::int64_t>();
    // Done in 64 bits before narrowing, so -3000000000 is refused instead of wrapping into some
    // other int.
    if (number < kLeast || number > kMost) Refuse(name, "is far too large");
    return static_cast<int>(number);
  }

  // A whole amount of yen.
  std::int64_t Amount(const Json& value, std::string_view name) const {
    // The same order as in Integer, with the limit of 64 bits: 9223372036854775807 is taken and
    // 9223372036854775808 refused. The value comes in directly because the totals' keys are
    // walked, not looked up.
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        Refuse(name, "is far too large");
      }
      return static_cast<std::int64_t>(number);
    }
    if (!value.is_number_integer()) Refuse(name, "must be a whole number of yen");
    return value.get<std::int64_t>();
  }

  // Whole numbers are taken too, 12 as 12.0. Null is not, so a value that was not finite, which
  // JsonLine writes as null, does not read back as odds.
  double Number(const Json& object, std::string_view name) const {
    const Json& value = Member(object, name);
    if (!value.is_number()) Refuse(name, "must be a number");
    return value.get<double>();
  }

  std::string Text(const Json& value, std::string_view name) const {
    if (!value.is_string()) Refuse(name, "must be a string");
    // Spaces at the end are dropped and those at the front or inside kept; a text of spaces alone
    // becomes empty. Only the ASCII space counts, so a full-width space at the end stays.
    std::string text = value.get<std::string>();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // A name the schema gives, exactly.
  std::string Word(const Json& value, std::string_view name) const {
    // Nothing is trimmed, so "scratched " with a space at its end matches no status name.
    if (!value.is_string()) Refuse(name, "must be a string");
    return value.get<std::string>();
  }

  // Needed before size() is used: nlohmann gives 0 for null, so "odds": null would otherwise pass
  // as an empty list.
  const Json& Array(const Json& object, std::string_view name) const {
    const Json& value = Member(object, name);
    if (!value.is_array()) Refuse(name, "must be an array");
    return value;
  }

 private:
  // Never changed after construction; Refuse fills in a copy.
  FieldRef at_;
};

// `part` is the JSON member the header sits in ("z", "wide") and serves only the messages.
// Presence and type are checked here, not meaning: a month of 13 gets through this step.
RaceHeader HeaderFromJson(const std::string& part, const Json& value) {
  const Reader r({part, "header", -1, ""});
  const Json& h = r.Object(value);
  r.OnlyMembers(h, {"year", "month", "day", "place", "meeting", "day_of_meeting", "race_number",
                    "hour", "minute", "name", "horse_count"});
  RaceHeader header;
  header.year = r.Integer(h, "year");
  header.month = r.Integer(h, "month");
  header.day = r.Integer(h, "day");
  header.place = r.Text(r.Member(h, "place"), "place");
  header.meeting = r.Integer(h, "meeting");
  header.dayOfMeeting = r.Integer(h, "day_of_meeting");
  header.raceNumber = r.Integer(h, "race_number");
  header.hour = r.Integer(h, "hour");
  header.minute = r.Integer(h, "minute");
  const Json& name = r.Array(h, "name");
  // Checked before the loop, which uses the array's own size to index header.name; a fourth text
  // would go past its end.
  if (name.size() != kNameParts) r.Refuse("name", "must hold three texts");
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The index is made part of the field name, so the third text is reported as name[2].
    header.name[i] = r.Text(name[i], "name[" + std::to_string(i) + "]");
  }
  header.horseCount = r.Integer(h, "horse_count");
  return header;
}

// `array` must already be known to be an array; `part` and `list` only name the place. Rows keep
// their input order, and a pair given twice is not looked for here.
std::vector<PairOdds> PairsFromJson(const std::string& part, const std::string& list,
                                    const Json& array) {
  std::vector<PairOdds> pairs;
  pairs.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    // Made anew for each row, since the row's index is part of the place in a message.
    const Reader r({part, list, static_cast<int>(i), ""});
    const Json& p = r.Object(array[i]);
    r.OnlyMembers(p, {"first", "second", "odds"});
    // A brace list is evaluated from left to right, so of several bad members the first in this
    // order is the one reported.
    pairs.push_back({r.Integer(p, "first"), r.Integer(p, "second"), r.Number(p, "odds")});
  }
  return pairs;
}

oddsfile::OddsStatus StatusFromJson(const Reader& r, const Json& record) {
  using oddsfile::OddsStatus;
  const auto status = record.find(kStatusMember);
  const auto detail = record.find(kScratchedMember);
  // No status means ordinary odds. A detail standing alone is refused, since it would otherwise be
  // lost without a word.
  if (status == record.end()) {
    if (detail != record.end()) {
      r.Refuse(kScratchedMember, "is given only with \"status\": \"scratched\"");
    }
    return OddsStatus::Given;
  }
  const std::string name = r.Word(*status, kStatusMember);
  // These two have no detail of their own, so a "scratched" member beside them is refused as a
  // contradiction.
  if (name == kNoVotesStatus || name == kAtLeastStatus) {
    if (detail != record.end()) {
      r.Refuse(kScratchedMember, "is given only with \"status\": \"scratched\"");
    }
    return name == kNoVotesStatus ? OddsStatus::NoVotes : OddsStatus::AtLeast;
  }
  // Everything else ends here, the empty string included: Given is told by leaving the member out,
  // not by an empty name.
  if (name != kScratchedStatus) {
    r.Refuse(kStatusMember, "must be \"no_votes\", \"scratched\" or \"at_least\"");
  }
  // The detail may be left out and then means before the sale. Such a record gains "before_sale"
  // when it is written again.
  if (detail == record.end()) return OddsStatus::ScratchedBefore;
  const std::string when = r.Word(*detail, kScratchedMember);
  if (when == kBeforeSale) return OddsStatus::ScratchedBefore;
  if (when != kAfterSale) r.Refuse(kScratchedMember, "must be \"before_sale\" or \"after_sale\"");
  return OddsStatus::ScratchedAfter;
}

WPart WideFromJson(const std::string& member, const Json& value) {
  // Two readers are at work: `pr` names the part as a whole, `r` below names one record of its
  // list.
  const Reader pr({member, "", -1, ""});
  const Json& part = pr.Object(value);
  pr.OnlyMembers(part, {"header", "odds"});
  WPart w;
  w.header = HeaderFromJson(member, pr.Member(part, "header"));
  const Json& odds = pr.Array(part, "odds");
  w.wide.reserve(odds.size());
  for (std::size_t i = 0; i < odds.size(); ++i) {
    const Reader r({member, "odds", static_cast<int>(i), ""});
    const Json& p = r.Object(odds[i]);
    r.OnlyMembers(p, {"first", "second", "odds_min", "odds_max", kStatusMember, kScratchedMember});
    // Both odds are required whatever the status, so a scratched pair must still give numbers for
    // them.
    w.wide.push_back({r.Integer(p, "first"), r.Integer(p, "second"), r.Number(p, "odds_min"),
                      r.Number(p, "odds_max"), StatusFromJson(r, p)});
  }
  return w;
}

PoolPart PoolFromJson(oddsfile::FileKind kind, const std::string& member, const Json& value) {
  const bool triple = oddsfile::InfoOf(PoolOfPart(kind)).numbers == 3;
  const Reader pr({member, "", -1, ""});
  const Json& part = pr.Object(value);
  pr.OnlyMembers(part, {"header", "odds"});
  PoolPart pool;
  pool.header = HeaderFromJson(member, pr.Member(part, "header"));
  const Json& odds = pr.Array(part, "odds");
  pool.odds.reserve(odds.size());
  for (std::size_t i = 0; i < odds.size(); ++i) {
    const Reader r({member, "odds", static_cast<int>(i), ""});
    const Json& c = r.Object(odds[i]);
    // An initializer list cannot be picked by a conditional expression, hence two calls. In a pool
    // of two numbers "third" is refused as unknown, not ignored.
    if (triple) {
      r.OnlyMembers(c, {"first", "second", "third", "odds", kStatusMember, kScratchedMember});
    } else {
      r.OnlyMembers(c, {"first", "second", "odds", kStatusMember, kScratchedMember});
    }
    // The third number is looked up only for a triple pool; elsewhere it is 0, as Member would
    // refuse it as missing.
    pool.odds.push_back({r.Integer(c, "first"), r.Integer(c, "second"),
                         triple ? r.Integer(c, "third") : 0, r.Number(c, "odds"),
                         StatusFromJson(r, c)});
  }
  return pool;
}

// The header of the result is left unset for GiveTotalsTheirHeader. An empty object gives a part
// with no totals, which is not the same as no part.
MPart TotalsFromJson(const Json& value) {
  const Reader r({std::string(kTotalsMember), "", -1, ""});
  const Json& totals = r.Object(value);
  MPart m;
  // The keys are data here, so PoolFromName takes the place of OnlyMembers in refusing unknown
  // ones.
  for (const auto& [key, yen] : totals.items()) {
    const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromName(key);
    if (!pool) r.Refuse(key, "is no pool: the pools are " + oddsfile::PoolNamesInWords());
    m.totals.push_back({*pool, r.Amount(yen, key)});
  }
  return m;
}

// A text of well-formed UTF-8 holding nothing JSON escapes (a quote, a
// backslash, a C0 control) and no DEL: nlohmann would write it as it is, so
// it is copied. Anything else goes through nlohmann.
bool WrittenAsItIs(std::string_view text) {
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  constexpr unsigned char kFirstNonAscii = 0x80;
  // Each turn takes one code point off the front. TakeUtf8CodePoint has to shorten the view when
  // it succeeds, or the loop would not end; an empty text passes at once.
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < kFirstNonAscii) {
      if (lead < kFirstPrintable || lead == '"' || lead == '\\' || lead == kDelete) return false;
      text.remove_prefix(1);
    } else if (!text::TakeUtf8CodePoint(text)) {
      return false;
    }
  }
  return true;
}

// The export's JSON written straight out, member by member in the order of
// RaceToJson, onto the end of the caller's text: building the document first
// would cost several times the reading of both files. The bytes gather in a
// piece of fixed size that goes onto the text whole, so that a value costs a
// few stores, not a call to the text's growth each. Strings that need no
// escape are copied; the others go through nlohmann's own escaping.
class JsonLine {
 public:
  // The caller's text is complete only once this object is gone, so it must not be read before
  // then. It has to outlive the object too.
  explicit JsonLine(std::string& out) : out_(out) {}
  // A copy would hold the same pending bytes and put them onto the text a second time.
  JsonLine(const JsonLine&) = delete;
  JsonLine& operator=(const JsonLine&) = delete;
  // The last bytes, which never filled a piece, reach the text here.
  ~JsonLine() { Flush(); }

  void Open(char bracket) {
    Separate();
    Room(1);
    Put(bracket);
    // The value after an opening bracket takes no comma.
    first_ = true;
  }
  void Close(char bracket) {
    Room(1);
    Put(bracket);
    // The closed container was itself a value, so whatever follows it needs a comma. That is why
    // one flag does for any depth: in {"a":[],"b":1} closing the empty array clears it, and "b"
    // gets its comma.
    first_ = false;
  }
  void Key(std::string_view key) {
    Separate();
    // The key is copied without escaping and must fit in one piece with its marks, so only plain
    // names such as the schema's belong here.
    Room(key.size() + kKeyMarks);
    Put('"');
    Put(key);
    Put('"');
    Put(':');
    afterKey_ = true;
  }
  void Integer(int value) {
    // Separate comes before Room here and in the other writers, because its comma would otherwise
    // use up a byte of the room just made.
    Separate();
    Room(kIntegerBytes);
    Append(value);
  }
  // The longest 64-bit amount, -9223372036854775808, is 20 characters and fits in kIntegerBytes.
  void Amount(std::int64_t value) {
    Separate();
    Room(kIntegerBytes);
    Append(value);
  }
  // As nlohmann writes a double: the shortest text that reads back the
  // same, with ".0" where it would look like an integer; null if not finite.
  void Real(double value) {
    Separate();
    // Room is made for the widest number, but only the bytes really written count as used.
    Room(kRealBytes);
    RealValue(value);
  }
  // Only after Room(kRealBytes).
  void RealValue(double value) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(value)) {
      Put("null");
      return;
    }
    if (OneDecimal(value)) return;
    // nlohmann writes decimal exponents from -4 to 14 in fixed notation,
    // the others in scientific.
    char* const text = piece_.data() + used_;
    char* const last = text + kNumberBytes;
    // Written in scientific form first to learn the exponent of the shortest text. 0.25 gives
    // 2.5e-01, so its exponent is -1 and the fixed text 0.25 goes over the same bytes; 1e15 has
    // exponent 15 and stays 1e+15.
    std::to_chars_result result = std::to_chars(text, last, value, std::chars_format::scientific);
    if (result.ec != std::errc()) return;
    char* end = result.ptr;
    const std::string_view scientific(text, static_cast<std::size_t>(end - text));
    int exponent = 0;
    const std::string_view digits = scientific.substr(scientific.find('e') + 1);
    // std::from_chars takes a minus sign but no plus, so the plus is stepped over.
    std::from_chars(digits.data() + (digits.front() == '+' ? 1 : 0), digits.data() + digits.size(),
                    exponent);
    if (value == 0 || (exponent >= kLeastFixedExponent && exponent <= kMostFixedExponent)) {
      result = std::to_chars(text, last, value, std::chars_format::fixed);
      if (result.ec != std::errc()) return;
      end = result.ptr;
    }
    const std::string_view written(text, static_cast<std::size_t>(end - text));
    // The text already stands in the piece; this only counts it as used.
    used_ += written.size();
    // 1234567890, too large for OneDecimal, comes out as bare digits and becomes 1234567890.0,
    // which reads back as a float. 1e+15 is left alone because of its e.
    if (written.find_first_of(".e") == std::string_view::npos) Put(".0");
  }
  void Text(std::string_view text) {
    Separate();
    // Length matters as well as content: Room can empty the piece but not enlarge it, so a text
    // longer than the piece takes the other way.
    if (WrittenAsItIs(text) && text.size() + kQuotes <= piece_.size()) {
      Room(text.size() + kQuotes);
      Put('"');
      Put(text);
      Put('"');
      return;
    }
    // The escaped string goes straight onto the text, so the bytes still in the piece must go
    // first to stay in front of it.
    Flush();
    // The replace handler puts U+FFFD for bytes that are not UTF-8, where nlohmann's default would
    // throw.
    out_ += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // Writes its own key, so it must be called inside an open object. The order is that of
  // HeaderToJson.
  void Header(const RaceHeader& h) {
    Key("header");
    Open('{');
    Key("year");
    Integer(h.year);
    Key("month");
    Integer(h.month);
    Key("day");
    Integer(h.day);
    Key("place");
    Text(h.place);
    Key("meeting");
    Integer(h.meeting);
    Key("day_of_meeting");
    Integer(h.dayOfMeeting);
    Key("race_number");
    Integer(h.raceNumber);
    Key("hour");
    Integer(h.hour);
    Key("minute");
    Integer(h.minute);
    Key("name");
    Open('[');
    for (const std::string& part : h.name) Text(part);
    Close(']');
    Key("horse_count");
    Integer(h.horseCount);
    Close('}');
  }
  // A pair's object is the most of every race's values: its keys go as one
  // text each, with the marks around them.
  void Pairs(const std::vector<PairOdds>& pairs) {
    Open('[');
    for (const PairOdds& p : pairs) {
      Separate();
      // One check covers the whole record, and the writes after it look at no bounds. A pair comes
      // out as {"first":1,"second":2,"odds":12.5}; its inner commas are in the key texts, so
      // Separate has no part in them.
      Room(kPairBytes);
      Put(kFirstKey);
      Append(p.first);
      Put(kSecondKey);
      Append(p.second);
      Put(kOddsKey);
      RealValue(p.odds);
      Put('}');
      first_ = false;
    }
    Close(']');
  }
  // A new pool's records, as its part's JSON gives them (PoolToJson,
  // WideToJson), each written whole the way a pair is.
  void Wide(const std::vector<WideOdds>& wide) {
    Open('[');
    for (const WideOdds& p : wide) {
      Separate();
      // Covers the status members too, which is why Status can write without asking for room.
      Room(kComboBytes);
      Put(kFirstKey);
      Append(p.first);
      Put(kSecondKey);
      Append(p.second);
      Put(kOddsMinKey);
      RealValue(p.low);
      Put(kOddsMaxKey);
      RealValue(p.high);
      Status(p.status);
      Put('}');
      first_ = false;
    }
    Close(']');
  }
  // `triple` must come from the pool's count of numbers, as in PoolToJson; a "third" written for a
  // pool of two would be refused on reading.
  void Combos(const std::vector<ComboOdds>& odds, bool triple) {
    Open('[');
    for (const ComboOdds& c : odds) {
      Separate();
      Room(kComboBytes);
      Put(kFirstKey);
      Append(c.first);
      Put(kSecondKey);
      Append(c.second);
      if (triple) {
        Put(kThirdKey);
        Append(c.third);
      }
      Put(kOddsKey);
      RealValue(c.odds);
      Status(c.status);
      Put('}');
      first_ = false;
    }
    Close(']');
  }

 private:
  // Only after Room(kComboBytes).
  void Status(oddsfile::OddsStatus status) {
    // The key texts end with the opening quote of the value, so only the name and the closing
    // quote remain. The names are the schema's own words and need no escaping.
    const std::string_view name = StatusName(status);
    if (name.empty()) return;
    Put(kStatusKey);
    Put(name);
    Put('"');
    const std::string_view detail = ScratchedDetail(status);
    if (detail.empty()) return;
    Put(kScratchedKey);
    Put(detail);
    Put('"');
  }

  // Must hold the largest single record and its comma; the assertions below check this when the
  // code is compiled.
  static constexpr std::size_t kPieceBytes = 4096;
  static constexpr std::size_t kNumberBytes = 400;  // the widest fixed text of a double
  // Room for any integer's text, a sign included.
  static constexpr std::size_t kIntegerBytes = 24;
  static constexpr std::size_t kKeyMarks = 3;  // its quotes and colon
  static constexpr std::size_t kQuotes = 2;
  static constexpr std::size_t kPointZero = 2;  // ".0"
  static constexpr std::size_t kSeparator = 1;
  // Below this the tenths stay under ten thousand million, so turning them into a long long cannot
  // overflow.
  static constexpr double kLargestOneDecimal = 1e9;
  static constexpr double kTenths = 10.0;
  static constexpr double kHalf = 0.5;
  static constexpr long long kTenthsPerUnit = 10;
  static constexpr int kLeastFixedExponent = -4;
  static constexpr int kMostFixedExponent = 14;
  static constexpr std::size_t kRealBytes = kNumberBytes + kPointZero;
  static constexpr std::string_view kFirstKey = R"({"first":)";
  static constexpr std::string_view kSecondKey = R"(,"second":)";
  static constexpr std::string_view kOddsKey = R"(,"odds":)";
  // An upper bound: 9 + 24 + 10 + 24 + 8 + 402 + 1 = 478 bytes. A longer key or another member
  // must be added to the sum.
  static constexpr std::size_t kPairBytes = kFirstKey.size() + kIntegerBytes + kSecondKey.size() +
                                            kIntegerBytes + kOddsKey.size() + kRealBytes + 1;
  static_assert(kPairBytes + kSeparator <= kPieceBytes);
  static constexpr std::string_view kThirdKey = R"(,"third":)";
  static constexpr std::string_view kOddsMinKey = R"(,"odds_min":)";
  static constexpr std::string_view kOddsMaxKey = R"(,"odds_max":)";
  static constexpr std::string_view kStatusKey = R"(,"status":")";
  static constexpr std::string_view kScratchedKey = R"(,"scratched":")";
  // The longest status and detail names, each with its closing quote.
  static constexpr std::size_t kStatusBytes = kStatusKey.size() + kScratchedStatus.size() + 1 +
                                              kScratchedKey.size() + kBeforeSale.size() + 1;
  // One bound for both kinds of record. A wide pair has two real numbers and no third number; a
  // combination may have a third and has one real number, whose shorter key fits in the place of
  // the "odds_min" key.
  static constexpr std::size_t kComboBytes =
      kFirstKey.size() + kSecondKey.size() + kThirdKey.size() + 3 * kIntegerBytes +
      kOddsMinKey.size() + kOddsMaxKey.size() + 2 * kRealBytes + kStatusBytes + 1;
  static_assert(kComboBytes + kSeparator <= kPieceBytes);

  // Makes room for `bytes` more in the piece (at most its size).
  void Room(std::size_t bytes) {
    // With 4000 bytes used and 478 wanted, 4478 is over 4096, so the piece is emptied first.
    // Emptying is always enough for a request no larger than the piece.
    if (used_ + bytes > piece_.size()) Flush();
  }
  void Flush() {
    out_.append(piece_.data(), used_);
    used_ = 0;
  }
  // Only after Room.
  void Put(char c) { piece_[used_++] = c; }
  // Looks at no bounds: the caller's Room must have counted these bytes.
  void Put(std::string_view text) {
    std::memcpy(piece_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // The common case, odds as the files hold them: a value that is exactly
  // the double of a one-decimal text, written as that text. IEEE division is
  // correctly rounded, so tenths / 10 is that double; no shorter text can
  // give it at these magnitudes, so it is also the shortest.
  bool OneDecimal(double value) {
    // Put as a negated comparison so that NaN would be turned away too.
    if (!(std::fabs(value) < kLargestOneDecimal)) return false;
    // Any nearby whole number will do: the check below takes only the right one.
    const auto tenths = static_cast<long long>(value * kTenths + std::copysign(kHalf, value));
    // 12.5 gives 125, and 125 / 10 is 12.5 again, so "12.5" is written. 0.25 gives 3, and 0.3 is
    // not 0.25, so nothing is written and RealValue goes the long way.
    if (static_cast<double>(tenths) / kTenths != value) return false;
    // The sign is taken from the value, not from the parts: -0.5 has 0 units and would lose its
    // minus, and -0.0 has no negative tenths at all.
    if (std::signbit(value)) Put('-');
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    Append(magnitude / kTenthsPerUnit);
    Put('.');
    Put(static_cast<char>('0' + magnitude % kTenthsPerUnit));
    return true;
  }

  // A comma before every value but the first of its object or array; none
  // after a key.
  void Separate() {
    // The comma, where one was due, went before the key, whose own Separate has already cleared
    // first_.
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (!first_) {
      Room(kSeparator);
      Put(',');
    }
    first_ = false;
  }
  // Only after Room(kIntegerBytes).
  template <typename Number>
  void Append(Number value) {
    // Horse and bracket numbers, dates and most odds are one or two digits.
    constexpr Number kTen = 10;
    constexpr Number kHundred = 100;
    // 7 is written as one digit and 18 as two. Negative numbers fail the first test and go to
    // std::to_chars, which writes their sign.
    if (value >= 0 && value < kHundred) {
      if (value >= kTen) Put(static_cast<char>('0' + value / kTen));
      Put(static_cast<char>('0' + value % kTen));
      return;
    }
    char* const at = piece_.data() + used_;
    const auto [end, error] = std::to_chars(at, at + kIntegerBytes, value);
    if (error == std::errc()) used_ += static_cast<std::size_t>(end - at);
  }

  std::string& out_;
  // Left unset: only what is written is read.
  std::array<char, kPieceBytes> piece_;
  std::size_t used_ = 0;
  // True at the start, so the outermost value takes no comma.
  bool first_ = true;
  bool afterKey_ = false;
};

}  // namespace

// Gives the race's name in a form both JSON routes can write: control characters, DEL and bytes
// that are not UTF-8 become U+FFFD, so "A", a tab and "B" come out as A, U+FFFD, B.
std::string RaceNameText(std::string_view name) {
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const auto control = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
  };
  const auto printableAscii = [&control](char c) {
    // `control` lets bytes from 0x80 up pass, so the second test is needed to keep non-ASCII names
    // out of the quick way.
    return !control(c) && static_cast<unsigned char>(c) < kDelete;
  };
  if (std::all_of(name.begin(), name.end(), printableAscii)) return std::string(name);
  // nlohmann's own UTF-8 check does the replacing; its output reads back as
  // the text with U+FFFD in place of what was not UTF-8.
  const std::string valid =
      Json::parse(Json(name).dump(-1, ' ', false, Json::error_handler_t::replace))
          .get<std::string>();
  std::string text;
  text.reserve(valid.size());
  // Going byte by byte is sound because the text is valid UTF-8 by now, where the bytes of a
  // longer sequence are all 0x80 or more and cannot be taken for controls.
  for (const char c : valid) {
    if (control(c)) {
      text += kReplacement;
    } else {
      text += c;
    }
  }
  return text;
}

std::string_view SchemaFormat(OddsSchema schema) {
  return schema == OddsSchema::kFirst ? kFirstSchemaFormat : kSecondSchemaFormat;
}

// Names the first part that only the second schema can hold, such as "wide odds"; nothing when the
// race fits the first schema.
std::optional<std::string> BeyondFirstSchema(const RaceRecord& race) {
  std::optional<std::string> beyond;
  ForEachPart(race, [&beyond](oddsfile::FileKind kind, const auto&) {
    // Once one is found, the later parts are passed over so that the first is kept.
    if (beyond || kind == oddsfile::FileKind::Z || kind == oddsfile::FileKind::U) return;
    // The totals cover several pools, so they get a name of their own instead of PoolOfPart's.
    beyond = kind == oddsfile::FileKind::M
                 ? std::string("sales totals")
                 : std::string(oddsfile::NameOf(PoolOfPart(kind))) + " odds";
  });
  return beyond;
}

// Both scratched statuses share one name, and ScratchedDetail tells them apart. An empty result
// means that no status member is written.
std::string_view StatusName(oddsfile::OddsStatus status) {
  using oddsfile::OddsStatus;
  switch (status) {
    case OddsStatus::Given:
      return "";
    case OddsStatus::NoVotes:
      return kNoVotesStatus;
    case OddsStatus::ScratchedBefore:
    case OddsStatus::ScratchedAfter:
      return kScratchedStatus;
    case OddsStatus::AtLeast:
      return kAtLeastStatus;
  }
  return "";
}

// Has a value for just those statuses StatusName calls scratched; AddStatus and JsonLine::Status
// leave the member out when it is empty.
std::string_view ScratchedDetail(oddsfile::OddsStatus status) {
  if (status == oddsfile::OddsStatus::ScratchedBefore) return kBeforeSale;
  if (status == oddsfile::OddsStatus::ScratchedAfter) return kAfterSale;
  return "";
}

// A part the race does not have gives no member at all, not a null, which RaceFromJson would
// refuse. A change here needs its like in AppendRaceJsonLine.
Json RaceToJson(const RaceRecord& race, OddsSchema schema) {
  Json object{{"format", SchemaFormat(schema)}, {"race", RaceNameText(race.race)}};
  if (race.z) {
    Json horses = Json::array();
    for (const HorseOdds& h : race.z->horses) {
      horses.push_back(Json{{"horse", h.horse},
                            {"win", h.win},
                            {"place_min", h.placeMin},
                            {"place_max", h.placeMax}});
    }
    object["z"] = Json{{"header", HeaderToJson(race.z->header)},
                       {"horses", std::move(horses)},
                       {"bracket_quinella", PairsToJson(race.z->bracketQuinella)}};
  }
  if (race.u) {
    object["u"] =
        Json{{"header", HeaderToJson(race.u->header)}, {"quinella", PairsToJson(race.u->quinella)}};
  }
  if (race.w) object[PoolMember(oddsfile::FileKind::W)] = WideToJson(*race.w);
  ForEachPart(race, [&object](oddsfile::FileKind kind, const auto& part) {
    // The lambda is compiled for every part type, and PoolToJson takes only a PoolPart; a plain if
    // would not compile for the others.
    if constexpr (std::is_same_v<std::decay_t<decltype(part)>, PoolPart>) {
      object[PoolMember(kind)] = PoolToJson(kind, part);
    }
  });
  if (race.m) object[std::string(kTotalsMember)] = TotalsToJson(*race.m);
  return object;
}

// Adds to whatever `out` already holds and puts no line end after the race. The text is whole on
// return, when `line` is destroyed and gives up its last bytes.
void AppendRaceJsonLine(const RaceRecord& race, std::string& out, OddsSchema schema) {
  JsonLine line(out);
  line.Open('{');
  line.Key("format");
  line.Text(SchemaFormat(schema));
  line.Key("race");
  line.Text(RaceNameText(race.race));
  if (race.z) {
    line.Key("z");
    line.Open('{');
    line.Header(race.z->header);
    line.Key("horses");
    line.Open('[');
    for (const HorseOdds& h : race.z->horses) {
      line.Open('{');
      line.Key("horse");
      line.Integer(h.horse);
      line.Key("win");
      line.Real(h.win);
      line.Key("place_min");
      line.Real(h.placeMin);
      line.Key("place_max");
      line.Real(h.placeMax);
      line.Close('}');
    }
    line.Close(']');
    line.Key("bracket_quinella");
    line.Pairs(race.z->bracketQuinella);
    line.Close('}');
  }
  if (race.u) {
    line.Key("u");
    line.Open('{');
    line.Header(race.u->header);
    line.Key("quinella");
    line.Pairs(race.u->quinella);
    line.Close('}');
  }
  // Wide odds are written in this one pass, where RaceToJson adds them first; the orders agree as
  // long as ForEachPart visits W before the other new pools. Z, U and M fall through, having been
  // handled outside.
  ForEachPart(race, [&line](oddsfile::FileKind kind, const auto& part) {
    using Part = std::decay_t<decltype(part)>;
    if constexpr (std::is_same_v<Part, WPart> || std::is_same_v<Part, PoolPart>) {
      line.Key(PoolMember(kind));
      line.Open('{');
      line.Header(part.header);
      line.Key("odds");
      if constexpr (std::is_same_v<Part, WPart>) {
        line.Wide(part.wide);
      } else {
        line.Combos(part.odds, oddsfile::InfoOf(PoolOfPart(kind)).numbers == 3);
      }
      line.Close('}');
    }
  });
  if (race.m) {
    line.Key(kTotalsMember);
    line.Open('{');
    // Each amount is written under its pool's name, as TotalsToJson does.
    for (const PoolTotal& t : race.m->totals) {
      line.Key(oddsfile::NameOf(t.pool));
      line.Amount(t.yen);
    }
    line.Close('}');
  }
  line.Close('}');
}

std::string RaceJsonLine(const RaceRecord& race, OddsSchema schema) {
  std::string line;
  line.reserve(kTypicalRaceBytes);
  AppendRaceJsonLine(race, line, schema);
  return line;
}

// Throws a Refusal at the first thing that does not follow the schema. A record that comes back
// has the right shape and types; whether its values make sense is not looked at here.
RaceRecord RaceFromJson(const Json& value) {
  const Reader r({"", "", -1, ""});
  const Json& object = r.Object(value);
  // Lists the members of both schemas, so that "wide" in a race of the first gets the fuller
  // message below instead of being called unknown.
  r.OnlyMembers(object, {"format", "race", "z", "u", PoolMember(oddsfile::FileKind::W),
                         PoolMember(oddsfile::FileKind::E), PoolMember(oddsfile::FileKind::T),
                         PoolMember(oddsfile::FileKind::S), PoolMember(oddsfile::FileKind::B),
                         kTotalsMember});
  const Json& format = r.Member(object, "format");
  // The type is tested first, because get<std::string> on another type throws nlohmann's own
  // exception, not a Refusal.
  const bool first = format.is_string() && format.get<std::string>() == kFirstSchemaFormat;
  if (!first && (!format.is_string() || format.get<std::string>() != kSecondSchemaFormat)) {
    r.Refuse("format", "must be \"" + std::string(kFirstSchemaFormat) + "\" or \"" +
                           std::string(kSecondSchemaFormat) + "\"");
  }
  if (first) {
    for (const auto& [key, member] : object.items()) {
      if (key == "format" || key == "race" || key == "z" || key == "u") continue;
      r.Refuse(key, "is a member of schema " + std::string(kSecondSchemaFormat) + ", not of " +
                        std::string(kFirstSchemaFormat));
    }
  }
  RaceRecord race;
  const Json& name = r.Member(object, "race");
  if (!name.is_string()) r.Refuse("race", "must be a string");
  // Kept exactly as given, spaces at the end included, unlike the header's texts.
  race.race = name.get<std::string>();
  // An absent part is left unset; one given as null is present and is refused as no object.
  if (const auto z = object.find("z"); z != object.end()) {
    const Reader zr({"z", "", -1, ""});
    const Json& part = zr.Object(*z);
    zr.OnlyMembers(part, {"header", "horses", "bracket_quinella"});
    ZPart zPart;
    zPart.header = HeaderFromJson("z", zr.Member(part, "header"));
    const Json& horses = zr.Array(part, "horses");
    for (std::size_t i = 0; i < horses.size(); ++i) {
      const Reader hr({"z", "horses", static_cast<int>(i), ""});
      const Json& h = hr.Object(horses[i]);
      hr.OnlyMembers(h, {"horse", "win", "place_min", "place_max"});
      zPart.horses.push_back({hr.Integer(h, "horse"), hr.Number(h, "win"),
                              hr.Number(h, "place_min"), hr.Number(h, "place_max")});
    }
    zPart.bracketQuinella =
        PairsFromJson("z", "bracket_quinella", zr.Array(part, "bracket_quinella"));
    race.z = std::move(zPart);
  }
  if (const auto u = object.find("u"); u != object.end()) {
    const Reader ur({"u", "", -1, ""});
    const Json& part = ur.Object(*u);
    ur.OnlyMembers(part, {"header", "quinella"});
    UPart uPart;
    uPart.header = HeaderFromJson("u", ur.Member(part, "header"));
    uPart.quinella = PairsFromJson("u", "quinella", ur.Array(part, "quinella"));
    race.u = std::move(uPart);
  }
  if (first) {
    // The first schema ends here: its other members were refused above, so there are no pools or
    // totals left to read.
    if (!race.z && !race.u) r.Refuse("", "a race needs \"z\", \"u\" or both");
    return race;
  }
  // Visits the empty slots as well as the filled ones, and the slot's type chooses the reader. A
  // member that is not there leaves its slot empty.
  ForEachPartSlot(race, [&object](oddsfile::FileKind kind, auto& slot) {
    using Part = typename std::decay_t<decltype(slot)>::value_type;
    if constexpr (std::is_same_v<Part, WPart> || std::is_same_v<Part, PoolPart>) {
      const std::string member = PoolMember(kind);
      const auto found = object.find(member);
      if (found == object.end()) return;
      if constexpr (std::is_same_v<Part, WPart>) {
        slot = WideFromJson(member, *found);
      } else {
        slot = PoolFromJson(kind, member, *found);
      }
    }
  });
  // Must stand before the totals are read, so that sales totals alone do not pass for a race.
  if (KindsOf(race).Empty()) {
    std::string parts = "\"z\", \"u\"";
    for (const oddsfile::FileKind kind : {oddsfile::FileKind::W, oddsfile::FileKind::E,
                                          oddsfile::FileKind::T, oddsfile::FileKind::S}) {
      parts += ", \"" + PoolMember(kind) + "\"";
    }
    r.Refuse("", "a race needs one or more of " + parts + " and \"" +
                     PoolMember(oddsfile::FileKind::B) + "\"");
  }
  if (const auto totals = object.find(kTotalsMember); totals != object.end()) {
    race.m = TotalsFromJson(*totals);
  }
  // Comes last, since the header it copies may be that of any part read above.
  GiveTotalsTheirHeader(race);
  return race;
}

// Copies the header of the first part visited other than the totals, over whatever header the
// totals had. Does nothing for a race without totals.
void GiveTotalsTheirHeader(RaceRecord& race) {
  if (!race.m) return;
  const RaceHeader* header = nullptr;
  ForEachPart(race, [&header](oddsfile::FileKind kind, const auto& part) {
    // The totals are left out of the search, or they could be given their own unset header.
    if (header == nullptr && kind != oddsfile::FileKind::M) header = &part.header;
  });
  if (header == nullptr) {
    throw Refusal({"", "", -1, std::string(kTotalsMember)},
                  "needs the odds of a pool beside them, whose header their file takes");
  }
  race.m->header = *header;
}

// Changes a place named by a file's letter and the record's list into the JSON's names: the fourth
// wide pair becomes wide.odds[3]. Places in Z and U are the same in both and come back unchanged.
FieldRef JsonRefOf(const RaceRecord& race, const FieldRef& ref) {
  // A part name of more than one letter, such as "wide", is a JSON name already and is returned as
  // it is.
  const std::optional<oddsfile::FileKind> kind =
      ref.part.size() == 1 ? oddsfile::FileKindOfLetter(ref.part.front()) : std::nullopt;
  if (!kind || *kind == oddsfile::FileKind::Z || *kind == oddsfile::FileKind::U) return ref;
  if (*kind == oddsfile::FileKind::M) {
    FieldRef totals{std::string(kTotalsMember), "", -1, ""};
    // The JSON keys totals by pool and has no index, so the index is turned into the pool's name.
    // A place in the header, which the JSON does not have, or an index out of range names the
    // totals as a whole.
    if (race.m && ref.list != "header" && ref.index >= 0 &&
        static_cast<std::size_t>(ref.index) < race.m->totals.size()) {
      totals.field = oddsfile::NameOf(race.m->totals[static_cast<std::size_t>(ref.index)].pool);
    }
    return totals;
  }
  FieldRef json = ref;
  json.part = PoolMember(*kind);
  // The record names its lists differently from part to part, while the JSON calls each new pool's
  // list "odds".
  if (json.list != "header") json.list = "odds";
  return json;
}

}  // namespace odds_io
