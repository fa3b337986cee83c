#pragma once

#include <string>
#include <string_view>

// Code page 932 text as UTF-8, trailing blanks removed; a byte sequence that
// is no character becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view bytes);
