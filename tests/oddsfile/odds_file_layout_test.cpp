// The layout tables against the odds maker, an independent writer of the
// format: every field is read where the maker writes it and written as the
// maker writes it, at its widest value, and the reads fall where the
// viewer's reading rules need them.

#include "oddsfile/odds_file_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oddsfile/odds_file_parts.h"
#include "oddsfile/odds_file_writer.h"
#include "tests/oddsfile/pool_files.h"
#include "tests/support/temp_dir.h"
#include "tools/odds_maker.h"

namespace oddsfile {
namespace {

// Every field of the header at its widest: four-digit and two-digit numbers
// that fill their columns, texts of double-byte characters that fill theirs.
odds_maker::Header WidestHeader() {
  odds_maker::Header h;
  h.year = 9999;
  h.month = 12;
  h.day = 31;
  h.place = "東京";
  h.meeting = 99;
  h.meetingDay = 98;
  h.race = 97;
  h.hour = 23;
  h.minute = 59;
  h.name1 = "一二三四五六七八九十一二三四";
  h.name2 = "東西南北東西南北東西南北東西";
  h.rest = "春夏秋冬春夏秋冬春夏秋冬春夏秋冬春夏";
  h.horseCount = kMostHorses;
  return h;
}

// 18 horses, all 36 bracket pairs and all 153 horse pairs, each value
// filling its columns and none equal to another of its field.
odds_maker::ZFile WidestZ() {
  odds_maker::ZFile z{WidestHeader(), {}, {}};
  for (int n = 1; n <= kMostHorses; ++n)
    z.horses.push_back({n, 9999.9 - n, 999.9 - 10 * n, 999.9 - n});
  int k = 0;
  for (int a = 1; a <= kMostBrackets; ++a) {
    for (int b = a; b <= kMostBrackets; ++b) z.brackets.push_back({a, b, 9999.9 - ++k});
  }
  return z;
}

odds_maker::UFile WidestU() {
  odds_maker::UFile u{WidestHeader(), {}};
  int k = 0;
  for (int a = 1; a <= kMostHorses; ++a) {
    for (int b = a + 1; b <= kMostHorses; ++b) u.quinellas.push_back({a, b, 99999.9 - ++k});
  }
  return u;
}

std::vector<OddsRecord> RecordsOf(const std::vector<odds_maker::Pair>& pairs) {
  std::vector<OddsRecord> records;
  for (const auto& p : pairs) records.push_back({{p.first, p.second, 0}, {p.odds, 0, 0}});
  return records;
}

std::vector<std::vector<OddsRecord>> SectionsOf(const odds_maker::ZFile& z) {
  std::vector<std::vector<OddsRecord>> sections(LayoutOf(FileKind::Z).sections.size());
  for (const auto& h : z.horses) {
    sections[kHorseSection].push_back({{h.number, 0, 0}, {h.win, h.placeMin, h.placeMax}});
  }
  sections[kBracketQuinellaSection] = RecordsOf(z.brackets);
  return sections;
}

std::vector<std::vector<OddsRecord>> SectionsOf(const odds_maker::UFile& u) {
  std::vector<std::vector<OddsRecord>> sections(LayoutOf(FileKind::U).sections.size());
  sections[kQuinellaSection] = RecordsOf(u.quinellas);
  return sections;
}

using pool_files::ValuesOf;

void ExpectHeaderOf(const OddsFileHeaderFields& read, const odds_maker::Header& made) {
  EXPECT_EQ(read.year, made.year);
  EXPECT_EQ(read.month, made.month);
  EXPECT_EQ(read.day, made.day);
  EXPECT_EQ(read.place.view(), odds_maker::ToCp932(made.place));
  EXPECT_EQ(read.meeting, made.meeting);
  EXPECT_EQ(read.meetingDay, made.meetingDay);
  EXPECT_EQ(read.race, made.race);
  EXPECT_EQ(read.hour, made.hour);
  EXPECT_EQ(read.minute, made.minute);
  EXPECT_EQ(read.namePart1.view(), odds_maker::ToCp932(made.name1));
  EXPECT_EQ(read.namePart2.view(), odds_maker::ToCp932(made.name2));
  EXPECT_EQ(read.nameRest.view(), odds_maker::ToCp932(made.rest));
  EXPECT_EQ(read.nameArea.view(), odds_maker::ToCp932(made.name1 + made.name2 + made.rest));
  EXPECT_EQ(read.horseCount, made.horseCount);
}

// Every field of a header read, in one text to compare.
std::string Shown(const OddsFileHeaderFields& h) {
  std::string shown;
  for (const int n :
       {h.year, h.month, h.day, h.meeting, h.meetingDay, h.race, h.hour, h.minute, h.horseCount}) {
    shown += std::to_string(n) + " ";
  }
  for (const std::string_view text : {h.place.view(), h.namePart1.view(), h.namePart2.view(),
                                      h.nameRest.view(), h.nameArea.view()}) {
    shown += "[" + std::string(text) + "]";
  }
  return shown;
}

TEST(OddsFileLayout, EveryFieldIsReadWhereTheMakerWritesIt) {
  const odds_maker::ZFile z = WidestZ();
  const OddsFileParts zParts = OddsFilePartsOf(odds_maker::ZFileBytes(z), FileKind::Z);
  ExpectHeaderOf(zParts.header, z.header);
  EXPECT_EQ(zParts.sections, SectionsOf(z));
  EXPECT_EQ(zParts.shape, OddsFileShape::Whole);

  const odds_maker::UFile u = WidestU();
  const OddsFileParts uParts = OddsFilePartsOf(odds_maker::UFileBytes(u), FileKind::U);
  ExpectHeaderOf(uParts.header, u.header);
  EXPECT_EQ(uParts.sections, SectionsOf(u));
  EXPECT_EQ(uParts.shape, OddsFileShape::Whole);
}

TEST(OddsFileLayout, TheWriterLaysOutEveryFieldAsTheMakerDoes) {
  const odds_maker::ZFile z = WidestZ();
  EXPECT_EQ(OddsFileBytes(FileKind::Z, ValuesOf(z.header), SectionsOf(z)),
            odds_maker::ZFileBytes(z));
  const odds_maker::UFile u = WidestU();
  EXPECT_EQ(OddsFileBytes(FileKind::U, ValuesOf(u.header), SectionsOf(u)),
            odds_maker::UFileBytes(u));

  // A race of fewer horses: the slots after its horses are blank.
  odds_maker::ZFile few = z;
  few.horses.resize(3);
  few.header.horseCount = 3;
  EXPECT_EQ(OddsFileBytes(FileKind::Z, ValuesOf(few.header), SectionsOf(few)),
            odds_maker::ZFileBytes(few));
}

// Where each read begins decides where a carriage return is dropped, so the
// reads are part of the format the viewer has always read.
TEST(OddsFileLayout, ReadsFallWhereTheReadingRulesNeedThem) {
  auto widths = [](std::span<const FieldLayout> fields, std::size_t recordWidth) {
    std::vector<std::size_t> reads;
    for (std::size_t r = 0; r < ReadCount(fields); ++r) {
      reads.push_back(ReadAt(fields, recordWidth, r).width);
    }
    return reads;
  };
  using Reads = std::vector<std::size_t>;
  EXPECT_EQ(widths(HeaderFields(), HeaderWidth()),
            (Reads{4, 2, 2, 20, 4, 4, 2, 2, 2, 2, 2, 2, 92, 2, 1}));
  const auto& z = LayoutOf(FileKind::Z).sections;
  EXPECT_EQ(widths(z[kHorseSection].fields, z[kHorseSection].recordWidth), (Reads{2, 6, 5, 5}));
  EXPECT_EQ(widths(z[kBracketQuinellaSection].fields, z[kBracketQuinellaSection].recordWidth),
            (Reads{3, 1, 6}));
  const auto& u = LayoutOf(FileKind::U).sections;
  EXPECT_EQ(widths(u[kQuinellaSection].fields, u[kQuinellaSection].recordWidth), (Reads{12}));
  // The other pools' records are one read each, so that a record cut short
  // ends their records where it is.
  for (const auto& [kind, width] :
       {std::pair{FileKind::W, 20}, std::pair{FileKind::E, 14}, std::pair{FileKind::T, 17},
        std::pair{FileKind::S, 18}, std::pair{FileKind::B, 13}, std::pair{FileKind::M, 17}}) {
    const SectionLayout& section = LayoutOf(kind).sections[0];
    EXPECT_EQ(widths(section.fields, section.recordWidth), (Reads{static_cast<std::size_t>(width)}))
        << TypeLetter(kind);
  }
}

// A carriage return just before the last byte of a read is dropped and the
// byte after it delivered: the reading is the same, but the file is larger
// than an odds file can be. Read from its path, it must still read as all
// of its bytes do.
std::string WithACarriageReturnEndingEveryRead(FileKind kind, std::string_view bytes) {
  std::string out;
  std::size_t at = 0;
  auto spread = [&](std::span<const FieldLayout> fields, std::size_t width) {
    for (std::size_t r = 0; r < ReadCount(fields); ++r) {
      const ReadSpan read = ReadAt(fields, width, r);
      out.append(bytes.substr(at, read.width - 1));
      out += '\r';
      out += bytes[at + read.width - 1];
      at += read.width;
    }
  };
  spread(HeaderFields(), HeaderWidth());
  for (const SectionLayout& section : LayoutOf(kind).sections) {
    while (at < bytes.size() && (section.count != RecordCount::HorseSlots ||
                                 at < HeaderWidth() + section.capacity * section.recordWidth)) {
      spread(section.fields, section.recordWidth);
    }
  }
  return out;
}

// A file of every kind, of 18 horses, its values at their widest.
std::string WidestBytes(FileKind kind) {
  if (kind == FileKind::Z) return odds_maker::ZFileBytes(WidestZ());
  if (kind == FileKind::U) return odds_maker::UFileBytes(WidestU());
  if (kind == FileKind::M) return odds_maker::TotalsFileBytes(pool_files::FullTotals());
  for (const auto& [pool, poolKind] : pool_files::kPoolKinds) {
    if (poolKind == kind) {
      return odds_maker::CombinationFileBytes(pool_files::FullFile(pool, kMostHorses));
    }
  }
  return {};
}

TEST(OddsFileParts, AFileReadFromItsPathReadsAsAllItsBytes) {
  TempDir dir;
  for (const FileKind kind : kEveryFileKind) {
    const std::string plain = WidestBytes(kind);
    std::string spread = WithACarriageReturnEndingEveryRead(kind, plain);
    // A file of few records stays within the most an odds file holds; the
    // Ctrl-Z padding DOS tools add after it takes it past that.
    const std::size_t larger = MostOddsFileBytes(kind) + 2;
    if (spread.size() < larger) spread.append(larger - spread.size(), '\x1a');
    ASSERT_GT(spread.size(), MostOddsFileBytes(kind) + 1);
    dir.Write("f.qxt", spread);
    const std::optional<OddsFileParts> read = ReadOddsFileParts(dir.str() + "\\f.qxt", kind);
    ASSERT_TRUE(read);
    const OddsFileParts expected = OddsFilePartsOf(plain, kind);
    EXPECT_EQ(Shown(read->header), Shown(expected.header)) << TypeLetter(kind);
    EXPECT_EQ(read->sections, expected.sections) << TypeLetter(kind);
    EXPECT_EQ(read->shape, OddsFileShape::TooLarge) << TypeLetter(kind);
  }
  EXPECT_FALSE(ReadOddsFileParts(dir.str() + "\\missing.qxt", FileKind::Z));
}

}  // namespace
}  // namespace oddsfile
