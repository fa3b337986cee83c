#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "odds/odds.h"
#include "text/fixed_text.h"

namespace views {

// A row of a view built piece by piece, knowing where each odds value stands
// in it, so that the values that moved since the reading before can be marked
// once the row is written.
class MarkedRow {
 public:
  void Add(std::string_view text) { text_.Append(text); }
  // One value in a printf format of one double.
  void AddValue(const char* format, double value, OddsMove move);

  std::string_view view() const { return text_.view(); }

  // Writes the row like views::Write, then recolours and marks every value
  // that moved.
  void Write(int column, int row, std::int16_t background) const;

 private:
  struct Value {
    std::size_t offset;
    std::size_t width;
    OddsMove move;
  };
  static constexpr std::size_t kMostValues = 4;

  text::FixedText<128> text_;
  std::array<Value, kMostValues> values_{};
  std::size_t valueCount_ = 0;
};

// A bracket pair's row as the bracket lists show it: " 1-5   [   12.3]".
MarkedRow BracketPairRow(const cOddsType2& pair);

}  // namespace views
