// A screen of any contents shown through the terminal renderer, on a terminal
// of any size: the cells' Shift-JIS paired into glyphs and converted for the
// terminal, the whole frame, then the frame of a few changed cells.
// Nothing from a cell may reach the terminal as a control: every Esc in the
// output begins one of the renderer's own sequences (of the capabilities set
// here), and no other byte is a C0 control or DEL, nor a C1 control in the
// terminal's character set. Cursor moves stay inside the terminal and the
// screen (and its size notice).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "terminal/output_charset.h"
#include "terminal/term_caps.h"
#include "terminal/terminal_renderer.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/screen_text.h"

using terminal::OutputCharset;

using console::CellMark;
using console::kScreenColumns;
using console::kScreenRows;

namespace {

enum class Charset { kUtf8, kLatin1, kEucJp, kAsciiOnly };

// An xterm-like terminal without terminfo: every sequence is ESC [ digits
// and semicolons, then H, J or m.
terminal::TermCaps FakeCaps(std::uint8_t options) {
  terminal::TermCaps caps;
  caps.cursorAddress = "\x1B[%i%p1%d;%p2%dH";
  caps.setForeground = "\x1B[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  caps.setBackground = "\x1B[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  if ((options & 0x10) == 0) caps.exitAttributes = "\x1B[0m";
  caps.enterBold = "\x1B[1m";
  caps.enterUnderline = "\x1B[4m";
  caps.enterReverse = "\x1B[7m";  // what a terminal without colours shows instead
  if ((options & 0x20) == 0) caps.clearScreen = "\x1B[H\x1B[2J";
  constexpr int kColors[] = {0, 8, 16, 256};
  caps.colors = kColors[options & 3];
  caps.autoRightMargin = (options & 4) != 0;
  caps.eatNewlineGlitch = (options & 8) != 0;
  return caps;
}

OutputCharset MakeCharset(Charset charset) {
  switch (charset) {
    case Charset::kUtf8:
      return OutputCharset::Utf8();
    case Charset::kLatin1:
      return OutputCharset::ForCodeset("ISO-8859-1");
    case Charset::kEucJp:
      return OutputCharset::ForCodeset("EUC-JP");
    case Charset::kAsciiOnly:
      break;
  }
  return OutputCharset::ForCodeset("no such codeset");
}

// The terminal the renderer writes to: every cursor move stays inside it.
struct Area {
  int rows;
  int columns;
};

// Length of the renderer's sequence at `at` (an Esc), 0 when it is none. A
// cursor move must stay inside `area`.
std::size_t OwnSequence(std::string_view out, std::size_t at, const Area& area) {
  std::size_t i = at + 1;
  if (i >= out.size() || out[i] != '[') return 0;
  int numbers[2] = {1, 1};
  int count = 0;
  int value = -1;
  for (++i; i < out.size(); ++i) {
    const char c = out[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 100000) return 0;
      continue;
    }
    if (value >= 0 && count < 2) numbers[count] = value;
    ++count;
    value = -1;
    if (c == ';') continue;
    if (c == 'H') {
      FUZZ_CHECK(count <= 2);
      FUZZ_CHECK(numbers[0] >= 1 && numbers[0] <= area.rows);
      FUZZ_CHECK(numbers[1] >= 1 && numbers[1] <= area.columns);
    }
    return c == 'H' || c == 'J' || c == 'm' ? i + 1 - at : 0;
  }
  return 0;
}

// Length of the UTF-8 character at `at`, 0 when it is malformed.
std::size_t Utf8Length(std::string_view text, std::size_t at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  return length;
}

bool IsControl(char32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
}

// Text that a cell's glyph may give: valid UTF-8 without controls.
void CheckText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::size_t length = Utf8Length(text, i, code);
    FUZZ_CHECK(length > 0);
    FUZZ_CHECK(!IsControl(code));
    i += length;
  }
}

void CheckFrame(std::string_view out, Charset charset, const Area& area) {
  std::size_t i = 0;
  while (i < out.size()) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1B) {
      const std::size_t length = OwnSequence(out, i, area);
      FUZZ_CHECK(length > 0);
      i += length;
      continue;
    }
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
    if (charset == Charset::kUtf8) {
      char32_t code = 0;
      const std::size_t length = Utf8Length(out, i, code);
      FUZZ_CHECK(length > 0);
      FUZZ_CHECK(!IsControl(code));
      i += length;
      continue;
    }
    if (charset == Charset::kLatin1) FUZZ_CHECK(byte < 0x80 || byte > 0x9F);
    if (charset == Charset::kAsciiOnly) FUZZ_CHECK(byte < 0x80);
    ++i;
  }
}

void Put(console::Screen& screen, int column, int row, std::uint8_t ch, std::uint8_t colours,
         CellMark mark = CellMark::None) {
  console::Cell& cell = screen.At(column, row);
  cell.ch = ch;
  cell.fg = colours & 0x0F;
  cell.bg = colours >> 4;
  cell.mark = mark;
}

constexpr CellMark kMarks[] = {CellMark::None, CellMark::Down, CellMark::Up};

}  // namespace

// Input: options, terminal rows and columns, then (byte, colours) for each
// cell from the top left, then changes of (column, row, byte, colours); the
// column byte's quotient by 80 also gives the changed cell's mark.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t options = data[0];
  const auto charset = static_cast<Charset>(options >> 6);
  const int rows = data[1];
  const int columns = data[2];
  std::size_t at = 3;

  console::Screen screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns && at + 1 < size; ++column, at += 2) {
      Put(screen, column, row, data[at], data[at + 1]);
    }
  }
  terminal::TerminalRenderer renderer(FakeCaps(options), MakeCharset(charset));
  // 0 for either: the screen's own size.
  Area area{kScreenRows, kScreenColumns};
  if (rows != 0 && columns != 0) {
    renderer.Resize(rows, columns);
    // Anywhere in the terminal: the screen at its top left, the size notice
    // in its last row, the cells around them painted.
    area = {rows, columns};
  }
  CheckFrame(renderer.Frame(screen), charset, area);
  for (; at + 3 < size; at += 4) {
    Put(screen, data[at] % kScreenColumns + 1, data[at + 1] % kScreenRows + 1, data[at + 2],
        data[at + 3], kMarks[data[at] / kScreenColumns % 3]);
  }
  CheckFrame(renderer.Frame(screen), charset, area);
  // The text the screen reads back as, one row at a time.
  if ((options & 0x30) == 0x30) {
    for (int row = 1; row <= kScreenRows; ++row) CheckText(ScreenRowUtf8(screen, row));
  }
  return 0;
}
