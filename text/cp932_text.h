#pragma once

// Texts of the odds files between code page 932 and UTF-8. The decoding
// comes from the viewer's own character table; the encoding is that table
// turned round, so both directions agree on every character and no iconv is
// needed (the Windows build has none).

#include <string>
#include <string_view>

namespace text {

// The UTF-8 text of a field's bytes, its trailing blanks removed. A byte or
// pair that is no character of code page 932 becomes U+FFFD and sets
// `replaced`.
std::string DecodeCp932(std::string_view bytes, bool& replaced);

// The code page 932 bytes of a UTF-8 text. False when the text is not UTF-8
// or holds a character code page 932 does not have; `problem` then says
// which ("U+00E9 'é'", "a byte that is not UTF-8 at byte 3").
bool EncodeCp932(std::string_view utf8, std::string& bytes, std::string& problem);

}  // namespace text
