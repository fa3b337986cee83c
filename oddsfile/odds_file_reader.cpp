#include "oddsfile/odds_file_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace oddsfile {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kCtrlZ = 26;

// White space as the C locale knows it; the user's locale never matters.
bool IsSpace(char c) {
  // Tab, line feed, vertical tab, form feed and carriage return are one run.
  return c == ' ' ||
         static_cast<unsigned char>(c - '\t') <= static_cast<unsigned char>('\r' - '\t');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Up to 15 decimal digits make an integer below 2^53, exact in a double, as
// is every power of ten up to 10^15.
constexpr std::size_t kMostExactDigits = 15;
constexpr std::array<double, kMostExactDigits + 1> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The same, taking each digit passed over into `digits`.
std::size_t SkipDigits(std::string_view text, std::size_t i, std::uint64_t& digits) {
  constexpr std::uint64_t kBase = 10;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    digits = digits * kBase + static_cast<std::uint64_t>(text[i] - '0');
  }
  return i;
}

}  // namespace

OddsFileReader::OddsFileReader(const DosPathIn& dosPath) : file_(OpenDosFileForReading(dosPath)) {}

OddsFileReader OddsFileReader::OfBytes(std::string_view fileBytes) {
  OddsFileReader reader;
  reader.inMemory_ = true;
  reader.memory_ = fileBytes;
  return reader;
}

bool OddsFileReader::FillChunk() {
  if (chunkPos_ < chunkEnd_) return true;
  if (atEnd_) return false;
  chunkPos_ = 0;
  if (inMemory_) {
    // The bytes in memory are one chunk, read where they lie.
    memoryChunk_ = memory_.data();
    chunkEnd_ = memory_.size();
    memory_ = {};
  } else {
    chunkEnd_ = file_.Read(chunk_.data(), chunk_.size());
  }
  if (chunkEnd_ == 0) atEnd_ = true;
  FindPlainEnd();
  return chunkEnd_ > 0;
}

void OddsFileReader::FindPlainEnd() {
  // The library's search takes many bytes a step: a whole file costs little.
  plainEnd_ = chunkPos_;
  if (chunkPos_ >= chunkEnd_) return;
  const char* const from = Chunk() + chunkPos_;
  std::size_t plain = chunkEnd_ - chunkPos_;
  for (const char special : {kCarriageReturn, kCtrlZ, '\0'}) {
    if (const void* found = std::memchr(from, special, plain)) {
      plain = static_cast<std::size_t>(static_cast<const char*>(found) - from);
    }
  }
  plainEnd_ = chunkPos_ + plain;
}

int OddsFileReader::NextByte() {
  if (!FillChunk()) return -1;
  return static_cast<unsigned char>(Chunk()[chunkPos_++]);
}

std::size_t OddsFileReader::Read(std::size_t count) {
  count = std::min(count, kBufferSize);
  plainDelivered_ = 0;
  if (count > 0 && FillChunk()) {
    if (chunkPos_ > plainEnd_) FindPlainEnd();
    if (chunkPos_ + count <= plainEnd_) {
      std::memcpy(buffer_.data(), Chunk() + chunkPos_, count);
      chunkPos_ += count;
      plainDelivered_ = count;
      return count;
    }
  }
  // A read that the chunk holds whole, with no CR or Ctrl-Z in it, is one
  // copy: byte by byte, the rules below would give the same.
  if (count > 0 && FillChunk() && chunkEnd_ - chunkPos_ >= count) {
    const char* from = Chunk() + chunkPos_;
    // Reads are a few bytes: a loop costs less than a library call.
    if (std::none_of(from, from + count,
                     [](char c) { return c == kCarriageReturn || c == kCtrlZ; })) {
      std::memcpy(buffer_.data(), from, count);
      chunkPos_ += count;
      return count;
    }
  }
  std::size_t delivered = 0;
  for (std::size_t taken = 0; taken < count && !atEnd_; ++taken) {
    int byte = NextByte();
    if (byte == kCarriageReturn) {
      if (taken + 1 < count) continue;
      byte = NextByte();
    }
    if (byte < 0) break;
    if (byte == kCtrlZ) {
      // Nothing after a Ctrl-Z is data, so the file is not read again.
      atEnd_ = true;
      chunkPos_ = chunkEnd_ = 0;
      break;
    }
    buffer_[delivered++] = static_cast<char>(byte);
  }
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(delivered),
            buffer_.begin() + static_cast<std::ptrdiff_t>(count), '\0');
  return delivered;
}

std::string_view OddsFileReader::Field(std::size_t width) {
  width = std::min(width, kBufferSize - 1);
  buffer_[width] = '\0';
  plainDelivered_ = std::min(plainDelivered_, width);
  return Text(0, width);
}

std::string_view OddsFileReader::Text(std::size_t offset, std::size_t width) const {
  if (offset >= kBufferSize) return {};
  width = std::min(width, kBufferSize - offset);
  const char* start = buffer_.data() + offset;
  if (offset + width <= plainDelivered_) return {start, width};
  const char* const end = std::find(start, start + width, '\0');
  return {start, static_cast<std::size_t>(end - start)};
}

std::int16_t ConvertOddsInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Unsigned arithmetic wraps where a signed sum would overflow; only the low
  // 16 bits are kept.
  std::uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = (value * 10u + static_cast<std::uint32_t>(text[i] - '0')) & 0xFFFFu;
  }
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

double ConvertOddsReal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  // The digits' integer, as they are passed over: it wraps when they are
  // many, and is used only when they are few.
  std::uint64_t digits = 0;
  i = SkipDigits(text, i, digits);
  const std::size_t integerEnd = i;
  std::size_t fractionEnd = i;
  if (i < text.size() && text[i] == '.') fractionEnd = i = SkipDigits(text, i + 1, digits);
  const bool hasPoint = fractionEnd > integerEnd;
  const std::size_t fractionStart = hasPoint ? integerEnd + 1 : integerEnd;
  if (integerEnd == start && fractionEnd == fractionStart) return 0.0;
  // An exponent counts only when at least one digit follows its letter.
  std::size_t exponentStart = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) i = SkipDigits(text, j);
  }

  // Most fields hold a few digits and a point with no exponent: their value
  // is the integer of all the digits over a power of ten, each exact in a
  // double, and IEEE division rounds that quotient correctly, as from_chars
  // rounds the decimal text; so the two agree, without the general parse.
  const std::size_t integerDigits = integerEnd - start;
  const std::size_t fractionDigits = fractionEnd - fractionStart;
  if (i == exponentStart && integerDigits + fractionDigits <= kMostExactDigits) {
    const double value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
  }

  double value = 0.0;
  const char* first = text.data() + start;
  const char* last = text.data() + i;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // The decimal magnitude tells an overflow from an underflow: digits
    // before the first non-zero one move it down, the exponent moves it.
    long magnitude = 0;
    std::size_t k = start;
    while (k < integerEnd && text[k] == '0') ++k;
    if (k < integerEnd) {
      magnitude = static_cast<long>(integerEnd - k);
    } else {
      k = fractionStart;
      while (k < fractionEnd && text[k] == '0') ++k;
      magnitude = -static_cast<long>(k - fractionStart);
    }
    if (i > exponentStart) {
      std::size_t j = exponentStart + 1;
      const bool exponentNegative = text[j] == '-';
      if (text[j] == '+' || text[j] == '-') ++j;
      long exponent = 0;
      for (; j < i; ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000L);
      magnitude += exponentNegative ? -exponent : exponent;
    }
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace oddsfile
