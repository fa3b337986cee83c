#include "odds/odds_file_layout.h"

#include "catalog/odds_file_reader.h"
#include "odds/odds_file_limits.h"

namespace {

constexpr std::size_t kHeaderBytes = 143;
constexpr std::size_t kHorseCountOffset = 140;
constexpr std::size_t kHorseCountWidth = 2;
constexpr std::size_t kHorseSlotBytes = 18;
constexpr std::size_t kQuinellaRecordBytes = 12;

}  // namespace

std::size_t OddsLayoutBytes(OddsLayout kind, std::string_view fileBytes) {
  if (fileBytes.size() < kHeaderBytes) return 0;
  const std::size_t horses = static_cast<std::size_t>(
      LimitHorseCount(ConvertOddsInteger(fileBytes.substr(kHorseCountOffset, kHorseCountWidth))));
  if (kind == OddsLayout::Z) return kHeaderBytes + kHorseSlots * kHorseSlotBytes;
  const std::size_t pairs = horses * (horses > 0 ? horses - 1 : 0) / 2;
  return kHeaderBytes + pairs * kQuinellaRecordBytes;
}

bool HoldsWholeOddsLayout(OddsLayout kind, std::string_view fileBytes) {
  const std::size_t needed = OddsLayoutBytes(kind, fileBytes);
  return needed > 0 && fileBytes.size() >= needed;
}
