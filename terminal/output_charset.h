#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/glyphs.h"
#include "text/iconv_converter.h"

namespace terminal {

// The character set the terminal reads: UTF-8 as a rule, else the codeset of
// the LC_CTYPE locale. A Shift-JIS terminal gets the screen's own bytes; any
// other set gets each glyph converted on its own.
class OutputCharset {
 public:
  static OutputCharset Utf8();
  // Any codeset name iconv knows; one it does not know passes ASCII only.
  static OutputCharset ForCodeset(std::string_view codeset);

  bool isUtf8() const { return kind_ == Kind::kUtf8; }
  bool isShiftJis() const { return kind_ == Kind::kShiftJis; }
  // Appends one glyph given in UTF-8; false (and nothing appended) when the
  // character set has no such character.
  bool Append(std::string_view utf8, std::string& out) const;
  // Appends what shows a glyph of the screen; false (and nothing appended)
  // when the character set has no form of it, or it is a replacement.
  bool Append(const console::Glyph& glyph, std::string& out) const;

 private:
  enum class Kind { kUtf8, kShiftJis, kOther };
  Kind kind_ = Kind::kUtf8;
  std::unique_ptr<text::IconvConverter> converter_;  // none for UTF-8 or a set iconv lacks
};

// Takes LC_CTYPE, and nothing else, from the environment; where that is only
// the C or POSIX locale, C.UTF-8 when the machine has it. Gives the codeset.
std::string SetUpCharacterLocale();

}  // namespace terminal
