#include "oddsfile/odds_file_reader.h"

#include <gtest/gtest.h>

#include <cmath>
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

class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRules, DeliversTheBytesTheRulesGive) {
  const ReadCase& c = GetParam();
  TempDir dir;
  dir.Write("f.qxt", c.file);
  OddsFileReader reader(dir.str() + "\\f.qxt");
  ASSERT_TRUE(reader.IsOpen());
  ASSERT_EQ(c.reads.size(), c.expected.size());
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    const std::size_t got = reader.Read(c.reads[i]);
    EXPECT_EQ(got, c.expected[i].count) << c.what << ", read " << i;
    EXPECT_EQ(std::string(reader.Text(0, got)), c.expected[i].bytes) << c.what << ", read " << i;
  }
}

// Bytes already read from a file read as the file does: the parts of a file
// come from its bytes in memory.
TEST_P(ReadingRules, BytesInMemoryDeliverWhatTheFileDoes) {
  const ReadCase& c = GetParam();
  OddsFileReader reader = OddsFileReader::OfBytes(c.file);
  ASSERT_TRUE(reader.IsOpen());
  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    const std::size_t got = reader.Read(c.reads[i]);
    EXPECT_EQ(got, c.expected[i].count) << c.what << ", read " << i;
    EXPECT_EQ(std::string(reader.Text(0, got)), c.expected[i].bytes) << c.what << ", read " << i;
  }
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

// Reads of plain bytes are copied whole up to the next byte the rules treat
// apart, and again after it: from a file and from memory alike, whatever
// lies on either side of a carriage return or a zero byte.
TEST(OddsFileReader, PlainReadsOnEitherSideOfTheBytesTheRulesTreatApart) {
  const std::string file = Bytes({'a', 'b', 13, 10, 'c', 'd', 0, 'e', 'f', 13, 'g', 'h', 26, 'i'});
  const std::vector<std::size_t> reads = {2, 3, 2, 1, 2, 2, 1};
  const std::vector<Delivery> expected = {{2, "ab"}, {2, "\nc"}, {2, "d"}, {1, "e"},
                                          {2, "fg"}, {1, "h"},   {0, ""}};
  TempDir dir;
  dir.Write("f", file);
  OddsFileReader fromFile(dir.str() + "\\f");
  OddsFileReader fromMemory = OddsFileReader::OfBytes(file);
  for (OddsFileReader* reader : {&fromFile, &fromMemory}) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      const std::size_t got = reader->Read(reads[i]);
      EXPECT_EQ(got, expected[i].count) << "read " << i;
      EXPECT_EQ(std::string(reader->Text(0, reads[i])), expected[i].bytes) << "read " << i;
    }
  }
  // A field cut by its width, then read past it, ends there.
  OddsFileReader reader = OddsFileReader::OfBytes("abcdefgh");
  ASSERT_EQ(reader.Read(8), 8u);
  EXPECT_EQ(reader.Field(3), "abc");
  EXPECT_EQ(reader.Text(0, 8), "abc");
  EXPECT_EQ(reader.Text(4, 4), "efgh");
}

TEST(OddsFileReader, ShortReadLeavesNoStaleBytesInTheField) {
  TempDir dir;
  dir.Write("f", "123456789");
  OddsFileReader reader(dir.str() + "\\f");
  ASSERT_EQ(reader.Read(6), 6u);
  EXPECT_EQ(reader.Field(6), "123456");
  ASSERT_EQ(reader.Read(6), 3u);
  EXPECT_EQ(reader.Field(6), "789");
  ASSERT_EQ(reader.Read(2), 0u);
  EXPECT_EQ(reader.Field(2), "");
}

TEST(OddsFileReader, FieldEndsAtItsWidthWhateverTheReadDelivered) {
  TempDir dir;
  dir.Write("f", "abcdefgh");
  OddsFileReader reader(dir.str() + "\\f");
  ASSERT_EQ(reader.Read(8), 8u);
  EXPECT_EQ(reader.Field(2), "ab");
  EXPECT_EQ(reader.Text(3, 3), "def");
  EXPECT_EQ(reader.Text(1, 5), "b");  // the terminator at 2 ends it
  EXPECT_EQ(reader.Text(200, 5), "");
  EXPECT_EQ(reader.Field(500), "ab");  // clamped inside the buffer
}

TEST(OddsFileReader, ReadsNeverGoPastTheBuffer) {
  TempDir dir;
  dir.Write("f", std::string(300, 'x'));
  OddsFileReader reader(dir.str() + "\\f");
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
  TempDir dir;
  dir.Write("f", "abcd");
  OddsFileReader reader(dir.str() + "\\f");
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

}  // namespace
}  // namespace oddsfile
