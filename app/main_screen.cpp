/*
 * Paints the fixed texts of the screen: the title and function-key bars, and the help panel. The
 * Japanese texts are converted to Shift-JIS in constants, and tables pair them with their columns
 * or rows for the drawing loops. Neither function saves what it covers.
 */
#include "app/main_screen.h"

#include "console/console.h"
#include "console/pc_colors.h"
#include "console/print_at.h"
#include "text/sjis_literal.h"

namespace PcColor = console::PcColor;
using console::PrintAt;

using text::ToSjis;

namespace {

// The text is only a view, so what it points at must outlive the table; the constants below have
// static storage for that reason.
struct Label {
  std::int16_t column;
  std::string_view text;
};

// Each label takes five columns: two for each Japanese character and one for the space or hyphen.
// Starts six apart leave one blank column, and a step of eight, as from 21 to 29, leaves three
// between groups.
constexpr auto kTopLabel = ToSjis("上 位");
constexpr auto kSortLabel = ToSjis("ソ-ト");
constexpr auto kWinLabel = ToSjis("単 勝");
constexpr auto kPlaceLabel = ToSjis("複 勝");
constexpr auto kBracketLabel = ToSjis("枠 連");
constexpr auto kQuinellaLabel = ToSjis("馬 連");
constexpr auto kLoadLabel = ToSjis("読 込");
constexpr auto kEndLabel = ToSjis("終 了");

// F1 to F12, in three groups of four.
constexpr Label kFunctionKeyLabels[] = {
    {3, " Help"},
    {9, "     "},
    {15, kTopLabel.view()},
    {21, kSortLabel.view()},
    {29, kWinLabel.view()},
    {35, kPlaceLabel.view()},
    {41, kBracketLabel.view()},
    {47, kQuinellaLabel.view()},
    {55, kLoadLabel.view()},
    {61, "     "},
    {67, "     "},
    {73, kEndLabel.view()},
};

struct HelpLine {
  std::int16_t row;
  std::string_view text;
};

constexpr auto kHelp10 = ToSjis("  {F5}/{T} : 単勝      馬番/枠番順次表示    ");
constexpr auto kHelp11 = ToSjis("  {F6}/{F} : 複勝      {UP} {DOWN}          ");
constexpr auto kHelp12 = ToSjis("  {F7}/{W} : 枠連                           ");
constexpr auto kHelp13 = ToSjis("  {F8}/{U} : 馬連                           ");
constexpr auto kHelp14 = ToSjis("  {F9}/{R} : オッズファイルの読み込み       ");
constexpr auto kHelp15 = ToSjis("  {F3}/{J} : 人気上位組み合わせ表示         ");
constexpr auto kHelp16 = ToSjis("  {F4}/{S} : 人気順ソート                   ");
constexpr auto kHelp18 = ToSjis("          何かキーを押してください...       ");

// Row 17 is left out, which sets the prompt on row 18 apart from the keys.
constexpr HelpLine kHelpLines[] = {
    {10, kHelp10.view()}, {11, kHelp11.view()}, {12, kHelp12.view()}, {13, kHelp13.view()},
    {14, kHelp14.view()}, {15, kHelp15.view()}, {16, kHelp16.view()}, {18, kHelp18.view()},
};

// Every help line spans columns 20 to 63.
static_assert([] {
  for (const HelpLine& line : kHelpLines) {
    // Sizes are in Shift-JIS bytes, which match columns here: the line for row 10 has ten wide
    // characters and 24 single ones, 20 + 24 = 44.
    if (line.text.size() != 44) return false;
  }
  return true;
}());

}  // namespace

void DrawMainScreen() {
  console::SetTextColor(PcColor::Black);
  console::SetBackgroundColor(PcColor::White);
  console::MoveCursor(1, 1);
  // Blanks the whole row in the bar's colours before the titles are written over it.
  for (int column = 1; column <= console::kScreenColumns; ++column) console::WriteFormatted(" ");
  PrintAt(3, console::kTitleRow, "Odds File Viewer for DOS/V", PcColor::Black, PcColor::White);
  PrintAt(62, console::kTitleRow, "[Tarvex] Ver1.00", PcColor::Black, PcColor::White);
  // Only the label cells are painted on this row, so the all-blank labels are needed to give their
  // keys the same white boxes.
  for (const Label& label : kFunctionKeyLabels)
    PrintAt(label.column, console::kFunctionKeyRow, label.text, PcColor::Black, PcColor::White);
}

void DrawHelpPanel() {
  for (const HelpLine& line : kHelpLines)
    PrintAt(20, line.row, line.text, PcColor::White, PcColor::Black);
}
