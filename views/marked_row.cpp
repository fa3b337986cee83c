/*
 * Adds up a row's text while noting where each value lands in it, then prints the whole text and
 * goes back over the values that moved to recolour and mark them.
 */
#include "views/marked_row.h"

#include "console/console.h"
#include "views/view_support.h"

namespace views {

void MarkedRow::AddValue(const char* format, double value, OddsMove move) {
  text::FixedText<64> piece;
  piece.Format(format, value);
  // The span is the formatted piece with its padding: 12.3 under "%6.1f" takes six cells, two of
  // them blank. A value past kMostValues still joins the text but has no span, so it is never
  // marked.
  const std::size_t offset = text_.size();
  text_.Append(piece.view());
  if (valueCount_ < kMostValues) values_[valueCount_++] = {offset, text_.size() - offset, move};
}

void MarkedRow::Write(int column, int row, std::int16_t background) const {
  views::Write(column, row, text_.view(), background);
  for (std::size_t i = 0; i < valueCount_; ++i) {
    const Value& value = values_[i];
    if (value.move == OddsMove::Same) continue;
    const int at = column + static_cast<int>(value.offset);
    // Only a value whole on the row is marked; rows cut by the content area's
    // end lose nothing they did not lose already.
    if (row > console::kLastContentRow ||
        at + static_cast<int>(value.width) - 1 > console::kScreenColumns) {
      continue;
    }
    const bool shorter = value.move == OddsMove::Shorter;
    // This prints over text already on the screen, so it has to follow the plain write of the
    // whole row, which would otherwise undo the colour.
    console::PrintAt(static_cast<std::int16_t>(at), static_cast<std::int16_t>(row),
                     text_.view().substr(value.offset, value.width),
                     shorter ? kShorterColor : kLongerColor, background);
    console::MarkCells(static_cast<std::int16_t>(at), static_cast<std::int16_t>(row),
                       static_cast<std::int16_t>(value.width),
                       shorter ? console::CellMark::Down : console::CellMark::Up);
  }
}

MarkedRow BracketPairRow(const cOddsType2& pair) {
  text::FixedText<32> numbers;
  numbers.Format(" %2d-%2d   [", pair.first, pair.second);
  MarkedRow row;
  row.Add(numbers.view());
  row.AddValue("%7.1f", pair.odds, pair.oddsMove);
  row.Add("]");
  return row;
}

}  // namespace views
