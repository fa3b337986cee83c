#include "forms/race_json_events.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "forms/race_input.h"
#include "forms/race_json.h"

namespace odds_io {

namespace {

// Where the parser is in a race: each object and array of the schema.
enum class Scope : std::uint8_t { Race, ZPart, UPart, Header, Name, Horses, Horse, Pairs, Pair };

// The members of each object of the schema, by their place in these lists.
constexpr std::array<std::string_view, 4> kRaceMembers = {"format", "race", "z", "u"};
enum RaceMember : int { kFormat, kRaceName, kZ, kU };
constexpr std::array<std::string_view, 3> kZMembers = {"header", "horses", "bracket_quinella"};
enum ZMember : int { kZHeader, kHorses, kBracketQuinella };
constexpr std::array<std::string_view, 2> kUMembers = {"header", "quinella"};
enum UMember : int { kUHeader, kQuinella };
constexpr std::array<std::string_view, 11> kHeaderMembers = {
    "year",        "month", "day",    "place", "meeting",    "day_of_meeting",
    "race_number", "hour",  "minute", "name",  "horse_count"};
enum HeaderMember : int {
  kYear,
  kMonth,
  kDay,
  kPlace,
  kMeeting,
  kDayOfMeeting,
  kRaceNumber,
  kHour,
  kMinute,
  kName,
  kHorseCount
};
constexpr std::array<std::string_view, 4> kHorseMembers = {"horse", "win", "place_min",
                                                           "place_max"};
enum HorseMember : int { kHorse, kWin, kPlaceMin, kPlaceMax };
constexpr std::array<std::string_view, 3> kPairMembers = {"first", "second", "odds"};
enum PairMember : int { kFirst, kSecond, kOdds };

// Nesting of the schema: race, part, header, name.
constexpr std::size_t kDeepestScope = 4;

std::span<const std::string_view> MembersOf(Scope scope) {
  switch (scope) {
    case Scope::Race:
      return kRaceMembers;
    case Scope::ZPart:
      return kZMembers;
    case Scope::UPart:
      return kUMembers;
    case Scope::Header:
      return kHeaderMembers;
    case Scope::Horse:
      return kHorseMembers;
    case Scope::Pair:
      return kPairMembers;
    case Scope::Name:
    case Scope::Horses:
    case Scope::Pairs:
      break;
  }
  return {};
}

constexpr std::uint32_t Bit(int member) {
  return std::uint32_t{1} << static_cast<unsigned>(member);
}

constexpr std::uint32_t AllOf(std::size_t members) {
  return (std::uint32_t{1} << members) - 1;
}

// The members an object must have, the race's part aside (one of z and u).
std::uint32_t RequiredOf(Scope scope) {
  if (scope == Scope::Race) return Bit(kFormat) | Bit(kRaceName);
  return AllOf(MembersOf(scope).size());
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The parser's events (nlohmann's SAX interface) into a race; any event the
// plain schema has not stops the parse.
class RaceEvents {
 public:
  bool null() { return false; }
  bool boolean(bool) { return false; }
  bool binary(Json::binary_t&) { return false; }
  bool number_integer(std::int64_t value) {
    const bool fits =
        value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    return Numeric(fits, static_cast<int>(fits ? value : 0), static_cast<double>(value));
  }
  bool number_unsigned(std::uint64_t value) {
    const bool fits = value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    return Numeric(fits, static_cast<int>(fits ? value : 0), static_cast<double>(value));
  }
  bool number_float(double value, const std::string&) { return Numeric(false, 0, value); }
  bool string(std::string& value);
  bool key(std::string& name);
  bool start_object(std::size_t);
  bool start_array(std::size_t);
  bool end_object();
  bool end_array();
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  // The race, once its object closed.
  std::optional<RaceRecord> Take() {
    if (!done_) return std::nullopt;
    return std::move(race_);
  }

 private:
  struct Frame {
    Scope scope;
    std::uint32_t seen = 0;  // the members given so far
    int member = -1;         // the one being read
  };

  // The member of an object whose value comes next; -1 in an array.
  int Member() const { return depth_ == 0 ? -1 : frames_[depth_ - 1].member; }
  Scope Current() const { return frames_[depth_ - 1].scope; }
  bool Counted() { return ++values_ <= kMostJsonValues; }
  bool Push(Scope scope) {
    if (depth_ == kDeepestScope) return false;
    frames_[depth_++] = Frame{scope};
    return true;
  }
  bool Numeric(bool fits, int whole, double real);

  RaceRecord race_;
  RaceHeader* header_ = nullptr;            // the part's, while it is read
  std::vector<PairOdds>* pairs_ = nullptr;  // the list being read
  std::array<Frame, kDeepestScope> frames_{};
  std::size_t depth_ = 0;
  std::size_t nameParts_ = 0;
  std::size_t values_ = 0;
  bool done_ = false;
};

bool RaceEvents::Numeric(bool fits, int whole, double real) {
  if (depth_ == 0 || !Counted()) return false;
  const int member = Member();
  switch (Current()) {
    case Scope::Header:
      if (!fits) return false;
      switch (member) {
        case kYear:
          header_->year = whole;
          return true;
        case kMonth:
          header_->month = whole;
          return true;
        case kDay:
          header_->day = whole;
          return true;
        case kMeeting:
          header_->meeting = whole;
          return true;
        case kDayOfMeeting:
          header_->dayOfMeeting = whole;
          return true;
        case kRaceNumber:
          header_->raceNumber = whole;
          return true;
        case kHour:
          header_->hour = whole;
          return true;
        case kMinute:
          header_->minute = whole;
          return true;
        case kHorseCount:
          header_->horseCount = whole;
          return true;
        default:
          return false;
      }
    case Scope::Horse: {
      HorseOdds& horse = race_.z->horses.back();
      switch (member) {
        case kHorse:
          horse.horse = whole;
          return fits;
        case kWin:
          horse.win = real;
          return true;
        case kPlaceMin:
          horse.placeMin = real;
          return true;
        case kPlaceMax:
          horse.placeMax = real;
          return true;
        default:
          return false;
      }
    }
    case Scope::Pair: {
      PairOdds& pair = pairs_->back();
      switch (member) {
        case kFirst:
          pair.first = whole;
          return fits;
        case kSecond:
          pair.second = whole;
          return fits;
        case kOdds:
          pair.odds = real;
          return true;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}

bool RaceEvents::string(std::string& value) {
  if (depth_ == 0 || !Counted()) return false;
  switch (Current()) {
    case Scope::Race:
      if (Member() == kFormat) return value == kSchemaFormat;
      if (Member() != kRaceName) return false;
      race_.race = std::move(value);
      return true;
    case Scope::Header:
      if (Member() != kPlace) return false;
      header_->place = Trimmed(std::move(value));
      return true;
    case Scope::Name:
      if (nameParts_ == kNameParts) return false;
      header_->name[nameParts_++] = Trimmed(std::move(value));
      return true;
    default:
      return false;
  }
}

bool RaceEvents::key(std::string& name) {
  Frame& frame = frames_[depth_ - 1];
  const std::span<const std::string_view> members = MembersOf(frame.scope);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i] != name) continue;
    const int member = static_cast<int>(i);
    if ((frame.seen & Bit(member)) != 0) return false;  // given twice
    frame.seen |= Bit(member);
    frame.member = member;
    return true;
  }
  return false;
}

bool RaceEvents::start_object(std::size_t) {
  if (depth_ == 0) return !done_ && Push(Scope::Race);
  if (!Counted()) return false;
  switch (Current()) {
    case Scope::Race:
      if (Member() == kZ) {
        race_.z.emplace();
        return Push(Scope::ZPart);
      }
      if (Member() == kU) {
        race_.u.emplace();
        return Push(Scope::UPart);
      }
      return false;
    case Scope::ZPart:
      if (Member() != kZHeader) return false;
      header_ = &race_.z->header;
      return Push(Scope::Header);
    case Scope::UPart:
      if (Member() != kUHeader) return false;
      header_ = &race_.u->header;
      return Push(Scope::Header);
    case Scope::Horses:
      race_.z->horses.emplace_back();
      return Push(Scope::Horse);
    case Scope::Pairs:
      pairs_->emplace_back();
      return Push(Scope::Pair);
    default:
      return false;
  }
}

bool RaceEvents::start_array(std::size_t) {
  if (depth_ == 0 || !Counted()) return false;
  switch (Current()) {
    case Scope::Header:
      if (Member() != kName) return false;
      nameParts_ = 0;
      return Push(Scope::Name);
    case Scope::ZPart:
      if (Member() == kHorses) return Push(Scope::Horses);
      if (Member() != kBracketQuinella) return false;
      pairs_ = &race_.z->bracketQuinella;
      return Push(Scope::Pairs);
    case Scope::UPart:
      if (Member() != kQuinella) return false;
      pairs_ = &race_.u->quinella;
      return Push(Scope::Pairs);
    default:
      return false;
  }
}

bool RaceEvents::end_object() {
  const Frame& frame = frames_[depth_ - 1];
  const std::uint32_t required = RequiredOf(frame.scope);
  if ((frame.seen & required) != required) return false;
  if (frame.scope == Scope::Race) {
    if ((frame.seen & (Bit(kZ) | Bit(kU))) == 0) return false;
    done_ = true;
  }
  --depth_;
  return true;
}

bool RaceEvents::end_array() {
  if (Current() == Scope::Name && nameParts_ != kNameParts) return false;
  --depth_;
  return true;
}

}  // namespace

std::optional<RaceRecord> PlainRaceFromJson(std::string_view text) {
  RaceEvents events;
  if (!Json::sax_parse(text.begin(), text.end(), &events, nlohmann::json::input_format_t::json,
                       true)) {
    return std::nullopt;
  }
  return events.Take();
}

}  // namespace odds_io
