#include "oddsfile/odds_file_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace oddsfile {
namespace {

std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

// A file of these bytes in a directory of its own, and the reader that
// opened it by its DOS path.
struct FileOfBytes {
  explicit FileOfBytes(std::string_view bytes) : reader(Opened(dir, bytes)) {}

  TempDir dir;
  OddsFileReader reader;

 private:
  static OddsFileReader Opened(const TempDir& where, std::string_view bytes) {
    where.Write("f.qxt", bytes);
    return OddsFileReader(where.str() + "\\f.qxt");
  }
};

// What each read of a sequence delivered: its count and its bytes.
struct Delivery {
  std::size_t count;
  std::string bytes;
};

struct ReadCase {
  const char* what;
  std::string file;
  std::vector<std::size_t> reads;
  std::vector<Delivery> expected;
};

// Makes the case's reads, each expected to deliver what the case says.
void ExpectDeliveries(OddsFileReader& reader, const ReadCase& c) {
  ASSERT_TRUE(reader.IsOpen()) << c.what;
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    const std::size_t got = reader.Read(c.reads[i]);
    EXPECT_EQ(got, c.expected[i].count) << c.what << ", read " << i;
    EXPECT_EQ(std::string(reader.Text(0, got)), c.expected[i].bytes) << c.what << ", read " << i;
  }
}

class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, DeliversTheBytesTheRulesGive) {
  const ReadCase& c = GetParam();
  ASSERT_EQ(c.reads.size(), c.expected.size());
  FileOfBytes file(c.file);
  ExpectDeliveries(file.reader, c);
}

// Bytes already read from a file read as the file does: the parts of a file
// come from its bytes in memory.
TEST_P(ReadingRules, BytesInMemoryDeliverWhatTheFileDoes) {
  const ReadCase& c = GetParam();
  OddsFileReader reader = OddsFileReader::OfBytes(c.file);
  ExpectDeliveries(reader, c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadingRules,
    ::testing::Values(
        ReadCase{"plain reads", "abcdef", {2, 3, 1}, {{2, "ab"}, {3, "cde"}, {1, "f"}}},
        ReadCase{"short read at the end", "abc", {2, 2, 2}, {{2, "ab"}, {1, "c"}, {0, ""}}},
        ReadCase{"CR inside a read is dropped", "a\r\nb", {3, 1}, {{2, "a\n"}, {1, "b"}}},
        ReadCase{"CR LF read as two bytes gives the LF", "\r\nx", {2, 1}, {{1, "\n"}, {1, "x"}}},
        ReadCase{"one-byte read at CR LF takes both", "\r\nx", {1, 1}, {{1, "\n"}, {1, "x"}}},
        ReadCase{"CR at the end of a read takes any next byte",
                 "ab\rcd",
                 {3, 1},
                 {{3, "abc"}, {1, "d"}}},
        ReadCase{"CR at the end takes even a CR", "a\r\rb", {2, 1}, {{2, "a\r"}, {1, "b"}}},
        ReadCase{"CR last in the file delivers nothing in its place",
                 "ab\r",
                 {3, 1},
                 {{2, "ab"}, {0, ""}}},
        ReadCase{"a lone CR in the middle of a read", "a\rbc", {3}, {{2, "ab"}}},
        ReadCase{"Ctrl-Z ends the data for good",
                 Bytes({'a', 'b', 26, 'c', 'd'}),
                 {3, 1, 5},
                 {{2, "ab"}, {0, ""}, {0, ""}}},
        ReadCase{"Ctrl-Z after a CR at the end of a read",
                 Bytes({'a', 13, 26, 'b'}),
                 {2, 1},
                 {{1, "a"}, {0, ""}}},
        ReadCase{"Ctrl-Z first", Bytes({26, 'a'}), {1, 1}, {{0, ""}, {0, ""}}},
        ReadCase{"empty file", "", {4}, {{0, ""}}},
        ReadCase{"zero bytes are data", Bytes({'a', 0, 'b'}), {3}, {{3, "a"}}},
        ReadCase{"a read of nothing", "ab", {0, 2}, {{0, ""}, {2, "ab"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The rules read byte by byte, with no chunk and no shortcut: what the
// reader must deliver for any bytes and any reads.
class ByteByByte {
 public:
  explicit ByteByByte(std::string bytes) : bytes_(std::move(bytes)) {}

  std::string Read(std::size_t count) {
    count = std::min(count, OddsFileReader::kBufferSize);
    std::string delivered;
    for (std::size_t taken = 0; taken < count && !ended_; ++taken) {
      if (at_ >= bytes_.size()) break;
      char byte = bytes_[at_++];
      if (byte == '\r') {
        if (taken + 1 < count) continue;
        if (at_ >= bytes_.size()) break;
        byte = bytes_[at_++];
      }
      if (byte == '\x1a') {
        ended_ = true;
        break;
      }
      delivered += byte;
    }
    return delivered;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  bool ended_ = false;
};

// Long files of records with CRs, zeros and now and then a Ctrl-Z, read in
// reads of every size, across the reader's chunks, from a file and from
// memory: each read and each text in it as byte by byte.
TEST(OddsFileReader, ReadsAsTheRulesByteByByteAcrossItsChunks) {
  std::mt19937 random(18);
  const char kBytes[] = {'1', ' ', '.', '-', '\r', '\n', '\0', '\x1a'};
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<std::size_t> readSize(0, 140);
  TempDir dir;
  for (int file = 0; file < 60; ++file) {
    std::string bytes;
    const int rare = file % 4;  // how often a byte of the rules comes
    for (int i = 0; i < 3000; ++i) {
      const int p = pick(random);
      const int k = p < 90 - 20 * rare ? p % 4 : 4 + p % (file % 5 == 0 ? 4 : 3);
      bytes += kBytes[k];
    }
    dir.Write("f.qxt", bytes);
    OddsFileReader fromFile(dir.str() + "\\f.qxt");
    OddsFileReader fromMemory = OddsFileReader::OfBytes(bytes);
    ByteByByte rules(bytes);
    for (int r = 0; r < 400; ++r) {
      const std::size_t count = readSize(random);
      const std::string expected = rules.Read(count);
      const std::string text = expected.substr(0, expected.find('\0'));
      for (OddsFileReader* reader : {&fromFile, &fromMemory}) {
        ASSERT_EQ(reader->Read(count), expected.size()) << "file " << file << ", read " << r;
        ASSERT_EQ(reader->Text(0, expected.size()), text) << "file " << file << ", read " << r;
        const std::size_t from = expected.size() / 3;
        const std::string part = expected.substr(from, expected.size() / 2);
        ASSERT_EQ(reader->Text(from, expected.size() / 2), part.substr(0, part.find('\0')));
      }
    }
  }
}

TEST(OddsFileReader, ShortReadLeavesNoStaleBytesInTheField) {
  FileOfBytes file("123456789");
  OddsFileReader& reader = file.reader;
  ASSERT_EQ(reader.Read(6), 6u);
  EXPECT_EQ(reader.Field(6), "123456");
  ASSERT_EQ(reader.Read(6), 3u);
  EXPECT_EQ(reader.Field(6), "789");
  ASSERT_EQ(reader.Read(2), 0u);
  EXPECT_EQ(reader.Field(2), "");
}

TEST(OddsFileReader, FieldEndsAtItsWidthWhateverTheReadDelivered) {
  FileOfBytes file("abcdefgh");
  OddsFileReader& reader = file.reader;
  ASSERT_EQ(reader.Read(8), 8u);
  EXPECT_EQ(reader.Field(2), "ab");
  EXPECT_EQ(reader.Text(3, 3), "def");
  EXPECT_EQ(reader.Text(1, 5), "b");  // the terminator at 2 ends it
  EXPECT_EQ(reader.Text(200, 5), "");
  EXPECT_EQ(reader.Field(500), "ab");  // clamped inside the buffer
}

TEST(OddsFileReader, ReadsNeverGoPastTheBuffer) {
  FileOfBytes file(std::string(300, 'x'));
  OddsFileReader& reader = file.reader;
  EXPECT_EQ(reader.Read(1000), OddsFileReader::kBufferSize);
  EXPECT_EQ(reader.Field(127).size(), 127u);
  EXPECT_EQ(reader.Read(1000), OddsFileReader::kBufferSize);
  EXPECT_EQ(reader.Read(1000), 300u - 2 * OddsFileReader::kBufferSize);
}

TEST(OddsFileReader, OpensByDosPathWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Sub/ZO1.QXT", "hello");
  OddsFileReader reader(dir.str() + "\\sub\\zo1.qxt");
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.Read(5), 5u);
  EXPECT_EQ(reader.Field(5), "hello");
}

TEST(OddsFileReader, WhatCannotBeOpenedReadsNothing) {
  TempDir dir;
  dir.Write("sub/x", "x");
  for (const std::string& path : {dir.str() + "\\missing", dir.str() + "\\sub", std::string()}) {
    OddsFileReader reader(path);
    EXPECT_FALSE(reader.IsOpen()) << path;
    EXPECT_EQ(reader.Read(4), 0u);
    EXPECT_EQ(reader.Field(4), "");
  }
}

TEST(OddsFileReader, CloseEndsTheData) {
  FileOfBytes file("abcd");
  OddsFileReader& reader = file.reader;
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
}

struct IntegerCase {
  std::string text;
  std::int16_t expected;
};

TEST(ConvertOddsInteger, AsTheDecimalConversionGivesIt) {
  const IntegerCase cases[] = {
      {"12", 12},
      {" 5", 5},
      {"05", 5},
      {"-3", -3},
      {"+7", 7},
      {" \t\n 42x", 42},
      {"", 0},
      {"  ", 0},
      {"-", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"3-", 3},
      {" 3- 7", 3},
      {"\x81@1", 0},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", -32768},
      {"65536", 0},
      {"65537", 1},
      {"1.9", 1},
      {"99999999999999999999999", -1},  // 10^23 - 1 modulo 2^16
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertOddsInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Every text of two bytes, as a number field of two columns may hold, as
// the C library converts it (no two digits overflow 16 bits).
TEST(ConvertOddsInteger, EveryTwoByteTextAsTheCLibraryGivesIt) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string text{static_cast<char>(a), static_cast<char>(b)};
      const long expected = std::strtol(text.c_str(), nullptr, 10);
      ASSERT_EQ(ConvertOddsInteger(text), expected) << a << ' ' << b;
    }
  }
}

TEST(ConvertOddsInteger, HugeDigitStringsStayDefined) {
  // Wraps modulo 2^16 like 16-bit arithmetic; the point is that it is some
  // 16-bit value computed without overflow (the sanitizers watch).
  const std::string digits(10000, '9');
  const std::int16_t a = ConvertOddsInteger(digits);
  const std::int16_t b = ConvertOddsInteger("-" + digits);
  EXPECT_EQ(static_cast<std::uint16_t>(a + b), 0u);
}

struct RealCase {
  std::string text;
  double expected;
};

TEST(ConvertOddsReal, AsTheDecimalConversionGivesIt) {
  const RealCase cases[] = {
      {"  3.4", 3.4},    {"12.5", 12.5},  {"-1.5", -1.5}, {"+2", 2.0},       {"5.", 5.0},
      {".5", 0.5},       {" 1e2", 100.0}, {"1E-1", 0.1},  {"2e", 2.0},       {"2e+", 2.0},
      {"2e+x", 2.0},     {"1.5.3", 1.5},  {"", 0.0},      {".", 0.0},        {"-", 0.0},
      {"abc", 0.0},      {"0x1p3", 0.0},  {"inf", 0.0},   {"nan", 0.0},      {"-inf", 0.0},
      {"INFINITY", 0.0}, {" 9.9\n", 9.9}, {"1,5", 1.0},   {"\x81\x40", 0.0}, {"007.25", 7.25},
      {"1e-400", 0.0},   {"-0.0", -0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertOddsReal(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_TRUE(std::isinf(ConvertOddsReal("1e400")));
  EXPECT_GT(ConvertOddsReal("1e400"), 0.0);
  EXPECT_LT(ConvertOddsReal("-99999999e99999999999999999999"), 0.0);
  EXPECT_TRUE(std::isinf(ConvertOddsReal("-99999999e99999999999999999999")));
  EXPECT_EQ(ConvertOddsReal("0.000000001e-999999999999"), 0.0);
  EXPECT_EQ(ConvertOddsReal(std::string(400, '0') + "1e-400"), 0.0);
}

// Odds as files write them, and longer numbers on either side of the
// digits a double holds exactly: each converted as the C library converts it.
TEST(ConvertOddsReal, GivesWhatTheCLibraryGives) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 18);
  std::vector<std::string> texts = {
      "999999.9",          " 9999.9",         "0.1", "0.3", "123456789012345", "1234567890123456",
      "0.000000000000001", "99999999999999.9"};
  for (int i = 0; i < 20000; ++i) {
    const int digits = length(random);
    std::uniform_int_distribution<int> point(0, digits);
    const int at = point(random);
    std::string text = i % 3 == 0 ? "  " : (i % 3 == 1 ? "-" : "");
    for (int d = 0; d < digits; ++d) {
      if (d == at) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(ConvertOddsReal(text), std::strtod(text.c_str(), nullptr)) << '"' << text << '"';
  }
}

// Every text of up to five bytes of spaces, digits, points, signs and
// exponent letters, as the C library converts it: the odds fields' usual
// texts and every near miss of them.
TEST(ConvertOddsReal, EveryShortTextOfNumberBytesAsTheCLibraryGivesIt) {
  constexpr std::string_view kBytes = " 059.-+e";
  std::string text;
  const auto each = [&](const auto& self, std::size_t length) -> void {
    if (text.size() == length) {
      const double expected = std::strtod(text.c_str(), nullptr);
      const double got = ConvertOddsReal(text);
      // Bit for bit, so that a zero's sign counts.
      ASSERT_EQ(std::signbit(got), std::signbit(expected)) << '"' << text << '"';
      ASSERT_EQ(got, expected) << '"' << text << '"';
      return;
    }
    for (const char c : kBytes) {
      text.push_back(c);
      self(self, length);
      text.pop_back();
    }
  };
  for (std::size_t length = 0; length <= 5; ++length) each(each, length);
}

}  // namespace
}  // namespace oddsfile
