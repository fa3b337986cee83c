/*
 * Turns race records into JSON and back. Reading is strict: each object is tested for its type and
 * for unknown members before its values are taken, and the first fault ends the reading with a
 * Refusal. A Reader carries the position of the object being read, and its checks add the name of
 * the field, so a message points to the right place only if the matching Reader is used. Whether
 * numbers make sense, as for a month of 13, is not tested here.
 */
#include "cli/race_json.h"

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "cli/odds_file_writer.h"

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
  // The position is a part, a list, an index and a field. The index is -1 outside a list, and the
  // field stays empty until Refuse fills it in.
  explicit Reader(FieldRef at) : at_(std::move(at)) {}

  [[noreturn]] void Refuse(std::string_view field, const std::string& what) const {
    // Works on a copy, since the same Reader goes on to serve the other fields of its object.
    FieldRef ref = at_;
    ref.field = std::string(field);
    throw Refusal(ref, what);
  }

  // Returns the value it was given, so that the check can stand where the object is first named.
  const Json& Object(const Json& value) const {
    if (!value.is_object()) Refuse("", "must be an object");
    return value;
  }

  // Refuses unknown names, so that a misspelled member is reported and not ignored. Missing
  // members are left to Member.
  void OnlyMembers(const Json& object, std::initializer_list<std::string_view> names) const {
    for (const auto& [key, member] : object.items()) {
      bool known = false;
      for (const std::string_view name : names) known = known || key == name;
      if (!known) Refuse(key, "is not a member of the schema");
    }
  }

  // The reference points into the object, which must outlive it.
  const Json& Member(const Json& object, std::string_view name) const {
    const auto found = object.find(name);
    if (found == object.end()) Refuse(name, "is missing");
    return *found;
  }

  // Takes whole numbers that fit an int. The parser stores 7 as unsigned, -7 as signed and 7.0 as
  // floating point, so 7.0 is refused even though its value is whole.
  int Integer(const Json& object, std::string_view name) const {
    const Json& value = Member(object, name);
    constexpr std::int64_t kMost = std::numeric_limits<int>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<int>::min();
    // Unsigned values must be handled first: one above the signed 64-bit range would turn negative
    // if read as int64_t, and could then pass for a small number.
    if (value.is_number_unsigned()) {
      const auto number = value.get<std::uint64_t>();
      // 3000000000 is more than the 2147483647 a 32-bit int can hold, so it is refused here and
      // not cut down by the cast.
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
    // Whole numbers are taken too, so 3 reads as 3.0; null and numbers in quotes are refused.
    if (!value.is_number()) Refuse(name, "must be a number");
    return value.get<double>();
  }

  // Takes the value itself and not its object, so it also serves the entries of the name array;
  // the name is used only in the message. Trailing spaces are dropped, as when reading CSV.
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
  // Must come before the loop, which writes to header.name by index and relies on there being
  // exactly kNameParts entries.
  if (name.size() != kNameParts) r.Refuse("name", "must hold three texts");
  for (std::size_t i = 0; i < name.size(); ++i) {
    header.name[i] = r.Text(name[i], "name[" + std::to_string(i) + "]");
  }
  header.horseCount = r.Integer(h, "horse_count");
  return header;
}

// Reads either pair list; part and list serve only to tell where a fault is. Each pair gets its
// own Reader, so a fault in the third one is reported at index 2.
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

}  // namespace

Json RaceToJson(const RaceRecord& race) {
  Json object{{"format", kSchemaFormat}, {"race", race.race}};
  // An absent part is left out and not written as null. RaceFromJson depends on this, as it takes
  // a "z" that is null for a part that is not an object.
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
  // Texts stay UTF-8; a byte that is not becomes U+FFFD rather than an error.
  return RaceToJson(race).dump(-1, ' ', false, Json::error_handler_t::replace);
}

RaceRecord RaceFromJson(const Json& value) {
  const Reader r({"", "", -1, ""});
  const Json& object = r.Object(value);
  r.OnlyMembers(object, {"format", "race", "z", "u"});
  const Json& format = r.Member(object, "format");
  // The type is tested first because get would throw the library's own exception for a value that
  // is no string, instead of a Refusal.
  if (!format.is_string() || format.get<std::string>() != kSchemaFormat) {
    r.Refuse("format", "must be \"" + std::string(kSchemaFormat) + "\"");
  }
  RaceRecord race;
  const Json& name = r.Member(object, "race");
  if (!name.is_string()) r.Refuse("race", "must be a string");
  // The race's name is kept as it stands; unlike the header texts, it does not lose its trailing
  // spaces.
  race.race = name.get<std::string>();
  if (const auto z = object.find("z"); z != object.end()) {
    const Reader zr({"z", "", -1, ""});
    const Json& part = zr.Object(*z);
    // All three members are required once "z" is there. A file without odds of one kind must still
    // give an empty array for it.
    zr.OnlyMembers(part, {"header", "horses", "bracket_quinella"});
    ZPart zPart;
    zPart.header = HeaderFromJson("z", zr.Member(part, "header"));
    const Json& horses = zr.Array(part, "horses");
    for (std::size_t i = 0; i < horses.size(); ++i) {
      const Reader hr({"z", "horses", static_cast<int>(i), ""});
      const Json& h = hr.Object(horses[i]);
      hr.OnlyMembers(h, {"horse", "win", "place_min", "place_max"});
      // Values in braces are evaluated from left to right, so the first fault in this order is the
      // one reported.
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
  // Either part may be missing but not both, since a record with neither would hold no header.
  if (!race.z && !race.u) r.Refuse("", "a race needs \"z\", \"u\" or both");
  return race;
}

}  // namespace odds_io
