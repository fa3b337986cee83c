#include "history/packed_odds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "history/sqlite_db.h"

namespace history {

namespace {

using oddsfile::OddsStatus;

// Numbers run from 1 to the most horses; a combination's key writes them in
// this base.
constexpr int kNumberBase = oddsfile::kMostHorses + 1;
constexpr std::size_t kKeys = static_cast<std::size_t>(kNumberBase) * kNumberBase * kNumberBase;

// The blob's first varint: its flags.
constexpr std::uint64_t kChangeFlag = 1;
// An exception's varint: the gap from the previous one, then its code.
constexpr int kCodeBits = 3;
constexpr std::uint64_t kCodeMask = (1u << kCodeBits) - 1;
// The codes of an exception: a status, or a combination the file did not give.
constexpr std::uint64_t kAbsentCode = 5;
constexpr std::array<OddsStatus, 4> kExceptionStatus = {
    OddsStatus::NoVotes, OddsStatus::ScratchedBefore, OddsStatus::ScratchedAfter,
    OddsStatus::AtLeast};

constexpr int kVarintBits = 7;
constexpr std::uint8_t kVarintMore = 0x80;
constexpr std::uint8_t kVarintPayload = 0x7f;
constexpr int kMostVarintShift = 63;
// Spreads a value's sign over every bit, so that small changes either way
// take few bytes.
constexpr int kSignShift = 63;

const oddsfile::SectionLayout& SectionOf(oddsfile::Pool pool) {
  return oddsfile::LayoutOf(oddsfile::InfoOf(pool).file).sections[oddsfile::kCombinationSection];
}

std::size_t KeyOf(const CombinationOrder::Numbers& numbers) {
  std::size_t key = 0;
  for (const int n : numbers) key = key * kNumberBase + static_cast<std::size_t>(n);
  return key;
}

bool Fits(const CombinationOrder::Numbers& numbers) {
  for (const int n : numbers) {
    if (n < 0 || n >= kNumberBase) return false;
  }
  return true;
}

}  // namespace

// The units of an odds value, when it has no more decimals than its field.
std::optional<std::int64_t> UnitsOf(double odds, double scale) {
  constexpr double kMostUnits = 1e15;
  constexpr double kHalf = 0.5;
  const double scaled = odds * scale;
  if (!std::isfinite(scaled) || std::fabs(scaled) > kMostUnits) return std::nullopt;
  // Rounded half away from zero, as llround does, without its call: below
  // 2^52 a value less its whole part is exact.
  auto units = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(units);
  if (fraction >= kHalf) {
    ++units;
  } else if (fraction <= -kHalf) {
    --units;
  }
  if (static_cast<double>(units) / scale != odds) return std::nullopt;
  return units;
}

namespace {

void PutVarint(std::string& out, std::uint64_t value) {
  while (value > kVarintPayload) {
    out.push_back(static_cast<char>((value & kVarintPayload) | kVarintMore));
    value >>= kVarintBits;
  }
  out.push_back(static_cast<char>(value));
}

std::uint64_t ZigZag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> kSignShift);
}

std::int64_t UnZigZag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

[[noreturn]] void Damaged() {
  throw DamagedReading("a packed reading is damaged");
}

class VarintReader {
 public:
  explicit VarintReader(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Next() {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += kVarintBits) {
      if (at_ >= bytes_.size() || shift > kMostVarintShift) Damaged();
      const auto byte = static_cast<std::uint8_t>(bytes_[at_++]);
      value |= static_cast<std::uint64_t>(byte & kVarintPayload) << shift;
      if ((byte & kVarintMore) == 0) return value;
    }
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t at() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

double UnitsPerOdds(oddsfile::Pool pool) {
  for (const oddsfile::FieldLayout& field : SectionOf(pool).fields) {
    if (field.role == oddsfile::FieldRole::Odds) return std::pow(10.0, field.decimals);
  }
  return 1.0;
}

bool IsPackedPool(oddsfile::Pool pool) {
  const oddsfile::FileKind kind = oddsfile::InfoOf(pool).file;
  return kind != oddsfile::FileKind::Z && kind != oddsfile::FileKind::U &&
         kind != oddsfile::FileKind::M;
}

CombinationOrder::CombinationOrder(oddsfile::Pool pool, int horseCount)
    : pool_(pool), indexOf_(kKeys, 0) {
  const oddsfile::SectionLayout& section = SectionOf(pool);
  valuesPer_ = section.rangeLow >= 0 ? 2 : 1;
  const std::size_t k = oddsfile::NumbersPerRecord(section);
  const int highest = section.withinHorseCount ? std::clamp(horseCount, 0, oddsfile::kMostHorses)
                                               : section.highestNumber;
  Numbers numbers{};
  // Every tuple of k numbers from 1 to `highest` in lexicographic order,
  // kept where the pool's rules allow it.
  const auto allowed = [&] {
    for (std::size_t i = 0; i < k; ++i) {
      for (std::size_t j = i + 1; j < k; ++j) {
        if (section.ordered
                ? (!section.numbersMayRepeat && numbers[i] == numbers[j])
                : (section.numbersMayRepeat ? numbers[i] > numbers[j] : numbers[i] >= numbers[j])) {
          return false;
        }
      }
    }
    return true;
  };
  const auto visit = [&](const auto& self, std::size_t place) -> void {
    if (place == k) {
      if (!allowed()) return;
      combinations_.push_back(numbers);
      indexOf_[KeyOf(numbers)] = static_cast<std::uint16_t>(combinations_.size());
      return;
    }
    for (int n = 1; n <= highest; ++n) {
      numbers[place] = n;
      self(self, place + 1);
    }
    numbers[place] = 0;
  };
  if (highest > 0) visit(visit, 0);
}

const CombinationOrder& CombinationOrder::Of(oddsfile::Pool pool, int horseCount) {
  // Made at the first use, whole, so that recorders on several threads
  // share them safely.
  static const auto kOrders = [] {
    std::array<std::vector<CombinationOrder>, oddsfile::kPoolCount> orders;
    for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
      if (!IsPackedPool(info.pool)) continue;
      for (int n = 0; n <= oddsfile::kMostHorses; ++n) {
        orders[static_cast<std::size_t>(info.pool)].emplace_back(info.pool, n);
      }
    }
    return orders;
  }();
  return kOrders[static_cast<std::size_t>(pool)]
                [static_cast<std::size_t>(std::clamp(horseCount, 0, oddsfile::kMostHorses))];
}

std::optional<std::size_t> CombinationOrder::IndexOf(const Numbers& numbers) const {
  if (!Fits(numbers)) return std::nullopt;
  const std::uint16_t found = indexOf_[KeyOf(numbers)];
  if (found == 0) return std::nullopt;
  return found - 1u;
}

std::optional<PackedReading> PackRows(const CombinationOrder& order,
                                      const std::vector<OddsRow>& rows) {
  const double scale = UnitsPerOdds(order.pool());
  const bool range = order.valuesPer() == 2;
  PackedReading reading;
  reading.units.assign(order.size() * order.valuesPer(), 0);
  reading.status.assign(order.size(), OddsStatus::Given);
  reading.present.assign(order.size(), 0);
  for (const OddsRow& row : rows) {
    if (row.pool != order.pool() || row.oddsMax.has_value() != range) return std::nullopt;
    const std::optional<std::size_t> index =
        order.IndexOf({row.first, row.second.value_or(0), row.third.value_or(0)});
    if (!index || reading.present[*index] != 0) return std::nullopt;
    const std::size_t at = *index * order.valuesPer();
    const std::optional<std::int64_t> low = UnitsOf(row.odds, scale);
    if (!low) return std::nullopt;
    reading.units[at] = *low;
    if (range) {
      const std::optional<std::int64_t> high = UnitsOf(*row.oddsMax, scale);
      if (!high) return std::nullopt;
      reading.units[at + 1] = *high;
    }
    reading.status[*index] = row.status;
    reading.present[*index] = 1;
  }
  return reading;
}

std::vector<OddsRow> UnpackRows(const CombinationOrder& order, const PackedReading& reading) {
  const double scale = UnitsPerOdds(order.pool());
  const bool range = order.valuesPer() == 2;
  const bool triple = oddsfile::InfoOf(order.pool()).numbers == 3;
  std::vector<OddsRow> rows;
  rows.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (reading.present[i] == 0) continue;
    const CombinationOrder::Numbers& n = order.At(i);
    const std::size_t at = i * order.valuesPer();
    OddsRow row;
    row.pool = order.pool();
    row.first = n[0];
    row.second = n[1];
    if (triple) row.third = n[2];
    row.odds = static_cast<double>(reading.units[at]) / scale;
    if (range) row.oddsMax = static_cast<double>(reading.units[at + 1]) / scale;
    row.status = reading.status[i];
    rows.push_back(row);
  }
  return rows;
}

namespace {

// ---- How a value is foretold ----
//
// A pool's odds move together: money on a horse moves every combination of
// it, so a combination's change is close to a change of its group (the same
// numbers but the last) times a change of its last number. Each value is
// foretold from combinations before it in the order, on the plane a × b / d:
// `a` of its group, `b` of a group before with its last number, `d` of that
// group with a's last number. With a previous reading the plane is on the
// changes (new / old), else on the values themselves.

constexpr std::uint16_t kNone = 0xffff;
// Planes tried for a combination, the nearest first.
constexpr std::size_t kCandidates = 4;
// How far back a plane looks: combinations of its group, groups before.
constexpr std::size_t kGroupsBack = 2;
constexpr std::size_t kInGroupBack = 2;
// Foretold values are kept within what a double holds exactly.
constexpr double kMostForetold = 9007199254740992.0;  // 2^53
constexpr double kHalf = 0.5;

struct Plane {
  std::uint16_t a = kNone;
  std::uint16_t b = kNone;
  std::uint16_t d = kNone;
};

struct Plan {
  std::vector<std::array<Plane, kCandidates>> planes;
  // Where no plane can be used: the combination before it in its group,
  // and the one of the group before with its last number.
  std::vector<std::uint16_t> before;
  std::vector<std::uint16_t> above;
};

Plan MakePlan(const CombinationOrder& order) {
  const std::size_t k = oddsfile::InfoOf(order.pool()).numbers;
  const std::size_t last = k - 1;
  Plan plan;
  plan.planes.resize(order.size());
  plan.before.assign(order.size(), kNone);
  plan.above.assign(order.size(), kNone);
  // Each combination's group, and where each group starts.
  std::vector<std::size_t> groupOf(order.size());
  std::vector<std::size_t> groupStart;
  const auto sameGroup = [&](std::size_t x, std::size_t y) {
    for (std::size_t i = 0; i < last; ++i) {
      if (order.At(x)[i] != order.At(y)[i]) return false;
    }
    return true;
  };
  for (std::size_t c = 0; c < order.size(); ++c) {
    if (c == 0 || !sameGroup(c, c - 1)) groupStart.push_back(c);
    groupOf[c] = groupStart.size() - 1;
  }
  const auto inGroup = [&](std::size_t group, int lastNumber) -> std::uint16_t {
    CombinationOrder::Numbers numbers = order.At(groupStart[group]);
    numbers[last] = lastNumber;
    const std::optional<std::size_t> found = order.IndexOf(numbers);
    return found ? static_cast<std::uint16_t>(*found) : kNone;
  };
  for (std::size_t c = 0; c < order.size(); ++c) {
    const std::size_t group = groupOf[c];
    const int lastNumber = order.At(c)[last];
    if (c > groupStart[group]) plan.before[c] = static_cast<std::uint16_t>(c - 1);
    if (group > 0) plan.above[c] = inGroup(group - 1, lastNumber);
    std::size_t filled = 0;
    for (std::size_t back = 1; back <= kInGroupBack && filled < kCandidates; ++back) {
      if (c < groupStart[group] + back) break;
      const std::size_t a = c - back;
      for (std::size_t up = 1; up <= kGroupsBack && up <= group && filled < kCandidates; ++up) {
        const std::uint16_t b = inGroup(group - up, lastNumber);
        const std::uint16_t d = inGroup(group - up, order.At(a)[last]);
        if (b == kNone || d == kNone) continue;
        plan.planes[c][filled++] = {static_cast<std::uint16_t>(a), b, d};
      }
    }
  }
  return plan;
}

const Plan& PlanOf(const CombinationOrder& order) {
  // Made at a pool and horse count's first use, once, for every thread.
  struct Slot {
    std::once_flag made;
    std::unique_ptr<Plan> plan;
  };
  static std::array<std::array<Slot, oddsfile::kMostHorses + 1>, oddsfile::kPoolCount> slots;
  // An order's size tells its horse count: orders of one size are alike.
  std::size_t horses = 0;
  while (horses < oddsfile::kMostHorses &&
         CombinationOrder::Of(order.pool(), static_cast<int>(horses)).size() != order.size()) {
    ++horses;
  }
  Slot& slot = slots[static_cast<std::size_t>(order.pool())][horses];
  std::call_once(slot.made, [&] {
    slot.plan = std::make_unique<Plan>(
        MakePlan(CombinationOrder::Of(order.pool(), static_cast<int>(horses))));
  });
  return *slot.plan;
}

}  // namespace
namespace {

// What a value is foretold as, and the coder's context for it: 0 from a
// plane, 1 otherwise.
struct Foretold {
  std::int64_t units = 0;
  std::size_t context = 1;
};

constexpr std::size_t kPlaneContext = 0;
constexpr std::size_t kOtherContext = 1;
constexpr std::size_t kContexts = 2;

std::int64_t Rounded(double value) {
  // Not a number, or below nothing, is nothing; halves up. Exact: this file
  // is built with no fused multiply-add (CMakeLists.txt), which would
  // take the fraction of a product not rounded.
  if (!(value >= 0.0)) return 0;
  value = std::min(value, kMostForetold);
  const auto whole = static_cast<std::int64_t>(value);
  return value - static_cast<double>(whole) >= kHalf ? whole + 1 : whole;
}

// Foretells a combination's value (`plane` 0 or 1 of its values) from the
// values before it in `units` and from `base`, the previous reading where
// one is given. Only IEEE multiplication and division, each in turn, so that
// every platform foretells alike.
class Foreteller {
 public:
  Foreteller(const Plan& plan, std::size_t valuesPer, const PackedReading* base)
      : plan_(plan), valuesPer_(valuesPer), base_(base) {
    if (base == nullptr) return;
    steady_.resize(base->units.size());
    for (std::size_t x = 0, v = 0; x < base->status.size(); ++x) {
      const bool given = base->present[x] != 0 && base->status[x] == OddsStatus::Given;
      for (std::size_t plane = 0; plane < valuesPer; ++plane, ++v) {
        steady_[v] = given && base->units[v] > 0;
      }
    }
  }

  Foretold Of(const std::vector<std::int64_t>& units, std::size_t c, std::size_t plane) const {
    const std::int64_t* now = units.data() + plane;
    const std::size_t per = valuesPer_;
    if (base_ != nullptr) {
      const std::int64_t* before = base_->units.data() + plane;
      const std::uint8_t* steady = steady_.data() + plane;
      const auto usable = [&](std::uint16_t x) {
        return x != kNone && now[x * per] > 0 && steady[x * per] != 0;
      };
      const std::int64_t old = before[c * per];
      // A value with no odds before, or a status, is foretold unchanged.
      if (steady[c * per] == 0) return {old, kOtherContext};
      for (const Plane& p : plan_.planes[c]) {
        if (!usable(p.a) || !usable(p.b) || !usable(p.d)) continue;
        // old × (a's change) × (b's change) / (d's change), with a's new
        // value, the one just read, taken last so that the division need
        // not wait for it.
        double above = static_cast<double>(old);
        above = above * static_cast<double>(now[p.b * per]);
        above = above * static_cast<double>(before[p.d * per]);
        double below = static_cast<double>(before[p.a * per]);
        below = below * static_cast<double>(before[p.b * per]);
        below = below * static_cast<double>(now[p.d * per]);
        const double rest = above / below;
        return {Rounded(rest * static_cast<double>(now[p.a * per])), kPlaneContext};
      }
      for (const std::uint16_t x : {plan_.before[c], plan_.above[c]}) {
        if (!usable(x)) continue;
        double above = static_cast<double>(old);
        above = above * static_cast<double>(now[x * per]);
        return {Rounded(above / static_cast<double>(before[x * per])), kOtherContext};
      }
      return {old, kOtherContext};
    }
    const auto usable = [&](std::uint16_t x) { return x != kNone && now[x * per] > 0; };
    for (const Plane& p : plan_.planes[c]) {
      if (!usable(p.a) || !usable(p.b) || !usable(p.d)) continue;
      const double rest = static_cast<double>(now[p.b * per]) / static_cast<double>(now[p.d * per]);
      return {Rounded(rest * static_cast<double>(now[p.a * per])), kPlaneContext};
    }
    for (const std::uint16_t x : {plan_.before[c], plan_.above[c]}) {
      if (usable(x)) return {now[x * per], kOtherContext};
    }
    return {0, kOtherContext};
  }

 private:
  const Plan& plan_;
  std::size_t valuesPer_;
  const PackedReading* base_;
  // Of each value of the previous reading: whether it is odds as given,
  // which a change can be measured on.
  std::vector<std::uint8_t> steady_;
};

// ---- The bits of what is left after foretelling ----
//
// Each value's miss (the value less its foretold value, zigzag-coded) is a
// Rice code: `q = miss >> r` one bits and a zero, then the r low bits of the
// miss, the highest first. A miss of `q` kEscapeAt or more is kEscapeAt one
// bits, then its width less one in kWidthBits bits, then the miss in that
// many bits. `r` follows the misses of each context: the least r for which
// count << r reaches their sum, both halved every kRiceWindow values.

constexpr std::uint64_t kEscapeAt = 20;
constexpr int kWidthBits = 6;
constexpr std::uint64_t kFirstSum = 16;
// The least r for kFirstSum over a count of one.
constexpr int kFirstBits = 4;
constexpr std::uint64_t kRiceWindow = 32;
constexpr int kMostRiceBits = 40;
constexpr std::uint64_t kMostCounted = std::uint64_t{1} << 32;
constexpr int kBitsPerByte = 8;
constexpr int kMostBitsAtOnce = 32;
constexpr std::uint64_t kByteMask = 0xff;

std::uint64_t LowBits(int count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

int WidthOf(std::uint64_t value) {
  return static_cast<int>(std::bit_width(value));
}

class RiceParameter {
 public:
  int Bits() const { return bits_; }
  void Saw(std::uint64_t miss) {
    sum_ += std::min(miss, kMostCounted);
    if (++count_ == kRiceWindow) {
      sum_ >>= 1;
      count_ >>= 1;
    }
    // The least r for which count << r reaches the sum: the difference of
    // their widths, or one more.
    if (count_ >= sum_) {
      bits_ = 0;
      return;
    }
    int r = WidthOf(sum_) - WidthOf(count_);
    if ((count_ << r) < sum_) ++r;
    bits_ = std::min(r, kMostRiceBits);
  }

 private:
  std::uint64_t sum_ = kFirstSum;
  std::uint64_t count_ = 1;
  int bits_ = kFirstBits;
};

class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void Put(std::uint64_t value, int count) {
    while (count > kMostBitsAtOnce) {
      count -= kMostBitsAtOnce;
      PutFew(value >> count, kMostBitsAtOnce);
    }
    PutFew(value, count);
  }
  void PutOnes(std::uint64_t count) {
    for (; count > 0; --count) PutFew(1, 1);
  }
  void Finish() {
    if (held_ > 0) out_.push_back(static_cast<char>((bits_ << (kBitsPerByte - held_)) & kByteMask));
    held_ = 0;
  }

 private:
  void PutFew(std::uint64_t value, int count) {
    bits_ = (bits_ << count) | (value & LowBits(count));
    held_ += count;
    while (held_ >= kBitsPerByte) {
      held_ -= kBitsPerByte;
      out_.push_back(static_cast<char>((bits_ >> held_) & kByteMask));
    }
    bits_ &= LowBits(held_);
  }

  std::string& out_;
  std::uint64_t bits_ = 0;
  int held_ = 0;
};

class BitReader {
 public:
  BitReader(std::string_view bytes, std::size_t at)
      : bytes_(bytes), at_(at * kBitsPerByte), end_(bytes.size() * kBitsPerByte) {}
  // `count` bits, the highest first.
  std::uint64_t Get(int count) {
    std::uint64_t value = 0;
    while (count > kMostBitsAtOnce) {
      count -= kMostBitsAtOnce;
      value = (value << kMostBitsAtOnce) | GetFew(kMostBitsAtOnce);
    }
    return (value << count) | GetFew(count);
  }
  // A Rice code of `r` low bits whose quotient is below `most`, from one look
  // at the bits where it fits in them; none otherwise, nothing passed.
  std::optional<std::uint64_t> ShortRice(int r, std::uint64_t most) {
    const std::uint64_t word = Peek();
    const auto ones = static_cast<std::uint64_t>(std::countl_one(word));
    if (ones >= most || ones + 1 + static_cast<std::uint64_t>(r) > kSureBits) return std::nullopt;
    const std::uint64_t rest = word << (ones + 1);
    const std::uint64_t low = r == 0 ? 0 : rest >> (kWordBits - r);
    Pass(ones + 1 + static_cast<std::uint64_t>(r));
    return (ones << r) | low;
  }
  // One bits up to the first zero (which is passed over), at most `most`.
  std::uint64_t Ones(std::uint64_t most) {
    const auto ones = static_cast<std::uint64_t>(std::countl_one(Peek()));
    if (ones >= most) {
      Pass(most);
      return most;
    }
    Pass(ones + 1);
    return ones;
  }
  // Where the bytes after the bits begin; the last byte's spare bits must be
  // zero.
  std::size_t Finish() {
    const std::size_t spare = (kBitsPerByte - at_ % kBitsPerByte) % kBitsPerByte;
    if (GetFew(static_cast<int>(spare)) != 0) Damaged();
    return at_ / kBitsPerByte;
  }

 private:
  static constexpr int kWordBits = 64;
  static constexpr std::size_t kWordBytes = 8;
  // The bits a look at the bytes surely gives.
  static constexpr std::uint64_t kSureBits = kWordBits - kBitsPerByte + 1;
  // The next bits from where reading is, at least 57 of them, zeros past
  // the end.
  std::uint64_t Peek() const {
    const std::size_t byte = at_ / kBitsPerByte;
    std::uint64_t word = 0;
    if (byte + kWordBytes <= bytes_.size()) {
      std::array<std::uint8_t, kWordBytes> b{};
      std::memcpy(b.data(), bytes_.data() + byte, kWordBytes);
      word = BigEndian(b);
    } else {
      for (std::size_t i = 0; i < kWordBytes; ++i) {
        const std::size_t b = byte + i;
        word = (word << kBitsPerByte) |
               (b < bytes_.size() ? static_cast<std::uint8_t>(bytes_[b]) : 0u);
      }
    }
    return word << (at_ % kBitsPerByte);
  }
  static std::uint64_t BigEndian(const std::array<std::uint8_t, kWordBytes>& b) {
    // Written out whole, so that compilers make it one load and a swap.
    return (std::uint64_t{b[0]} << 56) | (std::uint64_t{b[1]} << 48) | (std::uint64_t{b[2]} << 40) |
           (std::uint64_t{b[3]} << 32) | (std::uint64_t{b[4]} << 24) | (std::uint64_t{b[5]} << 16) |
           (std::uint64_t{b[6]} << 8) | std::uint64_t{b[7]};
  }
  void Pass(std::uint64_t bits) {
    if (bits > end_ - at_) Damaged();
    at_ += bits;
  }
  std::uint64_t GetFew(int count) {
    if (count == 0) return 0;
    const std::uint64_t value = Peek() >> (kWordBits - count);
    Pass(static_cast<std::uint64_t>(count));
    return value;
  }

  std::string_view bytes_;
  // In bits.
  std::size_t at_;
  std::size_t end_;
};

void PutMiss(BitWriter& out, RiceParameter& parameter, std::uint64_t miss) {
  const int r = parameter.Bits();
  const std::uint64_t q = miss >> r;
  if (q < kEscapeAt) {
    const int ones = static_cast<int>(q);
    // The ones, their zero and the low bits in one put where they fit.
    if (ones + 1 + r <= kMostBitsAtOnce) {
      out.Put((LowBits(ones) << (r + 1)) | (miss & LowBits(r)), ones + 1 + r);
    } else {
      out.Put(LowBits(ones) << 1, ones + 1);
      out.Put(miss, r);
    }
  } else {
    const int width = WidthOf(miss);
    out.PutOnes(kEscapeAt);
    out.Put(static_cast<std::uint64_t>(width - 1), kWidthBits);
    out.Put(miss, width);
  }
  parameter.Saw(miss);
}

std::uint64_t GetMiss(BitReader& in, RiceParameter& parameter) {
  const int r = parameter.Bits();
  std::uint64_t miss = 0;
  if (const std::optional<std::uint64_t> quick = in.ShortRice(r, kEscapeAt)) {
    miss = *quick;
  } else if (const std::uint64_t q = in.Ones(kEscapeAt); q < kEscapeAt) {
    miss = (q << r) | in.Get(r);
  } else {
    const int width = static_cast<int>(in.Get(kWidthBits)) + 1;
    miss = in.Get(width);
  }
  parameter.Saw(miss);
  return miss;
}

std::int64_t Plus(std::int64_t value, std::int64_t change) {
  // Wraps rather than overflows: a damaged blob gives a wrong value, never
  // undefined behaviour.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) +
                                   static_cast<std::uint64_t>(change));
}

// The foretold values of a reading being written, kept from one reading to
// the next.
std::vector<Foretold>& ForetoldMemory() {
  thread_local std::vector<Foretold> memory;
  return memory;
}

bool UsableBase(const CombinationOrder& order, const PackedReading* base, std::size_t values) {
  return base != nullptr && base->units.size() == values && base->status.size() == order.size() &&
         base->present.size() == order.size();
}

}  // namespace

std::string EncodeReading(const CombinationOrder& order, const PackedReading& reading,
                          const PackedReading* base) {
  const std::size_t values = order.size() * order.valuesPer();
  if (reading.units.size() != values || reading.status.size() != order.size() ||
      reading.present.size() != order.size()) {
    throw HistoryError("a reading does not fit its pool's combinations");
  }
  const bool change = UsableBase(order, base, values);
  std::string blob;
  blob.reserve(values);
  PutVarint(blob, change ? kChangeFlag : 0);
  PutVarint(blob, values);
  const Foreteller foretell(PlanOf(order), order.valuesPer(), change ? base : nullptr);
  // Every value is foretold from the reading's own values, none from a
  // foretold one: all are foretold first, in one run the processor can
  // overlap, and then their misses written.
  std::vector<Foretold>& foretold = ForetoldMemory();
  foretold.resize(values);
  for (std::size_t c = 0, v = 0; c < order.size(); ++c) {
    for (std::size_t plane = 0; plane < order.valuesPer(); ++plane, ++v) {
      foretold[v] = foretell.Of(reading.units, c, plane);
    }
  }
  std::array<RiceParameter, kContexts> parameters;
  BitWriter bits(blob);
  for (std::size_t v = 0; v < values; ++v) {
    const std::int64_t miss = Plus(reading.units[v], -foretold[v].units);
    PutMiss(bits, parameters[foretold[v].context], ZigZag(miss));
  }
  bits.Finish();
  std::vector<std::pair<std::size_t, std::uint64_t>> exceptions;
  for (std::size_t i = 0; i < reading.status.size(); ++i) {
    if (reading.present[i] == 0) {
      exceptions.emplace_back(i, kAbsentCode);
      continue;
    }
    for (std::size_t code = 0; code < kExceptionStatus.size(); ++code) {
      if (reading.status[i] == kExceptionStatus[code]) exceptions.emplace_back(i, code + 1);
    }
  }
  PutVarint(blob, exceptions.size());
  std::size_t next = 0;
  for (const auto& [index, code] : exceptions) {
    PutVarint(blob, ((index - next) << kCodeBits) | code);
    next = index + 1;
  }
  return blob;
}

bool IsChangeBlob(std::string_view blob) {
  return !blob.empty() && (static_cast<std::uint8_t>(blob.front()) & kChangeFlag) != 0;
}

PackedReading DecodeReading(const CombinationOrder& order, std::string_view blob,
                            const PackedReading* base) {
  VarintReader head(blob);
  const bool change = (head.Next() & kChangeFlag) != 0;
  const std::size_t values = order.size() * order.valuesPer();
  if (head.Next() != values) Damaged();
  if (change && !UsableBase(order, base, values)) Damaged();
  PackedReading reading;
  reading.units.assign(values, 0);
  const Foreteller foretell(PlanOf(order), order.valuesPer(), change ? base : nullptr);
  std::array<RiceParameter, kContexts> parameters;
  BitReader bits(blob, head.at());
  for (std::size_t c = 0; c < order.size(); ++c) {
    for (std::size_t plane = 0; plane < order.valuesPer(); ++plane) {
      const Foretold foretold = foretell.Of(reading.units, c, plane);
      const std::uint64_t miss = GetMiss(bits, parameters[foretold.context]);
      reading.units[c * order.valuesPer() + plane] = Plus(foretold.units, UnZigZag(miss));
    }
  }
  VarintReader in(blob.substr(bits.Finish()));
  reading.status.assign(order.size(), OddsStatus::Given);
  reading.present.assign(order.size(), 1);
  const std::uint64_t exceptions = in.Next();
  std::size_t next = 0;
  for (std::uint64_t e = 0; e < exceptions; ++e) {
    const std::uint64_t entry = in.Next();
    const std::uint64_t code = entry & kCodeMask;
    const std::uint64_t gap = entry >> kCodeBits;
    if (gap >= order.size() - next || code == 0 || code > kAbsentCode) Damaged();
    const std::size_t index = next + static_cast<std::size_t>(gap);
    if (code == kAbsentCode) {
      reading.present[index] = 0;
    } else {
      reading.status[index] = kExceptionStatus[code - 1];
    }
    next = index + 1;
  }
  if (!in.AtEnd()) Damaged();
  return reading;
}

}  // namespace history

namespace history {

const PackedReading* ReadingChain::Next(int horseCount,
                                        const std::optional<std::string_view>& blob) {
  order_ = &CombinationOrder::Of(pool_, horseCount);
  if (!blob) {
    last_.reset();
    return nullptr;
  }
  PackedReading next = DecodeReading(*order_, *blob, last_ ? &*last_ : nullptr);
  last_ = std::move(next);
  return &*last_;
}

}  // namespace history
