#include "oddsfile/odds_file_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace oddsfile {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kCtrlZ = 26;

// White space as the C locale knows it; the user's locale never matters.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The most decimal digits whose integer a double always holds exactly (below
// 2^53), and the powers of ten up to them, each exact in a double.
constexpr std::size_t kMostExactDigits = 15;
constexpr std::array<double, kMostExactDigits + 1> kPowersOfTen = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::uint64_t Digit(char c) {
  return static_cast<std::uint64_t>(c - '0');
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// Where a number's digits begin, past leading white space and one sign, and
// whether that sign is a minus: the same for every conversion below.
struct Start {
  std::size_t at = 0;
  bool negative = false;
};

Start NumberStart(std::string_view text) {
  Start start;
  while (start.at < text.size() && IsSpace(text[start.at])) ++start.at;
  if (start.at < text.size() && (text[start.at] == '+' || text[start.at] == '-')) {
    start.negative = text[start.at] == '-';
    ++start.at;
  }
  return start;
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
    chunkEnd_ = std::min(chunk_.size(), memory_.size());
    if (chunkEnd_ > 0) std::memcpy(chunk_.data(), memory_.data(), chunkEnd_);
    memory_.remove_prefix(chunkEnd_);
  } else {
    chunkEnd_ = file_.Read(chunk_.data(), chunk_.size());
  }
  if (chunkEnd_ == 0) atEnd_ = true;
  plainEnd_ = FirstOf(0, kCarriageReturn, kCtrlZ);
  zeroEnd_ = FirstOf(0, '\0', '\0');
  return chunkEnd_ > 0;
}

std::size_t OddsFileReader::FirstOf(std::size_t from, char a, char b) const {
  const char* start = chunk_.data() + from;
  const std::size_t length = chunkEnd_ - from;
  std::size_t first = length;
  auto find = [&](char c) {
    const void* at = std::memchr(start, c, first);
    if (at != nullptr) first = static_cast<std::size_t>(static_cast<const char*>(at) - start);
  };
  find(a);
  if (b != a) find(b);
  return from + first;
}

int OddsFileReader::NextByte() {
  if (!FillChunk()) return -1;
  return static_cast<unsigned char>(chunk_[chunkPos_++]);
}

std::size_t OddsFileReader::Read(std::size_t count) {
  count = std::min(count, kBufferSize);
  // A read that the chunk holds whole, with no CR or Ctrl-Z in it, is one
  // copy: byte by byte, the rules below would give the same.
  if (count > 0 && FillChunk() && chunkEnd_ - chunkPos_ >= count) {
    // Where the next CR, Ctrl-Z or zero byte lies is looked for once a chunk
    // and again only once a read has passed it.
    if (chunkPos_ > plainEnd_) plainEnd_ = FirstOf(chunkPos_, kCarriageReturn, kCtrlZ);
    if (chunkPos_ + count <= plainEnd_) {
      if (chunkPos_ > zeroEnd_) zeroEnd_ = FirstOf(chunkPos_, '\0', '\0');
      std::memcpy(buffer_.data(), chunk_.data() + chunkPos_, count);
      zeroFree_ = chunkPos_ + count <= zeroEnd_ ? count : 0;
      chunkPos_ += count;
      return count;
    }
  }
  zeroFree_ = 0;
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
  zeroFree_ = std::min(zeroFree_, width);
  return Text(0, width);
}

std::string_view OddsFileReader::Text(std::size_t offset, std::size_t width) const {
  if (offset >= kBufferSize) return {};
  width = std::min(width, kBufferSize - offset);
  const char* start = buffer_.data() + offset;
  if (offset + width <= zeroFree_) return {start, width};
  const std::size_t length =
      static_cast<std::size_t>(std::find(start, start + width, '\0') - start);
  return {start, length};
}

std::optional<std::string_view> OddsFileReader::TakePlain(std::size_t count) {
  if (!inMemory_ || atEnd_ || count == 0) return std::nullopt;
  // The chunk's bytes come first, where a read left some.
  if (chunkPos_ < chunkEnd_) {
    if (chunkEnd_ - chunkPos_ < count) return std::nullopt;
    if (chunkPos_ > plainEnd_) plainEnd_ = FirstOf(chunkPos_, kCarriageReturn, kCtrlZ);
    if (chunkPos_ + count > plainEnd_) return std::nullopt;
    if (chunkPos_ > zeroEnd_) zeroEnd_ = FirstOf(chunkPos_, '\0', '\0');
    if (chunkPos_ + count > zeroEnd_) return std::nullopt;
    const std::string_view taken(chunk_.data() + chunkPos_, count);
    chunkPos_ += count;
    return taken;
  }
  if (memory_.size() < count) return std::nullopt;
  const char* start = memory_.data();
  if (plainMemoryEnd_ == nullptr || plainMemoryEnd_ < start + count) {
    // Looked at a stretch ahead at a time: each byte is looked at once.
    constexpr std::size_t kLookAhead = 4096;
    const std::size_t length = std::min(memory_.size(), std::max(count, kLookAhead));
    const char* end = start + length;
    for (const char c : {kCarriageReturn, kCtrlZ, '\0'}) {
      const void* at = std::memchr(start, c, static_cast<std::size_t>(end - start));
      if (at != nullptr) end = static_cast<const char*>(at);
    }
    plainMemoryEnd_ = end;
    if (end < start + count) return std::nullopt;
  }
  const std::string_view taken = memory_.substr(0, count);
  memory_.remove_prefix(count);
  return taken;
}

std::int16_t ConvertOddsInteger(std::string_view text) {
  // A number field as files write it, a digit or two filling its two
  // columns, is worked out without a branch on each byte.
  if (text.size() == 2 && IsDigit(text[1]) && (text[0] == ' ' || IsDigit(text[0]))) {
    const int tens = text[0] == ' ' ? 0 : text[0] - '0';
    return static_cast<std::int16_t>(tens * 10 + (text[1] - '0'));
  }
  auto [i, negative] = NumberStart(text);
  // Unsigned arithmetic wraps where a signed sum would overflow; only the low
  // 16 bits are kept.
  std::uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = (value * 10u + static_cast<std::uint32_t>(text[i] - '0')) & 0xFFFFu;
  }
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int64_t ConvertOddsAmount(std::string_view text) {
  auto [i, negative] = NumberStart(text);
  // Summed as a negative number, which reaches the least value too.
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  bool overflow = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    if (value < (kLeast + digit) / 10) {
      overflow = true;
    } else {
      value = value * 10 - digit;
    }
  }
  if (overflow) return negative ? kLeast : std::numeric_limits<std::int64_t>::max();
  if (negative) return value;
  return value == kLeast ? std::numeric_limits<std::int64_t>::max() : -value;
}

namespace {

// Odds as files write them: spaces, then digits and at most one point to
// the text's end, at least one digit and no more than a double holds
// exactly. Their value, as the conversion below gives it (the same integer
// divided by the same power of ten), in one pass with no branch on each
// byte; none for any other text.
std::optional<double> PlainOdds(std::string_view text) {
  if (text.size() > kMostExactDigits) return std::nullopt;
  std::uint64_t digits = 0;
  std::size_t digitCount = 0;
  std::size_t fractionDigits = 0;
  bool point = false;
  bool started = false;
  bool bad = false;
  for (const char c : text) {
    const bool digit = IsDigit(c);
    const bool isPoint = c == '.';
    // A space before the number, a digit, or the one point.
    bad = bad || !(digit || (c == ' ' && !started) || (isPoint && !point));
    started = started || digit || isPoint;
    digits = digit ? digits * 10 + Digit(c) : digits;
    digitCount += digit ? 1 : 0;
    fractionDigits += digit && point ? 1 : 0;
    point = point || isPoint;
  }
  if (bad || digitCount == 0) return std::nullopt;
  return static_cast<double>(digits) / kPowersOfTen[fractionDigits];
}

}  // namespace

double ConvertOddsReal(std::string_view text) {
  if (const std::optional<double> plain = PlainOdds(text)) return *plain;
  auto [i, negative] = NumberStart(text);
  // The digits are gathered as one integer on the way: up to 15 of them and
  // no exponent, as odds are written, that integer is exact in a double, and
  // divided by an exact power of ten it gives the correctly rounded value,
  // as the general conversion below does. (Beyond 15 digits it wraps
  // harmlessly and is not used.)
  std::uint64_t digits = 0;
  const std::size_t start = i;
  for (; i < text.size() && IsDigit(text[i]); ++i) digits = digits * 10 + Digit(text[i]);
  const std::size_t integerEnd = i;
  std::size_t fractionEnd = i;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) digits = digits * 10 + Digit(text[i]);
    fractionEnd = i;
  }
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
  const std::size_t fractionDigits = fractionEnd - fractionStart;
  if (i == fractionEnd && (integerEnd - start) + fractionDigits <= kMostExactDigits) {
    const double exact = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
    return negative ? -exact : exact;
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
