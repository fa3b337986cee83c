#include "history/packed_odds.h"

#include <algorithm>
#include <cmath>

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
  const double scaled = odds * scale;
  if (!std::isfinite(scaled) || std::fabs(scaled) > kMostUnits) return std::nullopt;
  const auto units = static_cast<std::int64_t>(std::llround(scaled));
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

std::string EncodeReading(const PackedReading& reading, const PackedReading* base) {
  const bool change = base != nullptr && base->units.size() == reading.units.size();
  std::string blob;
  blob.reserve(reading.units.size() * 2);
  PutVarint(blob, change ? kChangeFlag : 0);
  PutVarint(blob, reading.units.size());
  for (std::size_t i = 0; i < reading.units.size(); ++i) {
    PutVarint(blob, ZigZag(reading.units[i] - (change ? base->units[i] : 0)));
  }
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
  VarintReader in(blob);
  const bool change = (in.Next() & kChangeFlag) != 0;
  const std::size_t values = order.size() * order.valuesPer();
  if (in.Next() != values) Damaged();
  if (change && (base == nullptr || base->units.size() != values)) Damaged();
  PackedReading reading;
  reading.units.resize(values);
  for (std::size_t i = 0; i < values; ++i) {
    reading.units[i] = UnZigZag(in.Next()) + (change ? base->units[i] : 0);
  }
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
