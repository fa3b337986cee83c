#include "forms/race_json_events.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>

#include "forms/race_input.h"
#include "forms/race_json.h"
#include "text/utf8.h"

namespace odds_io {

namespace {

// Where the parser is in a race: each object and array of the schema.
enum class Scope : std::uint8_t {
  Race,
  ZPart,
  UPart,
  Header,
  Name,
  Horses,
  Horse,
  Pairs,
  Pair,
  PoolPart,
  Combos,
  Combo,
  Totals
};

// The members of each object of the schema, by their place in these lists.
// A race's new pools are named by the pool table, in the order of their
// kinds here.
constexpr std::array<oddsfile::FileKind, 5> kPoolKinds = {
    oddsfile::FileKind::W, oddsfile::FileKind::E, oddsfile::FileKind::T, oddsfile::FileKind::S,
    oddsfile::FileKind::B};
enum RaceMember : int {
  kFormat,
  kRaceName,
  kZ,
  kU,
  kFirstPool,
  kTotals = kFirstPool + static_cast<int>(kPoolKinds.size())
};
const std::array<std::string_view, kTotals + 1>& RaceMembers() {
  static const std::array<std::string_view, kTotals + 1> kMembers = [] {
    std::array<std::string_view, kTotals + 1> members = {"format", "race", "z", "u"};
    for (std::size_t i = 0; i < kPoolKinds.size(); ++i) {
      members[kFirstPool + i] = oddsfile::NameOf(PoolOfPart(kPoolKinds[i]));
    }
    members[kTotals] = kTotalsMember;
    return members;
  }();
  return kMembers;
}
constexpr std::array<std::string_view, 2> kPoolPartMembers = {"header", "odds"};
enum PoolPartMember : int { kPoolHeader, kPoolOdds };
constexpr std::array<std::string_view, 8> kComboMembers = {
    "first", "second", "third", "odds", "odds_min", "odds_max", kStatusMember, kScratchedMember};
enum ComboMember : int {
  kComboFirst,
  kComboSecond,
  kComboThird,
  kComboOdds,
  kComboOddsMin,
  kComboOddsMax,
  kComboStatus,
  kComboScratched
};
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

// Nesting of the schema: race, part, header, name (or race, part, list,
// record).
constexpr std::size_t kDeepestScope = 4;

std::span<const std::string_view> MembersOf(Scope scope) {
  switch (scope) {
    case Scope::Race:
      return RaceMembers();
    case Scope::PoolPart:
      return kPoolPartMembers;
    case Scope::Combo:
      return kComboMembers;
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
    case Scope::Combos:
    case Scope::Totals:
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

// The members an object must have, the race's parts aside (at least one),
// a combination's by its pool aside (RequiredComboMembers).
std::uint32_t RequiredOf(Scope scope) {
  if (scope == Scope::Race) return Bit(kFormat) | Bit(kRaceName);
  if (scope == Scope::Combo || scope == Scope::Totals) return 0;
  return AllOf(MembersOf(scope).size());
}

// The members a combination of a kind's pool must have, and those it may.
std::uint32_t RequiredComboMembers(oddsfile::FileKind kind) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(PoolOfPart(kind));
  if (info.range) {
    return Bit(kComboFirst) | Bit(kComboSecond) | Bit(kComboOddsMin) | Bit(kComboOddsMax);
  }
  const std::uint32_t pair = Bit(kComboFirst) | Bit(kComboSecond) | Bit(kComboOdds);
  return info.numbers == 3 ? pair | Bit(kComboThird) : pair;
}
std::uint32_t AllowedComboMembers(oddsfile::FileKind kind) {
  return RequiredComboMembers(kind) | Bit(kComboStatus) | Bit(kComboScratched);
}

// The status a record's names give; none for a name of no status, or a
// detail without the status it belongs to.
std::optional<oddsfile::OddsStatus> StatusOfNames(std::optional<std::string_view> status,
                                                  std::optional<std::string_view> detail) {
  using oddsfile::OddsStatus;
  if (status == kScratchedStatus) {
    if (!detail || *detail == kBeforeSale) return OddsStatus::ScratchedBefore;
    if (*detail == kAfterSale) return OddsStatus::ScratchedAfter;
    return std::nullopt;
  }
  if (detail) return std::nullopt;
  if (!status) return OddsStatus::Given;
  if (*status == kNoVotesStatus) return OddsStatus::NoVotes;
  if (*status == kAtLeastStatus) return OddsStatus::AtLeast;
  return std::nullopt;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// A JSON reader's events (named as in nlohmann's SAX interface) into a race;
// any event the plain schema has not stops the reading.
class RaceEvents {
 public:
  bool number_integer(std::int64_t value) {
    const bool fits =
        value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    return Numeric(fits, static_cast<int>(fits ? value : 0), static_cast<double>(value));
  }
  bool number_unsigned(std::uint64_t value) {
    const bool fits = value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    return Numeric(fits, static_cast<int>(fits ? value : 0), static_cast<double>(value));
  }
  bool number_float(double value) { return Numeric(false, 0, value); }
  // A whole number too long for an int: only a pool's sales take one.
  bool number_amount(std::int64_t value);
  bool string(std::string_view value);
  bool key(std::string_view name);
  bool start_object(std::size_t);
  bool start_array(std::size_t);
  bool end_object();
  bool end_array();

  // The race, once its object closed; none for totals without a part to
  // take the header of, which the full reading refuses.
  std::optional<RaceRecord> Take() {
    if (!done_) return std::nullopt;
    if (race_.m && KindsOf(race_).Size() == 1) return std::nullopt;
    GiveTotalsTheirHeader(race_);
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

  bool Amount(std::int64_t yen);
  bool StartPoolPart(oddsfile::FileKind kind);
  bool EndCombo();

  RaceRecord race_;
  RaceHeader* header_ = nullptr;            // the part's, while it is read
  std::vector<PairOdds>* pairs_ = nullptr;  // the list being read
  // The new pool's part being read: its kind, and its list.
  oddsfile::FileKind poolKind_ = oddsfile::FileKind::W;
  std::vector<WideOdds>* wide_ = nullptr;
  std::vector<ComboOdds>* combos_ = nullptr;
  // The status names of the combination being read, as given.
  std::optional<std::string_view> status_;
  std::optional<std::string_view> scratched_;
  bool firstSchema_ = false;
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
    case Scope::Combo:
      if (wide_ != nullptr) {
        WideOdds& wide = wide_->back();
        switch (member) {
          case kComboFirst:
            wide.first = whole;
            return fits;
          case kComboSecond:
            wide.second = whole;
            return fits;
          case kComboOddsMin:
            wide.low = real;
            return true;
          case kComboOddsMax:
            wide.high = real;
            return true;
          default:
            return false;
        }
      } else {
        ComboOdds& combo = combos_->back();
        switch (member) {
          case kComboFirst:
            combo.first = whole;
            return fits;
          case kComboSecond:
            combo.second = whole;
            return fits;
          case kComboThird:
            combo.third = whole;
            return fits;
          case kComboOdds:
            combo.odds = real;
            return true;
          default:
            return false;
        }
      }
    case Scope::Totals:
      return fits && Amount(whole);
    default:
      return false;
  }
}

bool RaceEvents::number_amount(std::int64_t value) {
  if (depth_ == 0 || !Counted() || Current() != Scope::Totals) return false;
  return Amount(value);
}

bool RaceEvents::Amount(std::int64_t yen) {
  const auto pool = static_cast<oddsfile::Pool>(Member());
  race_.m->totals.push_back({pool, yen});
  return true;
}

bool RaceEvents::StartPoolPart(oddsfile::FileKind kind) {
  poolKind_ = kind;
  wide_ = nullptr;
  combos_ = nullptr;
  ForEachPartSlot(race_, [this, kind](oddsfile::FileKind each, auto& slot) {
    using Part = typename std::decay_t<decltype(slot)>::value_type;
    if constexpr (std::is_same_v<Part, WPart>) {
      if (each != kind) return;
      slot.emplace();
      header_ = &slot->header;
      wide_ = &slot->wide;
    } else if constexpr (std::is_same_v<Part, PoolPart>) {
      if (each != kind) return;
      slot.emplace();
      header_ = &slot->header;
      combos_ = &slot->odds;
    }
  });
  return Push(Scope::PoolPart);
}

bool RaceEvents::EndCombo() {
  const std::optional<oddsfile::OddsStatus> status = StatusOfNames(status_, scratched_);
  if (!status) return false;
  if (wide_ != nullptr) {
    wide_->back().status = *status;
  } else {
    combos_->back().status = *status;
  }
  return true;
}

bool RaceEvents::string(std::string_view value) {
  if (depth_ == 0 || !Counted()) return false;
  switch (Current()) {
    case Scope::Race:
      if (Member() == kFormat) {
        firstSchema_ = value == kFirstSchemaFormat;
        return firstSchema_ || value == kSecondSchemaFormat;
      }
      if (Member() != kRaceName) return false;
      race_.race = value;
      return true;
    case Scope::Combo:
      if (Member() == kComboStatus) {
        status_ = value;
        return true;
      }
      if (Member() != kComboScratched) return false;
      scratched_ = value;
      return true;
    case Scope::Header:
      if (Member() != kPlace) return false;
      header_->place = Trimmed(value);
      return true;
    case Scope::Name:
      if (nameParts_ == kNameParts) return false;
      header_->name[nameParts_++] = Trimmed(value);
      return true;
    default:
      return false;
  }
}

bool RaceEvents::key(std::string_view name) {
  Frame& frame = frames_[depth_ - 1];
  if (frame.scope == Scope::Totals) {
    const std::optional<oddsfile::Pool> pool = oddsfile::PoolFromName(name);
    if (!pool) return false;
    const int member = static_cast<int>(*pool);
    if ((frame.seen & Bit(member)) != 0) return false;  // given twice
    frame.seen |= Bit(member);
    frame.member = member;
    return true;
  }
  const std::span<const std::string_view> members = MembersOf(frame.scope);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i] != name) continue;
    const int member = static_cast<int>(i);
    if ((frame.seen & Bit(member)) != 0) return false;  // given twice
    if (frame.scope == Scope::Combo && (AllowedComboMembers(poolKind_) & Bit(member)) == 0) {
      return false;
    }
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
      if (Member() >= kFirstPool && Member() < kTotals) {
        return StartPoolPart(kPoolKinds[static_cast<std::size_t>(Member() - kFirstPool)]);
      }
      if (Member() == kTotals) {
        race_.m.emplace();
        return Push(Scope::Totals);
      }
      return false;
    case Scope::PoolPart:
      if (Member() != kPoolHeader) return false;
      return Push(Scope::Header);
    case Scope::Combos:
      if (wide_ != nullptr) {
        wide_->emplace_back();
      } else {
        combos_->emplace_back();
      }
      status_.reset();
      scratched_.reset();
      return Push(Scope::Combo);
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
    case Scope::PoolPart:
      if (Member() != kPoolOdds) return false;
      return Push(Scope::Combos);
    default:
      return false;
  }
}

bool RaceEvents::end_object() {
  const Frame& frame = frames_[depth_ - 1];
  const std::uint32_t required = RequiredOf(frame.scope);
  if ((frame.seen & required) != required) return false;
  if (frame.scope == Scope::Combo) {
    const std::uint32_t needed = RequiredComboMembers(poolKind_);
    if ((frame.seen & needed) != needed || !EndCombo()) return false;
  }
  if (frame.scope == Scope::Race) {
    std::uint32_t parts = Bit(kZ) | Bit(kU);
    for (int pool = kFirstPool; pool < kTotals; ++pool) parts |= Bit(pool);
    if ((frame.seen & parts) == 0) return false;
    // The first schema has the Z and U files alone.
    if (firstSchema_ && (frame.seen & ~(Bit(kFormat) | Bit(kRaceName) | Bit(kZ) | Bit(kU))) != 0) {
      return false;
    }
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

// Reads the plain JSON a race is written in, handing its events on as
// nlohmann's parser does, at several times its speed: strings without
// escapes, numbers of the usual forms. At anything else it stops, and the
// text goes to nlohmann's parser, which takes all of JSON and names faults.
// Whole numbers of up to kPlainDigits digits are given as integers, other
// numbers as reals read with std::from_chars, which rounds as strtod does.
class PlainJson {
 public:
  PlainJson(std::string_view text, RaceEvents& events)
      : at_(text.data()), end_(text.data() + text.size()), events_(events) {}

  // True when the whole text was one value the events took.
  bool Read() {
    Blanks();
    if (!Value(0)) return false;
    Blanks();
    return at_ == end_;
  }

 private:
  // Fewer digits than any int overflows at, and than an int64 does.
  static constexpr std::ptrdiff_t kPlainDigits = 9;
  static constexpr std::ptrdiff_t kAmountDigits = 18;
  static constexpr unsigned char kFirstNonAscii = 0x80;
  static constexpr unsigned char kFirstPrintable = 0x20;

  // Whole numbers of up to 15 digits, and powers of ten up to 10^22, are
  // exact in a double.
  static constexpr std::ptrdiff_t kExactDigits = 15;
  static constexpr std::array<double, 23> kPowersOfTen = {
      1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  static constexpr int kDecimal = 10;

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void Blanks() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n')) ++at_;
  }
  bool Take(char c) {
    Blanks();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  bool Next(char c) {
    Blanks();
    return at_ != end_ && *at_ == c;
  }

  bool Value(std::size_t depth) {
    if (depth > kDeepestScope) return false;
    Blanks();
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        ++at_;
        return Object(depth);
      case '[':
        ++at_;
        return Array(depth);
      case '"':
        return String(text_) && events_.string(text_);
      default:
        return Number();
    }
  }

  bool Object(std::size_t depth) {
    if (!events_.start_object(0)) return false;
    if (Take('}')) return events_.end_object();
    do {
      if (!Next('"') || !String(text_) || !events_.key(text_) || !Take(':') || !Value(depth + 1)) {
        return false;
      }
    } while (Take(','));
    return Take('}') && events_.end_object();
  }

  bool Array(std::size_t depth) {
    if (!events_.start_array(0)) return false;
    if (Take(']')) return events_.end_array();
    do {
      if (!Value(depth + 1)) return false;
    } while (Take(','));
    return Take(']') && events_.end_array();
  }

  // A string without escapes or control bytes, its UTF-8 well formed.
  bool String(std::string_view& into) {
    ++at_;  // the opening quote
    const char* begin = at_;
    while (at_ != end_ && *at_ != '"') {
      const auto byte = static_cast<unsigned char>(*at_);
      if (byte == '\\' || byte < kFirstPrintable) return false;
      if (byte < kFirstNonAscii) {
        ++at_;
      } else if (!Utf8Character()) {
        return false;
      }
    }
    if (at_ == end_) return false;
    into = std::string_view(begin, static_cast<std::size_t>(at_ - begin));
    ++at_;
    return true;
  }

  // One well-formed character of two to four bytes (no overlong form, no
  // surrogate, nothing above U+10FFFF), as the project's UTF-8 reader takes it.
  bool Utf8Character() {
    std::string_view rest(at_, static_cast<std::size_t>(end_ - at_));
    if (!text::TakeUtf8CodePoint(rest)) return false;
    at_ = end_ - rest.size();
    return true;
  }

  // A number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number() {
    const char* begin = at_;
    const char* p = at_;
    const bool negative = p != end_ && *p == '-';
    if (negative) ++p;
    const char* digits = p;
    if (p == end_ || !IsDigit(*p)) return false;
    if (*p == '0') {
      ++p;
    } else {
      while (p != end_ && IsDigit(*p)) ++p;
    }
    const std::ptrdiff_t wholeDigits = p - digits;
    bool real = false;
    const char* fraction = nullptr;
    if (p != end_ && *p == '.') {
      ++p;
      fraction = p;
      if (p == end_ || !IsDigit(*p)) return false;
      while (p != end_ && IsDigit(*p)) ++p;
      real = true;
    }
    const char* fractionEnd = p;
    bool exponent = false;
    if (p != end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p != end_ && (*p == '+' || *p == '-')) ++p;
      if (p == end_ || !IsDigit(*p)) return false;
      while (p != end_ && IsDigit(*p)) ++p;
      real = true;
      exponent = true;
    }
    at_ = p;
    // Odds as they are written, "12.3": the digits as a whole number, exact
    // in a double, over a power of ten, also exact; one division rounds
    // the quotient as reading the decimal does.
    if (real && !exponent) {
      const std::ptrdiff_t decimals = fractionEnd - fraction;
      if (wholeDigits + decimals <= kExactDigits && decimals < std::ssize(kPowersOfTen)) {
        std::int64_t whole = 0;
        for (const char* d = digits; d != fractionEnd; ++d) {
          if (d != fraction - 1) whole = whole * kDecimal + (*d - '0');
        }
        const double magnitude =
            static_cast<double>(whole) / kPowersOfTen[static_cast<std::size_t>(decimals)];
        return events_.number_float(negative ? -magnitude : magnitude);
      }
    }
    if (!real) {
      if (wholeDigits > kPlainDigits) {
        // Sales in yen run past an int; nothing else takes such a number.
        if (negative || wholeDigits > kAmountDigits) return false;
        std::int64_t amount = 0;
        for (const char* d = digits; d != p; ++d) amount = amount * kDecimal + (*d - '0');
        return events_.number_amount(amount);
      }
      int value = 0;
      for (const char* d = digits; d != p; ++d) value = value * kDecimal + (*d - '0');
      return negative ? events_.number_integer(-value)
                      : events_.number_unsigned(static_cast<std::uint64_t>(value));
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, p, value);
    if (error != std::errc() || end != p || !std::isfinite(value)) return false;
    return events_.number_float(value);
  }

  const char* at_;
  const char* end_;
  RaceEvents& events_;
  std::string_view text_;  // the string or key being handed on
};

}  // namespace

std::optional<RaceRecord> PlainRaceFromJson(std::string_view text) {
  RaceEvents events;
  if (!PlainJson(text, events).Read()) return std::nullopt;
  return events.Take();
}

}  // namespace odds_io
