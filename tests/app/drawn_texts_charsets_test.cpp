#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/glyphs.h"
#include "console/keys.h"
#include "terminal/output_charset.h"
#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/screen_text.h"
#include "text/iconv_converter.h"

namespace Key = console::Key;

namespace {

// Every glyph the program draws, by its screen bytes: every view of every
// race of the demo day, the pick list, the help panel, the splash, and the
// messages for tables a race lacks.
std::map<std::string, std::string> DrawnGlyphs(std::string& allText) {
  std::vector<console::Screen> screens;
  {
    ProgramRun run;
    for (const auto& file : std::filesystem::directory_iterator(TARVEX_DEMO_DIR "/data")) {
      std::filesystem::copy_file(file.path(), run.dir.path() / "data" / file.path().filename());
    }
    constexpr int kDemoRaces = 23;
    for (int race = 0; race < kDemoRaces; ++race) {
      run.keys.Press(Key::F9);
      for (int i = 0; i < race; ++i) run.keys.Press(Key::Down);
      run.keys.Type("\r").Press(Key::F5).Press(Key::F4).Press(Key::F6).Press(Key::F4);
      run.keys.Press(Key::F7).Type("12345678").Press(Key::F8).Press(Key::Down).Press(Key::F3);
      run.keys.Press(Key::F1).Type("x");
    }
    run.Run();
    for (std::size_t i = 0; i < run.reads(); ++i) screens.push_back(run.Before(i));
  }
  {
    // A race without brackets or quinellas, then none at all.
    ProgramRun run;
    run.AddZFile("ZO1.QXT", odds_fixtures::SampleZFile(18, 0));
    run.AddUFile("UO1.QXT", odds_fixtures::SampleUFile(18, 0));
    run.keys.Press(Key::F9).Type("\r").Press(Key::F7).Press(Key::F8);
    run.beforeRead = [&run](std::size_t read) {
      if (read != 4) return;
      run.RemoveFile("ZO1.QXT");
      run.RemoveFile("UO1.QXT");
    };
    run.keys.Press(Key::F9).Press(Key::F5);
    run.Run();
    for (std::size_t i = 0; i < run.reads(); ++i) screens.push_back(run.Before(i));
  }
  std::map<std::string, std::string> glyphs;  // screen bytes: UTF-8
  for (const console::Screen& screen : screens) {
    allText += ScreenTextUtf8(screen);
    for (int row = 1; row <= console::kScreenRows; ++row) {
      for (const console::Glyph& glyph : console::PairRow(screen, row)) {
        if (glyph.utf8 == console::kReplacementGlyph) continue;
        const std::string bytes(reinterpret_cast<const char*>(glyph.bytes.data()), glyph.width);
        glyphs.emplace(bytes, glyph.utf8);
      }
    }
  }
  return glyphs;
}

// Code page 932's own forms of the six codes JIS X 0208 reads otherwise, and
// the JIS forms.
const std::map<std::string, std::string> kJisForms = {
    {"～", "〜"}, {"∥", "‖"}, {"－", "−"}, {"￠", "¢"}, {"￡", "£"}, {"￢", "¬"},
};

TEST(DrawnTexts, EveryTextShowsInEveryJapaneseCharacterSet) {
  std::string allText;
  const std::map<std::string, std::string> glyphs = DrawnGlyphs(allText);
  // The run reached what it is meant to.
  for (const char* shown :
       {"Odds File Viewer for DOS/V", "何かキーを押してください", "枠連", "ワイド",
        "人気上位組み合わせ", "単勝・複勝 オッズ が読み込まれていません",
        "枠連 オッズ が読み込まれていません", "馬連 オッズ が読み込まれていません",
        "ジャパンカップ", "～"}) {
    EXPECT_NE(allText.find(shown), std::string::npos) << shown;
  }

  // The terminal's set; what reads its bytes back; whether the JIS forms of
  // the six are what it shows.
  struct Case {
    const char* codeset;
    const char* readAs;
    bool jisForms;
  } cases[] = {
      {"UTF-8", "UTF-8", false},        {"SHIFT_JIS", "CP932", false},
      {"CP932", "CP932", false},        {"EUC-JP", "EUC-JP", true},
      {"SHIFT_JIS", "SHIFT_JIS", true}, {"EUC-JISX0213", "EUC-JISX0213", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " read as " + c.readAs);
    const terminal::OutputCharset charset = terminal::OutputCharset::ForCodeset(c.codeset);
    const text::IconvConverter back("UTF-8", c.readAs);
    std::set<std::string> lost;
    for (const auto& [bytes, utf8] : glyphs) {
      const console::Glyph glyph{1,
                                 static_cast<int>(bytes.size()),
                                 7,
                                 0,
                                 utf8,
                                 {static_cast<std::uint8_t>(bytes[0]),
                                  static_cast<std::uint8_t>(bytes.size() > 1 ? bytes[1] : 0)}};
      std::string out;
      std::string expected = utf8;
      if (c.jisForms && kJisForms.count(utf8) != 0) expected = kJisForms.at(utf8);
      if (!charset.Append(glyph, out) || back.Convert(out).value_or("?") != expected) {
        lost.insert(utf8);
      }
    }
    EXPECT_TRUE(lost.empty()) << testing::PrintToString(lost);
  }
}

}  // namespace
