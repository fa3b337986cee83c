#include "feed/jv_data_layout.h"

#include <array>

namespace feed {

namespace {

using oddsfile::Pool;

// Every position below is the published 1-based one less one.
constexpr std::array kO1Pools{
    JvPoolLayout{Pool::Win, 39, 43, 28, 1, 2, 4, false, 2, 927},
    JvPoolLayout{Pool::Place, 40, 267, 28, 1, 2, 4, true, 2, 938},
    JvPoolLayout{Pool::BracketQuinella, 41, 603, 36, 2, 1, 5, false, 2, 949},
};
constexpr std::array kO2Pools{JvPoolLayout{Pool::Quinella, 39, 40, 153, 2, 2, 6, false, 3, 2029}};
constexpr std::array kO3Pools{JvPoolLayout{Pool::Wide, 39, 40, 153, 2, 2, 5, true, 3, 2641}};
constexpr std::array kO4Pools{JvPoolLayout{Pool::Exacta, 39, 40, 306, 2, 2, 6, false, 3, 4018}};
constexpr std::array kO5Pools{JvPoolLayout{Pool::Trio, 39, 40, 816, 3, 2, 6, false, 3, 12280}};
constexpr std::array kO6Pools{JvPoolLayout{Pool::Trifecta, 39, 40, 4896, 3, 2, 7, false, 4, 83272}};

constexpr std::array kLayouts{
    JvRecordLayout{"O1", 962, kO1Pools},   JvRecordLayout{"O2", 2042, kO2Pools},
    JvRecordLayout{"O3", 2654, kO3Pools},  JvRecordLayout{"O4", 4031, kO4Pools},
    JvRecordLayout{"O5", 12293, kO5Pools}, JvRecordLayout{"O6", 83285, kO6Pools},
};

// Each pool's entries end where the next field begins, and each record's
// last total just before its line end: the table checks itself.
constexpr bool TableHoldsTogether() {
  for (const JvRecordLayout& record : kLayouts) {
    for (std::size_t i = 0; i < record.pools.size(); ++i) {
      const JvPoolLayout& pool = record.pools[i];
      const std::size_t end = pool.firstEntryAt + pool.entries * pool.EntryWidth();
      const std::size_t next =
          i + 1 < record.pools.size() ? record.pools[i + 1].firstEntryAt : record.pools[0].totalAt;
      if (end != next) return false;
      if (pool.totalAt != record.pools[0].totalAt + i * kJvTotalWidth) return false;
    }
    const JvPoolLayout& last = record.pools.back();
    if (last.totalAt + kJvTotalWidth + kJvLineEndWidth != record.length) return false;
  }
  return true;
}
static_assert(TableHoldsTogether());

}  // namespace

std::span<const JvRecordLayout> JvRecordLayouts() {
  return kLayouts;
}

const JvRecordLayout* JvLayoutOf(std::string_view kind) {
  for (const JvRecordLayout& layout : kLayouts) {
    if (layout.kind == kind) return &layout;
  }
  return nullptr;
}

std::optional<JvPoolPlace> JvPlaceOf(oddsfile::Pool pool) {
  for (const JvRecordLayout& record : kLayouts) {
    for (const JvPoolLayout& layout : record.pools) {
      if (layout.pool == pool) return JvPoolPlace{&record, &layout};
    }
  }
  return std::nullopt;
}

double JvLargestOdds(std::size_t width) {
  constexpr double kTenthsInOne = 10.0;
  double nines = 0.0;
  for (std::size_t i = 0; i < width; ++i) nines = nines * kTenthsInOne + 9.0;
  // Divided rather than multiplied by a tenth, so 9999 gives the double
  // nearest 999.9, as the odds files' writer takes it.
  return nines / kTenthsInOne;
}

namespace {

// A number as `width` digits, zero padded (a negative one as 0).
std::string Digits(int value, int width) {
  std::string digits = std::to_string(value < 0 ? 0 : value);
  if (digits.size() < static_cast<std::size_t>(width)) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  return digits;
}

}  // namespace

std::string JvBaseName(int course, int raceNumber) {
  constexpr int kTwoDigits = 2;
  return "O" + Digits(course, kTwoDigits) + Digits(raceNumber, kTwoDigits) + ".QXT";
}

std::string JvDateText(int year, int month, int day) {
  constexpr int kYearDigits = 4;
  constexpr int kTwoDigits = 2;
  return Digits(year, kYearDigits) + "-" + Digits(month, kTwoDigits) + "-" +
         Digits(day, kTwoDigits);
}

}  // namespace feed
