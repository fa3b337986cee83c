#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "host/host_file.h"

namespace oddsfile {

// Every read of an odds file goes through this reader, so the text-mode rules
// hold the same for the catalogue and both body readers:
//
// - A read of n bytes takes the next n bytes of the file (fewer at its end)
//   into the 128-byte read buffer and drops their carriage returns. When the
//   last byte taken is a carriage return, the byte after it is taken as well
//   and delivered in its place, so a one-byte read at a CR LF gives the LF.
// - A Ctrl-Z byte ends the data for good: a read delivers what came before it,
//   every later read nothing. A Ctrl-Z is never delivered, not even as the
//   byte that follows a carriage return.
// - Buffer bytes that a short read did not deliver, up to the count it asked
//   for, are zero: a field cut by the end of the data ends early instead of
//   holding bytes of an earlier field.
// - A field of width w ends at position w of the buffer whatever the read
//   delivered.
//
// Reads go through a small chunk buffer, so one-byte reads cost no system
// call; the chunk bounds what is taken from the file beyond the reads.
class OddsFileReader {
 public:
  static constexpr std::size_t kBufferSize = 128;

  // Opens the file read-only by its DOS path; IsOpen() tells whether that
  // worked.
  explicit OddsFileReader(const DosPathIn& dosPath);
  // Reads a file opened elsewhere.
  explicit OddsFileReader(HostFile file) : file_(std::move(file)) {}

  // Reads bytes already taken from a file, which must outlive the reader: a
  // reading of them gives what a reading of the file would.
  static OddsFileReader OfBytes(std::string_view fileBytes);

  bool IsOpen() const { return inMemory_ || file_.IsOpen(); }
  void Close() {
    file_ = HostFile();
    inMemory_ = false;
    memory_ = {};
  }

  // Reads `count` bytes (at most the buffer size) by the rules above; gives
  // how many were delivered.
  std::size_t Read(std::size_t count);

  // Writes the field terminator at `width` (at most 127) and gives the field's
  // text: its first `width` bytes, ending early at a zero byte.
  std::string_view Field(std::size_t width);

  // The text of `width` bytes at `offset` of the buffer, ending early at a
  // zero byte; nothing outside the buffer.
  std::string_view Text(std::size_t offset, std::size_t width) const;

  // For a reader of bytes in memory: the next `count` bytes, taken, when
  // they are all there and hold no carriage return, Ctrl-Z or zero byte, so
  // that reads of them would deliver them as they are; none, nothing taken,
  // otherwise. The view lasts until the next read. A reader of records goes
  // through them without a read and a copy of each.
  std::optional<std::string_view> TakePlain(std::size_t count);

 private:
  // Reads the next chunk when the last is used up; false at the end.
  bool FillChunk();
  // The next byte of the file, or -1 at its end.
  int NextByte();
  // Where the chunk holds `a` or `b` first from `from`; chunkEnd_ for
  // neither.
  std::size_t FirstOf(std::size_t from, char a, char b) const;

  OddsFileReader() = default;

  HostFile file_;
  // The bytes read from memory instead of the file, and how far.
  bool inMemory_ = false;
  std::string_view memory_;
  std::array<char, kBufferSize> buffer_{};
  std::array<char, 512> chunk_{};
  std::size_t chunkPos_ = 0;
  std::size_t chunkEnd_ = 0;
  // Where the chunk's next carriage return or Ctrl-Z lies, and its next
  // zero byte, from where they were last looked for (chunkEnd_ for none).
  std::size_t plainEnd_ = 0;
  std::size_t zeroEnd_ = 0;
  // How many bytes from the buffer's start are known to hold no zero byte.
  std::size_t zeroFree_ = 0;
  bool atEnd_ = false;
  // How far the bytes in memory are known to hold no carriage return,
  // Ctrl-Z or zero byte: memory_ up to here, from where that was last
  // looked at.
  const char* plainMemoryEnd_ = nullptr;
};

// The decimal text-to-integer conversion of odds fields, as in the C locale:
// leading white space, one sign, digits up to the first non-digit; no digit
// gives 0. The result is taken modulo 2^16, so a text too long for 16 bits
// gives some 16-bit value and never overflows.
std::int16_t ConvertOddsInteger(std::string_view text);

// The decimal text-to-integer conversion of amounts, as the C library's
// strtoll in the C locale: as above in 64 bits, a magnitude too large for
// them giving the largest (or, negative, the least) value.
std::int64_t ConvertOddsAmount(std::string_view text);

// The decimal text-to-double conversion of odds fields, as in the C locale:
// leading white space, a sign, digits with an optional point and fraction,
// an optional exponent; it stops at the first byte that does not fit and
// gives 0.0 for no number. Hex floats and the words inf and nan are not
// numbers here. Too large a magnitude gives an infinity, too small a zero.
double ConvertOddsReal(std::string_view text);

}  // namespace oddsfile
