#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/iconv_converter.h"

// The character set the terminal reads: UTF-8 as a rule, else the codeset of
// the LC_CTYPE locale, into which each glyph is converted on its own.
class OutputCharset {
 public:
  static OutputCharset Utf8();
  // Any codeset name iconv knows; one it does not know passes ASCII only.
  static OutputCharset ForCodeset(std::string_view codeset);

  bool isUtf8() const { return utf8_; }
  // Appends one glyph given in UTF-8; false (and nothing appended) when the
  // character set has no such character.
  bool Append(std::string_view utf8, std::string& out) const;

 private:
  bool utf8_ = true;
  std::unique_ptr<IconvConverter> converter_;  // none for UTF-8 or a set iconv lacks
};

// Takes LC_CTYPE, and nothing else, from the environment; where that is only
// the C or POSIX locale, C.UTF-8 when the machine has it. Gives the codeset.
std::string SetUpCharacterLocale();
