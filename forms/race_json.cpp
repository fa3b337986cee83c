#include "forms/race_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <system_error>

#include "race/race_writing.h"

namespace odds_io {

namespace {

Json HeaderToJson(const RaceHeader& h) {
  Json name = Json::array();
  for (const std::string& part : h.name) name.push_back(part);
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
  Json list = Json::array();
  for (const PairOdds& p : pairs) {
    list.push_back(Json{{"first", p.first}, {"second", p.second}, {"odds", p.odds}});
  }
  return list;
}

// Reading: each step knows where it is, for the message.
class Reader {
 public:
  explicit Reader(FieldRef at) : at_(std::move(at)) {}

  [[noreturn]] void Refuse(std::string_view field, const std::string& what) const {
    FieldRef ref = at_;
    ref.field = std::string(field);
    throw Refusal(ref, what);
  }

  const Json& Object(const Json& value) const {
    if (!value.is_object()) Refuse("", "must be an object");
    return value;
  }

  void OnlyMembers(const Json& object, std::initializer_list<std::string_view> names) const {
    for (const auto& [key, member] : object.items()) {
      bool known = false;
      for (const std::string_view name : names) known = known || key == name;
      if (!known) Refuse(key, "is not a member of the schema");
    }
  }

  const Json& Member(const Json& object, std::string_view name) const {
    const auto found = object.find(name);
    if (found == object.end()) Refuse(name, "is missing");
    return *found;
  }

  int Integer(const Json& object, std::string_view name) const {
    const Json& value = Member(object, name);
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<int>::min();
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(kMost)) Refuse(name, "is far too large");
      return static_cast<int>(number);
    }
    if (!value.is_number_integer()) Refuse(name, "must be a whole number");
    const auto number = value.get<std::int64_t>();
    if (number < kLeast || number > kMost) Refuse(name, "is far too large");
    return static_cast<int>(number);
  }

  double Number(const Json& object, std::string_view name) const {
    const Json& value = Member(object, name);
    if (!value.is_number()) Refuse(name, "must be a number");
    return value.get<double>();
  }

  std::string Text(const Json& value, std::string_view name) const {
    if (!value.is_string()) Refuse(name, "must be a string");
    std::string text = value.get<std::string>();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  const Json& Array(const Json& object, std::string_view name) const {
    const Json& value = Member(object, name);
    if (!value.is_array()) Refuse(name, "must be an array");
    return value;
  }

 private:
  FieldRef at_;
};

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
  if (name.size() != kNameParts) r.Refuse("name", "must hold three texts");
  for (std::size_t i = 0; i < name.size(); ++i) {
    header.name[i] = r.Text(name[i], "name[" + std::to_string(i) + "]");
  }
  header.horseCount = r.Integer(h, "horse_count");
  return header;
}

std::vector<PairOdds> PairsFromJson(const std::string& part, const std::string& list,
                                    const Json& array) {
  std::vector<PairOdds> pairs;
  pairs.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    const Reader r({part, list, static_cast<int>(i), ""});
    const Json& p = r.Object(array[i]);
    r.OnlyMembers(p, {"first", "second", "odds"});
    pairs.push_back({r.Integer(p, "first"), r.Integer(p, "second"), r.Number(p, "odds")});
  }
  return pairs;
}

// The export's JSON written straight out, member by member in the order of
// RaceToJson: building the document first would cost several times the
// reading of both files. Strings go through nlohmann's own escaping.
class JsonLine {
 public:
  JsonLine() { out_.reserve(kTypicalRaceBytes); }

  void Open(char bracket) {
    Separate();
    out_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    first_ = false;
  }
  void Key(std::string_view key) {
    Separate();
    out_ += '"';
    out_ += key;
    out_ += "\":";
    afterKey_ = true;
  }
  void Integer(int value) {
    Separate();
    Append(value);
  }
  // As nlohmann writes a double: the shortest text that reads back the
  // same, with ".0" where it would look like an integer; null if not finite.
  void Real(double value) {
    Separate();
    if (!std::isfinite(value)) {
      out_ += "null";
      return;
    }
    if (OneDecimal(value)) return;
    // nlohmann writes decimal exponents from -4 to 14 in fixed notation,
    // the others in scientific.
    std::array<char, kNumberBytes> text{};
    std::to_chars_result result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    if (result.ec != std::errc()) return;
    char* end = result.ptr;
    const std::string_view scientific(text.data(), static_cast<std::size_t>(end - text.data()));
    int exponent = 0;
    const std::string_view digits = scientific.substr(scientific.find('e') + 1);
    std::from_chars(digits.data() + (digits.front() == '+' ? 1 : 0), digits.data() + digits.size(),
                    exponent);
    if (value == 0 || (exponent >= kLeastFixedExponent && exponent <= kMostFixedExponent)) {
      result =
          std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
      if (result.ec != std::errc()) return;
      end = result.ptr;
    }
    const std::string_view written(text.data(), static_cast<std::size_t>(end - text.data()));
    out_ += written;
    if (written.find_first_of(".e") == std::string_view::npos) out_ += ".0";
  }
  void Text(std::string_view text) {
    Separate();
    out_ += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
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
  void Pairs(const std::vector<PairOdds>& pairs) {
    Open('[');
    for (const PairOdds& p : pairs) {
      Open('{');
      Key("first");
      Integer(p.first);
      Key("second");
      Integer(p.second);
      Key("odds");
      Real(p.odds);
      Close('}');
    }
    Close(']');
  }
  std::string Take() { return std::move(out_); }

 private:
  static constexpr std::size_t kTypicalRaceBytes = 16384;
  static constexpr std::size_t kNumberBytes = 400;  // the widest fixed text of a double
  static constexpr double kLargestOneDecimal = 1e9;
  static constexpr double kTenths = 10.0;
  static constexpr long long kTenthsPerUnit = 10;
  static constexpr int kLeastFixedExponent = -4;
  static constexpr int kMostFixedExponent = 14;

  // The common case, odds as the files hold them: a value that is exactly
  // the double of a one-decimal text, written as that text. IEEE division is
  // correctly rounded, so tenths / 10 is that double; no shorter text can
  // give it at these magnitudes, so it is also the shortest.
  bool OneDecimal(double value) {
    if (!(std::fabs(value) < kLargestOneDecimal)) return false;
    const auto tenths = static_cast<long long>(std::llround(value * kTenths));
    if (static_cast<double>(tenths) / kTenths != value) return false;
    if (std::signbit(value)) out_ += '-';
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    Append(magnitude / kTenthsPerUnit);
    out_ += '.';
    out_ += static_cast<char>('0' + magnitude % kTenthsPerUnit);
    return true;
  }

  // A comma before every value but the first of its object or array; none
  // after a key.
  void Separate() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (!first_) out_ += ',';
    first_ = false;
  }
  template <typename Number>
  void Append(Number value) {
    std::array<char, kNumberBytes> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc()) out_.append(text.data(), end);
  }

  std::string out_;
  bool first_ = true;
  bool afterKey_ = false;
};

}  // namespace

std::string RaceNameText(std::string_view name) {
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const auto control = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
  };
  const auto printableAscii = [&control](char c) {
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
  for (const char c : valid) {
    if (control(c)) {
      text += kReplacement;
    } else {
      text += c;
    }
  }
  return text;
}

Json RaceToJson(const RaceRecord& race) {
  Json object{{"format", kSchemaFormat}, {"race", RaceNameText(race.race)}};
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
  return object;
}

std::string RaceJsonLine(const RaceRecord& race) {
  JsonLine line;
  line.Open('{');
  line.Key("format");
  line.Text(kSchemaFormat);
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
  line.Close('}');
  return line.Take();
}

RaceRecord RaceFromJson(const Json& value) {
  const Reader r({"", "", -1, ""});
  const Json& object = r.Object(value);
  r.OnlyMembers(object, {"format", "race", "z", "u"});
  const Json& format = r.Member(object, "format");
  if (!format.is_string() || format.get<std::string>() != kSchemaFormat) {
    r.Refuse("format", "must be \"" + std::string(kSchemaFormat) + "\"");
  }
  RaceRecord race;
  const Json& name = r.Member(object, "race");
  if (!name.is_string()) r.Refuse("race", "must be a string");
  race.race = name.get<std::string>();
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
  if (!race.z && !race.u) r.Refuse("", "a race needs \"z\", \"u\" or both");
  return race;
}

}  // namespace odds_io
