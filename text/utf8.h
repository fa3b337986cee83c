#pragma once

// UTF-8 as the tools and the viewer's messages read it.

#include <optional>
#include <string_view>

namespace text {

// One code point from the front of `utf8`, which it leaves behind; none,
// with `utf8` as it was, for an empty text, a malformed or cut sequence, an
// overlong form, a surrogate or a code beyond U+10FFFF.
std::optional<char32_t> TakeUtf8CodePoint(std::string_view& utf8);

}  // namespace text
