#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "terminal/terminal_renderer.h"
#include "tests/terminal/renderer_fixtures.h"
#include "tests/terminal/vterm_terminal.h"
#include "text/iconv_converter.h"
#include "text/sjis_literal.h"

namespace terminal {

using console::Screen;

namespace {

// The six codes code page 932 and JIS X 0208 read as different characters,
// and the form each takes in a set made from JIS X 0208.
struct DifferentCode {
  const char* sjis;
  const char* cp932Form;
  const char* jisForm;
};
constexpr DifferentCode kDifferent[] = {
    {"\x81\x60", "～", "〜"}, {"\x81\x61", "∥", "‖"},  {"\x81\x7C", "－", "−"},
    {"\x81\x91", "￠", "¢"},  {"\x81\x92", "￡", "£"}, {"\x81\xCA", "￢", "¬"},
};

// What a terminal in `codeset` makes of the renderer's bytes, read as
// `readAs`, shown by a terminal emulator reading UTF-8 (as luit does between
// the two).
void ShowIn(const char* codeset, const Screen& screen, VtermTerminal& terminal,
            const char* readAs = nullptr) {
  if (readAs == nullptr) readAs = codeset;
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::ForCodeset(codeset));
  const std::string out = renderer.Frame(screen);
  ExpectOnlyRendererControls(out);
  const std::optional<std::string> utf8 = text::IconvConverter("UTF-8", readAs).Convert(out);
  EXPECT_TRUE(utf8.has_value()) << "not all of it is " << readAs;
  terminal.Write(utf8.value_or(""));
}

Screen DifferentCodes() {
  Screen screen;
  for (int i = 0; i < 6; ++i) Put(screen, 1 + 3 * i, 2, kDifferent[i].sjis, 15, 8);
  // A place odds range as the win table shows it.
  Put(screen, 20, 4, text::ToSjis("[19.20 ～ 31.10]").view(), 15, 8);
  return screen;
}

TEST(RendererCharsets, ShiftJisTerminalsGetTheScreensBytesAsTheyStand) {
  Screen screen = Sample();
  // Every single byte and every control byte after a lead byte too.
  for (int byte = 0; byte < 256; ++byte) {
    Put(screen, 1 + byte % 64, 4 + byte / 64 * 2, std::string(1, static_cast<char>(byte)));
  }
  for (int byte = 0; byte < 0x20; ++byte) {
    Put(screen, 1 + byte * 2, 25, std::string{'\x81', static_cast<char>(byte)});
  }
  for (int i = 0; i < 6; ++i) Put(screen, 50 + 3 * i, 2, kDifferent[i].sjis, 15, 8);
  // Code page 932 reads the bytes back: exactly the screen, every character
  // of it, and "?" for each byte that is none.
  VtermTerminal terminal;
  ShowIn("SHIFT_JIS", screen, terminal, "CP932");
  ExpectShows(terminal, screen, 256);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(terminal.At(2, 50 + 3 * i).text, kDifferent[i].cp932Form);
  // The same bytes, whichever name the set goes by.
  std::string first;
  for (const char* name : {"SHIFT_JIS", "sjis", "cp932", "Windows-31J", "MS_KANJI", "Shift-JIS"}) {
    EXPECT_TRUE(OutputCharset::ForCodeset(name).isShiftJis()) << name;
    TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::ForCodeset(name));
    const std::string out = renderer.Frame(screen);
    if (first.empty()) first = out;
    EXPECT_EQ(out, first) << name;
  }
}

TEST(RendererCharsets, JisSetsGetTheirOwnFormOfTheSixCodesThatDiffer) {
  const Screen screen = DifferentCodes();
  for (const char* codeset : {"EUC-JP", "SHIFT_JISX0213", "EUC-JISX0213"}) {
    SCOPED_TRACE(codeset);
    VtermTerminal terminal;
    ShowIn(codeset, screen, terminal);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(terminal.At(2, 1 + 3 * i).text, kDifferent[i].jisForm);
    EXPECT_EQ(LineText(terminal, 4, 80), std::string(19, ' ') + "[19.20 〜 31.10]");
  }
  // EUC-JP has the code page 932 forms as well, in three bytes of JIS X
  // 0212: the two bytes of JIS X 0208 go out instead.
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::ForCodeset("EUC-JP"));
  const std::string out = renderer.Frame(screen);
  EXPECT_NE(out.find("\xA1\xC1"), std::string::npos);
  EXPECT_EQ(out.find('\x8F'), std::string::npos);
}

TEST(RendererCharsets, SetsWithOneFormOfTheSixGetThatOne) {
  // Latin-1 has the JIS forms of cent, pound and not, and no wave dash.
  Screen screen;
  Put(screen, 1, 1, "\x81\x91\x81\x92\x81\xCA\x81\x60");
  VtermTerminal latin1;
  ShowIn("ISO-8859-1", screen, latin1);
  EXPECT_EQ(LineText(latin1, 1, 80), "¢ £ ¬ ??");
}

TEST(RendererCharsets, Utf8KeepsCodePage932sForms) {
  TerminalRenderer renderer(Caps("xterm-256color"), OutputCharset::Utf8());
  VtermTerminal terminal;
  terminal.Write(renderer.Frame(DifferentCodes()));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(terminal.At(2, 1 + 3 * i).text, kDifferent[i].cp932Form);
}

}  // namespace

}  // namespace terminal
