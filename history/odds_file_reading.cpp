#include "history/odds_file_reading.h"

#include <array>
#include <cmath>
#include <utility>

#include "oddsfile/odds_file_reader.h"
#include "race/race_reading.h"

namespace history {

namespace {

using oddsfile::FileKind;
using oddsfile::Pool;

// The history keeps each horse's win and place side by side, in the order
// its stored rows have always had.
std::vector<OddsRow> StoredRows(const ZPart& z) {
  std::vector<OddsRow> rows;
  rows.reserve(2 * z.horses.size() + z.bracketQuinella.size());
  for (const HorseOdds& h : z.horses) {
    rows.push_back({Pool::Win, h.horse, std::nullopt, h.win, std::nullopt, std::nullopt, {}});
    rows.push_back({Pool::Place, h.horse, std::nullopt, h.placeMin, h.placeMax, {}, {}});
  }
  for (const PairOdds& p : z.bracketQuinella) {
    rows.push_back(
        {Pool::BracketQuinella, p.first, p.second, p.odds, std::nullopt, std::nullopt, {}});
  }
  return rows;
}

std::vector<OddsRow> CombinationRows(Pool pool, std::span<const oddsfile::OddsRecord> records) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(pool);
  std::vector<OddsRow> rows;
  rows.reserve(records.size());
  for (const oddsfile::OddsRecord& r : records) {
    if (r.numbers[0] <= 0) continue;
    OddsRow row;
    row.pool = pool;
    row.first = r.numbers[0];
    row.second = r.numbers[1];
    if (info.numbers == 3) row.third = r.numbers[2];
    row.odds = r.values[0];
    if (info.range) row.oddsMax = r.values[1];
    row.status = r.status;
    rows.push_back(row);
  }
  return rows;
}

// The records of a file of one pool in the order's terms, as PackRows
// packs the rows CombinationRows makes of them; none where they do not fit.
std::optional<PackedReading> PackRecords(const CombinationOrder& order,
                                         std::span<const oddsfile::OddsRecord> records) {
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(order.pool());
  const bool range = order.valuesPer() == 2;
  if (info.range != range) return std::nullopt;
  const bool triple = info.numbers == 3;
  const double scale = UnitsPerOdds(order.pool());
  PackedReading reading;
  reading.units.assign(order.size() * order.valuesPer(), 0);
  reading.status.assign(order.size(), oddsfile::OddsStatus::Given);
  reading.present.assign(order.size(), 0);
  for (const oddsfile::OddsRecord& r : records) {
    if (r.numbers[0] <= 0) continue;
    const std::optional<std::size_t> index =
        order.IndexOf({r.numbers[0], r.numbers[1], triple ? r.numbers[2] : 0});
    if (!index || reading.present[*index] != 0) return std::nullopt;
    const std::size_t at = *index * order.valuesPer();
    const std::optional<std::int64_t> low = UnitsOf(r.values[0], scale);
    if (!low) return std::nullopt;
    reading.units[at] = *low;
    if (range) {
      const std::optional<std::int64_t> high = UnitsOf(r.values[1], scale);
      if (!high) return std::nullopt;
      reading.units[at + 1] = *high;
    }
    reading.status[*index] = r.status;
    reading.present[*index] = 1;
  }
  return reading;
}

// Where a pool's record fields are in its records' bytes as the reads take
// them, and what each is, worked out once for each pool.
struct RecordPlan {
  struct Field {
    oddsfile::FieldRole role = oddsfile::FieldRole::Unused;
    std::size_t slot = 0;
    std::size_t offset = 0;
    std::size_t width = 0;
  };
  std::array<Field, oddsfile::kMostRecordNumbers> numbers{};
  std::size_t numberCount = 0;
  std::array<Field, oddsfile::kMostRecordValues> odds{};
  std::size_t oddsCount = 0;
  std::optional<Field> status;
  // Whether every odds field has the decimals of the pool's units, so that
  // a text's digits are its units.
  bool unitsAreDigits = false;
};

RecordPlan PlanOf(Pool pool) {
  const oddsfile::SectionLayout& section =
      oddsfile::LayoutOf(oddsfile::InfoOf(pool).file).sections[oddsfile::kCombinationSection];
  RecordPlan plan;
  plan.unitsAreDigits = true;
  const double scale = UnitsPerOdds(pool);
  std::size_t start = 0;
  for (std::size_t r = 0; r < oddsfile::ReadCount(section.fields); ++r) {
    const oddsfile::ReadSpan read = oddsfile::ReadAt(section.fields, section.recordWidth, r);
    for (const oddsfile::FieldLayout& field : read.fields) {
      const RecordPlan::Field at{field.role, static_cast<std::size_t>(field.slot),
                                 start + field.offset - read.offset, field.ScannedWidth()};
      if (field.role == oddsfile::FieldRole::Number) plan.numbers.at(plan.numberCount++) = at;
      if (field.role == oddsfile::FieldRole::Status) plan.status = at;
      if (field.role == oddsfile::FieldRole::Odds) {
        plan.odds.at(plan.oddsCount++) = at;
        plan.unitsAreDigits = plan.unitsAreDigits && std::pow(10.0, field.decimals) == scale;
      }
    }
    start += read.width;
  }
  return plan;
}

const RecordPlan& PlanFor(Pool pool) {
  static const auto kPlans = [] {
    std::array<std::optional<RecordPlan>, oddsfile::kPoolCount> plans;
    for (const oddsfile::PoolInfo& info : oddsfile::EveryPool()) {
      if (IsPackedPool(info.pool)) plans[static_cast<std::size_t>(info.pool)] = PlanOf(info.pool);
    }
    return plans;
  }();
  return *kPlans[static_cast<std::size_t>(pool)];
}

// The units of an odds text as files write it (spaces, digits, a point and
// the field's decimals to its end, no more digits than a double holds
// exactly): its digits, which the text's value at the pool's scale rounds
// to and gives back (UnitsOf); none for any other text.
std::optional<std::int64_t> DigitsOf(std::string_view text, std::size_t decimals) {
  constexpr std::size_t kMostDigits = 15;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t digits = 0;
  std::size_t count = 0;
  const auto take = [&] {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count) {
      digits = digits * 10 + (text[i] - '0');
    }
  };
  take();
  if (i == text.size() || text[i] != '.') return std::nullopt;
  ++i;
  const std::size_t whole = count;
  take();
  if (i != text.size() || count - whole != decimals || count == 0 || count > kMostDigits) {
    return std::nullopt;
  }
  return digits;
}

// A number field's value as ConvertOddsInteger gives it, its usual text of
// two columns (a digit or two) worked out here.
int NumberOf(std::string_view text) {
  if (text.size() == 2) {
    const auto tens = static_cast<unsigned>(text[0] - '0');
    const auto ones = static_cast<unsigned>(text[1] - '0');
    constexpr unsigned kDigits = 10;
    if (ones < kDigits && (tens < kDigits || text[0] == ' ')) {
      return static_cast<int>((text[0] == ' ' ? 0 : tens * kDigits) + ones);
    }
  }
  return oddsfile::ConvertOddsInteger(text);
}

// Every kind's header reads alike: a part of the header alone gives it.
RaceHeader HeaderOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced) {
  oddsfile::OddsFileParts header;
  header.header = parts.header;
  return ZPartOf(header, replaced).header;
}

std::vector<SalesTotal> SalesOf(std::span<const oddsfile::OddsRecord> records) {
  std::vector<SalesTotal> sales;
  for (const oddsfile::OddsRecord& r : records) {
    if (r.numbers[0] <= 0) continue;
    sales.push_back({r.numbers[0], oddsfile::PoolFromTotalsCode(r.numbers[0]), r.amount});
  }
  return sales;
}

constexpr std::pair<oddsfile::OddsStatus, std::string_view> kStatusNames[] = {
    {oddsfile::OddsStatus::NoVotes, "no_votes"},
    {oddsfile::OddsStatus::ScratchedBefore, "scratched"},
    {oddsfile::OddsStatus::ScratchedAfter, "scratched_late"},
    {oddsfile::OddsStatus::AtLeast, "at_least"},
};

}  // namespace

std::optional<std::string_view> StatusName(oddsfile::OddsStatus status) {
  for (const auto& [named, name] : kStatusNames) {
    if (named == status) return name;
  }
  return std::nullopt;
}

oddsfile::OddsStatus StatusOfName(std::string_view name) {
  for (const auto& [status, named] : kStatusNames) {
    if (named == name) return status;
  }
  return oddsfile::OddsStatus::Given;
}

FileReading ReadingOf(const oddsfile::OddsFileParts& parts) {
  // The history keeps the texts as they read, U+FFFD and all.
  ReplacedFields replaced;
  FileReading reading;
  reading.kind = parts.kind;
  if (parts.kind == FileKind::Z) {
    const ZPart z = ZPartOf(parts, replaced);
    reading.header = z.header;
    reading.rows = StoredRows(z);
    return reading;
  }
  if (parts.kind == FileKind::U) {
    const UPart u = UPartOf(parts, replaced);
    reading.header = u.header;
    reading.rows = OddsRows(u);
    return reading;
  }
  reading.header = HeaderOf(parts, replaced);
  if (parts.kind == FileKind::M) {
    reading.sales = SalesOf(parts.Records(oddsfile::kTotalsSection));
  } else if (const std::optional<Pool> pool = OnlyPoolOf(parts.kind)) {
    reading.rows = CombinationRows(*pool, parts.Records(oddsfile::kCombinationSection));
  }
  return reading;
}

std::optional<FileReading> StoredReadingOfBytes(std::string_view fileBytes, FileKind kind,
                                                oddsfile::OddsFileShape shape) {
  const std::optional<Pool> pool = OnlyPoolOf(kind);
  if (!pool || !IsPackedPool(*pool)) return std::nullopt;
  oddsfile::OddsFileParts header;
  header.kind = kind;
  header.shape = shape;
  const std::optional<oddsfile::PlainRecords> plain =
      oddsfile::PlainRecordsOf(fileBytes, kind, header.header);
  if (!plain) return std::nullopt;
  ReplacedFields replaced;
  FileReading reading;
  reading.kind = kind;
  reading.header = HeaderOf(header, replaced);
  // As PackRecords packs the records ReadOddsFilePartsInto reads: a record
  // of no first number passed over, any other one of the order's, once.
  const CombinationOrder& order = CombinationOrder::Of(*pool, reading.header.horseCount);
  const oddsfile::PoolInfo& info = oddsfile::InfoOf(*pool);
  const RecordPlan& plan = PlanFor(*pool);
  if (info.range != (order.valuesPer() == 2)) return std::nullopt;
  const double scale = UnitsPerOdds(*pool);
  const auto decimals = static_cast<std::size_t>(std::lround(std::log10(scale)));
  PackedReading packed;
  packed.units.assign(order.size() * order.valuesPer(), 0);
  packed.status.assign(order.size(), oddsfile::OddsStatus::Given);
  packed.present.assign(order.size(), 0);
  std::size_t next = 0;
  for (std::size_t r = 0; r < plain->count; ++r) {
    // Every field's text lies within its record (PlainRecordsOf), and
    // every record within the bytes.
    const char* record = plain->bytes.data() + r * plain->recordBytes;
    const auto text = [record](const RecordPlan::Field& field) {
      return std::string_view(record + field.offset, field.width);
    };
    CombinationOrder::Numbers numbers{};
    for (std::size_t k = 0; k < plan.numberCount; ++k) {
      numbers.at(plan.numbers[k].slot) = NumberOf(text(plan.numbers[k]));
    }
    if (numbers[0] <= 0) continue;
    if (info.numbers != 3) numbers[2] = 0;
    // Records come in the order's order: the next place is tried first.
    std::optional<std::size_t> index;
    if (next < order.size() && order.At(next) == numbers) {
      index = next;
    } else {
      index = order.IndexOf(numbers);
    }
    if (!index || packed.present[*index] != 0) return std::nullopt;
    next = *index + 1;
    for (std::size_t k = 0; k < plan.oddsCount; ++k) {
      const RecordPlan::Field& field = plan.odds[k];
      if (field.slot >= order.valuesPer()) continue;
      std::optional<std::int64_t> units =
          plan.unitsAreDigits ? DigitsOf(text(field), decimals) : std::nullopt;
      if (!units) units = UnitsOf(oddsfile::ConvertOddsReal(text(field)), scale);
      if (!units) return std::nullopt;
      packed.units[*index * order.valuesPer() + field.slot] = *units;
    }
    if (plan.status) {
      const std::string_view byte = text(*plan.status);
      if (!byte.empty()) packed.status[*index] = oddsfile::OddsStatusOfByte(byte.front());
    }
    packed.present[*index] = 1;
  }
  reading.packed = std::move(packed);
  return reading;
}

FileReading StoredReadingOf(const oddsfile::OddsFileParts& parts) {
  const std::optional<Pool> pool = OnlyPoolOf(parts.kind);
  if (pool && IsPackedPool(*pool)) {
    ReplacedFields replaced;
    FileReading reading;
    reading.kind = parts.kind;
    reading.header = HeaderOf(parts, replaced);
    reading.packed = PackRecords(CombinationOrder::Of(*pool, reading.header.horseCount),
                                 parts.Records(oddsfile::kCombinationSection));
    if (reading.packed) return reading;
  }
  return ReadingOf(parts);
}

}  // namespace history
