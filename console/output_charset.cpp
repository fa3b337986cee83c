/*
 * Turns UTF-8 text into the terminal's codeset in one of three ways: copied as it is, converted by
 * iconv, or passed only if it is plain ASCII. ForCodeset picks the way once and Append follows it.
 * When Append gives false, it has added nothing to the output.
 */
#include "console/output_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <array>
#include <cctype>
#include <clocale>

namespace {

// Ignores case, hyphens and underscores, so "UTF-8", "utf8" and "UTF_8" all match.
bool IsUtf8Name(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c != '-' && c != '_') folded.push_back(static_cast<char>(std::tolower(c)));
  }
  return folded == "utf8";
}

}  // namespace

void OutputCharset::Closer::operator()(void* cd) const {
  iconv_close(static_cast<iconv_t>(cd));
}

OutputCharset OutputCharset::Utf8() {
  return OutputCharset();
}

OutputCharset OutputCharset::ForCodeset(std::string_view codeset) {
  OutputCharset charset;
  if (IsUtf8Name(codeset)) return charset;
  charset.utf8_ = false;
  const std::string name(codeset);
  iconv_t cd = iconv_open(name.c_str(), "UTF-8");
  // Without a converter, utf8_ is false and converter_ empty, which is how Append knows to let
  // only ASCII through.
  if (cd != reinterpret_cast<iconv_t>(-1)) charset.converter_.reset(cd);
  return charset;
}

bool OutputCharset::Append(std::string_view utf8, std::string& out) const {
  if (utf8_) {
    out += utf8;
    return true;
  }
  if (!converter_) {
    for (char c : utf8) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    out += utf8;
    return true;
  }
  iconv_t cd = static_cast<iconv_t>(converter_.get());
  // Starts from the initial shift state, whatever an earlier call that failed left behind.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  // Text whose converted form needs more than 16 bytes makes iconv fail, so Append is meant for
  // about one character a call.
  std::array<char, 16> buffer{};
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
    return false;
  }
  // Close any shift state the codeset keeps.
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
  const std::string_view converted(buffer.data(), buffer.size() - outLeft);
  // A codeset that needs control bytes (escapes, shifts) for a character
  // gets no character: those bytes would change the terminal's state.
  for (char c : converted) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  if (converted.empty()) return false;
  out += converted;
  return true;
}

std::string SetUpCharacterLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied into a string because a later setlocale call may overwrite the text it points to.
  const std::string name = current != nullptr ? current : "C";
  if (name == "C" || name == "POSIX") {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, name.c_str());
  }
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "ANSI_X3.4-1968";
}
