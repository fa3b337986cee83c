// The renderer with the finer diff on, which leaves out a row's unchanged
// cells between its changes and may draw double-byte characters after the
// narrow glyphs: read back through a terminal emulator after every frame of
// a long run of random screen changes, and pinned on a few rows where one
// way or the other is the shorter.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cwchar>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_colors.h"
#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"
#include "text/cp932.h"
#include "text/iconv_converter.h"
#include "text/utf8.h"

namespace terminal {

using console::CellMark;
using console::kScreenColumns;
using console::kScreenRows;
using console::Screen;

namespace {

// What the views draw, as Shift-JIS pieces: ASCII, double-byte characters
// (the range's wave dash among them), runs of kanji and kana that every
// terminal draws wide, half-width katakana, characters of ambiguous width
// (one beside a kanji), code page 932's own rows (NEC's circled digit and
// squared word, an IBM kanji) and a full-width form that JIS X 0208 reads
// as an ambiguous minus, and broken bytes: a lead byte alone, which pairs
// with whatever follows it, and a stray trail byte.
constexpr std::string_view kPieces[] = {
    " ",
    "  ",
    "1",
    "23.5",
    "[",
    "]",
    "-",
    "\x81\x60",
    "\x92\x50",
    "\x94\x6E",
    "\x90\x6C",
    "\x81\x9B",
    "\xB5\xAF",
    "\x92",
    "\xFD",
    "        ",
    "\x98\x41\x92\x50\x8F\x9F\x88\x9F",  // 連単勝亜
    "\x83\x8F\x83\x43\x83\x68",          // ワイド
    "\x83\xBF",                          // Greek alpha
    "\x84\x9F",                          // box drawing
    "\x90\x6C\x83\xBF",                  // a kanji, then alpha
    "\x81\x7C",                          // full-width hyphen-minus
    "\x87\x40",                          // circled digit one
    "\x87\x60",                          // squared kiro
    "\xFA\x5C",                          // an IBM kanji
};
// The six codes that the JIS sets read as other characters all have the
// lead byte 0x81, and code page 932's own rows are not in them: for a
// terminal in EUC-JP, pieces with those are left out, so that every
// character it shows is the screen's own.
constexpr std::uint8_t kLeadOfTheSix = 0x81;
constexpr std::uint8_t kLeadOfNecRow = 0x87;
constexpr std::uint8_t kLeadOfIbmKanji = 0xFA;
bool InJisSets(std::string_view piece) {
  const auto lead = static_cast<std::uint8_t>(piece[0]);
  return lead != kLeadOfTheSix && lead != kLeadOfNecRow && lead != kLeadOfIbmKanji;
}
// The views' colours, black and dark grey rows the most.
namespace PcColor = console::PcColor;
constexpr int kForegrounds[] = {PcColor::White,     PcColor::LightGrey, PcColor::Yellow,
                                PcColor::LightCyan, PcColor::Black,     PcColor::LightRed};
constexpr int kBackgrounds[] = {PcColor::Black,     PcColor::DarkGrey, PcColor::Blue,
                                PcColor::LightCyan, PcColor::Black,    PcColor::DarkGrey};

// A terminal, the locale's set its bytes are in, and how the emulator's feed
// is made UTF-8 from them (none: it is).
struct TerminalSetup {
  const char* term;
  int colorCount;  // as MapColors takes it; 0: none
  const char* codeset;
  const char* readAs;
  // Its bottom-right cell is never written (no newline glitch): the random
  // screens keep it blank on black, as the key bar's end is.
  bool lastCellForbidden = false;
};
constexpr TerminalSetup kTerminalSetups[] = {
    {"xterm-256color", 256, "UTF-8", nullptr},   {"xterm-256color", 256, "SHIFT_JIS", "CP932"},
    {"xterm-256color", 256, "EUC-JP", "EUC-JP"}, {"xterm", 8, "UTF-8", nullptr},
    {"xterm", 8, "SHIFT_JIS", "CP932"},          {"vt100", 0, "UTF-8", nullptr, true},
};

class RandomScreens {
 public:
  RandomScreens(unsigned seed, bool jisSet) : random_(seed), jisSet_(jisSet) {}

  int Below(std::size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random_);
  }

  // Pieces in one pair of colours from a column, cut at the row's end.
  void Write(Screen& screen, int column, int row, int pieces) {
    const int fg = kForegrounds[Below(std::size(kForegrounds))];
    const int bg = kBackgrounds[Below(std::size(kBackgrounds))];
    for (int i = 0; i < pieces; ++i) {
      std::string_view piece = kPieces[Below(std::size(kPieces))];
      if (jisSet_ && !InJisSets(piece)) piece = " ";
      for (char byte : piece) {
        if (column > kScreenColumns) return;
        screen.At(column++, row) = {static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(fg),
                                    static_cast<std::uint8_t>(bg), CellMark::None};
      }
    }
  }

  void FillRow(Screen& screen, int row) {
    for (int column = 1; column <= kScreenColumns; column += 1 + Below(12)) {
      Write(screen, column, row, 1 + Below(6));
    }
  }

  // A few rows changed as keys change them: pieces written over, colours or
  // marks changed with the text kept, or the whole row drawn anew.
  void Change(Screen& screen) {
    for (int rows = 1 + Below(4); rows > 0; --rows) {
      const int row = 1 + Below(kScreenRows);
      for (int edits = 1 + Below(5); edits > 0; --edits) {
        const int column = 1 + Below(kScreenColumns);
        const int width = 1 + Below(10);
        switch (Below(5)) {
          case 0:
          case 1:
            Write(screen, column, row, 1 + Below(3));
            break;
          case 2: {
            const auto bg = static_cast<std::uint8_t>(kBackgrounds[Below(std::size(kBackgrounds))]);
            for (int c = column; c < column + width && c <= kScreenColumns; ++c) {
              screen.At(c, row).bg = bg;
            }
            break;
          }
          case 3: {
            const auto mark = static_cast<CellMark>(Below(3));
            for (int c = column; c < column + width && c <= kScreenColumns; ++c) {
              screen.At(c, row).mark = mark;
            }
            break;
          }
          default:
            FillRow(screen, row);
            break;
        }
      }
    }
  }

 private:
  std::mt19937 random_;
  bool jisSet_;
};

// Every frame of a random run, through the fine renderer and one drawing as
// before side by side: the terminal shows the screen after each, and the
// fine frames are the shorter over the run (one frame may not be: a row's
// shorter way can leave other colours set for the next row).
TEST(RendererFineDiff, TerminalShowsTheScreenAfterEveryFrameOfRandomChanges) {
  constexpr int kFrames = 100;
  unsigned seed = 0;
  for (const TerminalSetup& setup : kTerminalSetups) {
    for (const int rows : {kScreenRows, kScreenRows - 1}) {
      SCOPED_TRACE(std::string(setup.term) + " " + setup.codeset + " " + std::to_string(rows) +
                   " rows");
      TermCaps caps = Caps(setup.term);
      if (setup.lastCellForbidden) caps.eatNewlineGlitch = false;
      TerminalRenderer fine(caps, OutputCharset::ForCodeset(setup.codeset));
      TerminalRenderer coarse(caps, OutputCharset::ForCodeset(setup.codeset));
      fine.SetFineDiff(true);
      fine.Resize(rows, kScreenColumns);
      coarse.Resize(rows, kScreenColumns);
      VtermTerminal terminal(rows, kScreenColumns);
      const int firstRow = kScreenRows - rows + 1;
      const auto send = [&](const std::string& bytes) {
        if (setup.readAs == nullptr) return terminal.Write(bytes);
        const std::optional<std::string> utf8 =
            text::IconvConverter("UTF-8", setup.readAs).Convert(bytes);
        ASSERT_TRUE(utf8.has_value());
        terminal.Write(*utf8);
      };
      const auto keepLastCell = [&](Screen& screen) {
        if (setup.lastCellForbidden) screen.At(kScreenColumns, kScreenRows) = console::Cell{};
      };

      RandomScreens random(++seed, std::string_view(setup.codeset) == "EUC-JP");
      Screen screen;
      for (int row = 1; row <= kScreenRows; ++row) random.FillRow(screen, row);
      keepLastCell(screen);
      send(fine.Frame(screen));
      coarse.Frame(screen);
      std::size_t fineBytes = 0;
      std::size_t coarseBytes = 0;
      for (int frame = 1; frame <= kFrames; ++frame) {
        random.Change(screen);
        keepLastCell(screen);
        const std::string bytes = fine.Frame(screen);
        fineBytes += bytes.size();
        coarseBytes += coarse.Frame(screen).size();
        // vt100's own sequence to end attributes has a shift-in byte.
        if (setup.colorCount > 0) ExpectOnlyRendererControls(bytes);
        send(bytes);
        ExpectShows(terminal, screen, setup.colorCount, rows, kScreenColumns, firstRow);
        EXPECT_EQ(terminal.scrolledLines(), 0);
        if (HasFailure()) FAIL() << "after frame " << frame;
      }
      EXPECT_LT(fineBytes, coarseBytes);
    }
  }
}

// One row's two changes and what lies between them: drawn through where
// that is shorter than a cursor move, left out where not.
TEST(RendererFineDiff, UnchangedCellsBetweenChangesAreLeftOutWhereAMoveIsShorter) {
  struct Case {
    const char* name;
    std::string_view between;  // unchanged, from column 11
    int fg, bg;
    bool leftOut;
  } cases[] = {
      {"three narrow cells", "abc", PcColor::LightGrey, PcColor::Black, false},
      {"a long run of blanks", "                    ", PcColor::LightGrey, PcColor::Black, true},
      {"one character of ambiguous width", "\x81\x9B", PcColor::LightGrey, PcColor::Black, true},
      {"a narrow cell in other colours", "x", PcColor::Yellow, PcColor::Blue, true},
  };
  const TermCaps caps = Caps("xterm-256color");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    Put(screen, 1, 5, std::string(40, '.'), PcColor::LightGrey, PcColor::Black);
    Put(screen, 11, 5, c.between, c.fg, c.bg);
    const int after = 11 + static_cast<int>(c.between.size());
    TerminalRenderer fine(caps, OutputCharset::Utf8());
    TerminalRenderer coarse(caps, OutputCharset::Utf8());
    fine.SetFineDiff(true);
    VtermTerminal terminal;
    terminal.Write(fine.Frame(screen));
    coarse.Frame(screen);
    Put(screen, 10, 5, "A", PcColor::LightGrey, PcColor::Black);
    Put(screen, after, 5, "B", PcColor::LightGrey, PcColor::Black);
    const std::string bytes = fine.Frame(screen);
    const std::string before = coarse.Frame(screen);
    if (c.leftOut) {
      EXPECT_LT(bytes.size(), before.size());
      EXPECT_NE(bytes.find(caps.MoveTo(5, after)), std::string::npos);
    } else {
      EXPECT_EQ(bytes, before);
    }
    terminal.Write(bytes);
    ExpectShows(terminal, screen, 256);
  }
}

// A row of characters of ambiguous width drawn anew: their cells blanked in
// one go, then each character with one cursor move, rather than two each.
TEST(RendererFineDiff, CharactersOfAmbiguousWidthTakeOneMoveEach) {
  const TermCaps caps = Caps("xterm-256color");
  constexpr int kCharacters = 10;
  std::string before;
  std::string after;
  for (int i = 0; i < kCharacters; ++i) {
    before += "\x81\x9B";  // white circle
    after += "\x81\x9C";   // black circle
  }
  Screen screen;
  Put(screen, 5, 9, "[ " + before + " ]", PcColor::White, PcColor::DarkGrey);
  TerminalRenderer fine(caps, OutputCharset::Utf8());
  TerminalRenderer coarse(caps, OutputCharset::Utf8());
  fine.SetFineDiff(true);
  VtermTerminal terminal;
  terminal.Write(fine.Frame(screen));
  coarse.Frame(screen);
  Put(screen, 7, 9, after, PcColor::White, PcColor::DarkGrey);
  const std::string bytes = fine.Frame(screen);
  terminal.Write(bytes);
  ExpectShows(terminal, screen, 256);
  const auto moves = [&caps](const std::string& out) {
    int count = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const std::string move = caps.MoveTo(9, column);
      for (auto at = out.find(move); at != std::string::npos; at = out.find(move, at + 1)) ++count;
    }
    return count;
  };
  EXPECT_EQ(moves(bytes), 1 + kCharacters);
  EXPECT_EQ(moves(coarse.Frame(screen)), 2 * kCharacters);
}

// A row of text drawn anew: characters that every terminal draws two
// columns wide go out with the glyphs around them and no cursor move between,
// in every output set where the terminal reads them so; one whose width is
// the terminal's choice (ambiguous in Unicode, or so in JIS X 0208's reading
// of the code, or a row code page 932 alone has) goes blank-first and is
// drawn after a move to its cell. The diff as before draws them all
// blank-first.
TEST(RendererFineDiff, CharactersAlwaysTwoColumnsWideNeedNoMoves) {
  struct Case {
    const char* name;
    std::string_view text;  // Shift-JIS, from column kColumn
    const char* codeset;
    const char* readAs;  // as in kTerminalSetups
    int doubtful;        // column of a character drawn blank-first; 0: none
    // What the terminal's line shows, where the set has another form of a
    // character than the screen's (EUC-JP's wave dash); else the screen.
    const char* shows = nullptr;
  } cases[] = {
      {"a run of kanji", "\x92\x50\x8F\x9F\x94\x6E\x98\x41", "UTF-8", nullptr, 0},
      {"a run of kanji", "\x92\x50\x8F\x9F\x94\x6E\x98\x41", "SHIFT_JIS", "CP932", 0},
      {"a run of kanji", "\x92\x50\x8F\x9F\x94\x6E\x98\x41", "EUC-JP", "EUC-JP", 0},
      {"kana and a range",
       "\x83\x8F\x83\x43\x83\x68 1.5\x81\x60"
       "2.0",
       "UTF-8", nullptr, 0},
      {"kana and a range",
       "\x83\x8F\x83\x43\x83\x68 1.5\x81\x60"
       "2.0",
       "SHIFT_JIS", "CP932", 0},
      {"kana and a range",
       "\x83\x8F\x83\x43\x83\x68 1.5\x81\x60"
       "2.0",
       "EUC-JP", "EUC-JP", 0, "ワイド 1.5\u301C2.0"},
      {"an ambiguous circle", "\x92\x50\x81\x9B\x94\x6E", "UTF-8", nullptr, 12},
      {"an ambiguous circle", "\x92\x50\x81\x9B\x94\x6E", "SHIFT_JIS", "CP932", 12},
      {"Greek",
       "1\x83\xBF"
       "2",
       "EUC-JP", "EUC-JP", 11},
      {"a full-width minus",
       "1\x81\x7C"
       "2",
       "UTF-8", nullptr, 0},
      {"a full-width minus, a minus sign in JIS",
       "1\x81\x7C"
       "2",
       "SHIFT_JIS", "CP932", 11},
      {"a squared word",
       "1\x87\x60"
       "2",
       "UTF-8", nullptr, 0},
      {"a squared word of NEC's row",
       "1\x87\x60"
       "2",
       "SHIFT_JIS", "CP932", 11},
  };
  constexpr int kColumn = 10;
  constexpr int kRow = 7;
  const TermCaps caps = Caps("xterm-256color");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.codeset);
    const OutputCharset charset = OutputCharset::ForCodeset(c.codeset);
    TerminalRenderer fine(caps, OutputCharset::ForCodeset(c.codeset));
    TerminalRenderer coarse(caps, OutputCharset::ForCodeset(c.codeset));
    fine.SetFineDiff(true);
    VtermTerminal terminal;
    const auto send = [&](const std::string& bytes) {
      if (c.readAs == nullptr) return terminal.Write(bytes);
      const std::optional<std::string> utf8 =
          text::IconvConverter("UTF-8", c.readAs).Convert(bytes);
      ASSERT_TRUE(utf8.has_value());
      terminal.Write(*utf8);
    };
    Screen screen;
    send(fine.Frame(screen));
    coarse.Frame(screen);
    Put(screen, kColumn, kRow, c.text, PcColor::White, PcColor::Black);
    const std::string bytes = fine.Frame(screen);
    send(bytes);
    if (c.shows != nullptr) {
      EXPECT_EQ(LineText(terminal, kRow, kScreenColumns), std::string(kColumn - 1, ' ') + c.shows);
    } else {
      ExpectShows(terminal, screen, 256);
    }

    // The row's glyphs as the set has them, all in one run.
    std::string run;
    std::string doubtful;
    const console::GlyphRow glyphs = console::PairRow(screen, kRow);
    for (int column = kColumn; column < kColumn + static_cast<int>(c.text.size());
         column = glyphs.At(column).lastColumn() + 1) {
      ASSERT_TRUE(charset.Append(glyphs.At(column), run));
      if (column == c.doubtful) {
        ASSERT_TRUE(charset.Append(glyphs.At(column), doubtful));
      }
    }
    if (c.doubtful == 0) {
      EXPECT_NE(bytes.find(caps.MoveTo(kRow, kColumn) + run), std::string::npos);
    } else {
      EXPECT_EQ(bytes.find(run), std::string::npos);
      EXPECT_NE(bytes.find(caps.MoveTo(kRow, c.doubtful) + doubtful), std::string::npos);
    }
    EXPECT_EQ(coarse.Frame(screen).find(run), std::string::npos);
  }
}

// Every double-byte code of code page 932, each between two narrow glyphs:
// where the finer diff sends one with the glyph after it and no move between
// (as a character two columns wide), glibc's wcwidth, which tmux follows,
// and the emulator both make it two columns wide. The ambiguous ones, which
// glibc makes narrow, always go blank-first.
TEST(RendererFineDiff, OnlyCharactersWideInEveryTableGoWithoutAMove) {
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Code {
    std::uint8_t lead, trail;
  };
  std::vector<Code> codes;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const auto l = static_cast<std::uint8_t>(lead);
      const auto t = static_cast<std::uint8_t>(trail);
      if (text::cp932::IsLeadByte(l) && !text::cp932::DoubleByteUtf8(l, t).empty()) {
        codes.push_back({l, t});
      }
    }
  }
  // Each code in three columns, "x" after it, from column 2 of rows 2 to 24.
  constexpr int kStride = 3;
  constexpr int kPerRow = (kScreenColumns - 2) / kStride;
  constexpr int kFirstRow = 2;
  constexpr int kLastRow = kScreenRows - 1;
  const TermCaps caps = Caps("xterm-256color");
  for (std::size_t next = 0; next < codes.size();) {
    TerminalRenderer fine(caps, OutputCharset::Utf8());
    fine.SetFineDiff(true);
    VtermTerminal terminal;
    Screen screen;
    terminal.Write(fine.Frame(screen));
    const std::size_t first = next;
    for (int row = kFirstRow; row <= kLastRow && next < codes.size(); ++row) {
      Put(screen, 1, row, "x");
      for (int i = 0; i < kPerRow && next < codes.size(); ++i, ++next) {
        const int column = 2 + i * kStride;
        const char code[] = {static_cast<char>(codes[next].lead),
                             static_cast<char>(codes[next].trail), 'x'};
        Put(screen, column, row, std::string_view(code, sizeof code));
      }
    }
    const std::string bytes = fine.Frame(screen);
    terminal.Write(bytes);
    for (std::size_t at = first; at < next; ++at) {
      const int index = static_cast<int>(at - first);
      const int row = kFirstRow + index / kPerRow;
      const int column = 2 + (index % kPerRow) * kStride;
      std::string_view utf8 = text::cp932::DoubleByteUtf8(codes[at].lead, codes[at].trail);
      if (bytes.find(std::string(utf8) + "x") == std::string::npos) continue;
      SCOPED_TRACE(testing::PrintToString(std::string(utf8)));
      EXPECT_EQ(terminal.At(row, column).width, 2);
      const std::optional<char32_t> point = text::TakeUtf8CodePoint(utf8);
      ASSERT_TRUE(point.has_value());
      EXPECT_EQ(wcwidth(static_cast<wchar_t>(*point)), 2);
    }
  }
  std::setlocale(LC_CTYPE, locale.c_str());
}

// A change that re-pairs the bytes after it takes them in whole, before and
// after, with the unchanged stretch beyond left out.
TEST(RendererFineDiff, GlyphsPairedAnewAreDrawnWholeAndTheRestLeftOut) {
  const TermCaps caps = Caps("xterm-256color");
  Screen screen;
  Put(screen, 1, 3, "x" + std::string(6, '\x81') + " tail", PcColor::White, PcColor::Black);
  TerminalRenderer fine(caps, OutputCharset::Utf8());
  fine.SetFineDiff(true);
  VtermTerminal terminal;
  terminal.Write(fine.Frame(screen));
  // A lead byte at column 1 pairs the run of leads after it anew, one cell
  // to the left, up to the blank, where the last of them is left alone.
  Put(screen, 1, 3, "\x81", PcColor::White, PcColor::Black);
  Put(screen, 48, 3, "END", PcColor::White, PcColor::Black);
  const std::string bytes = fine.Frame(screen);
  terminal.Write(bytes);
  ExpectShows(terminal, screen, 256);
  EXPECT_EQ(bytes.find("tail"), std::string::npos);
  EXPECT_NE(bytes.find(caps.MoveTo(3, 48) + "END"), std::string::npos);
}

}  // namespace

}  // namespace terminal
