#include "terminal/output_charset.h"

#include <langinfo.h>

#include <clocale>

#include "text/ascii_case.h"

namespace {

bool IsUtf8Name(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c != '-' && c != '_') folded.push_back(FoldAsciiCase(c));
  }
  return folded == "UTF8";
}

}  // namespace

OutputCharset OutputCharset::Utf8() {
  return OutputCharset();
}

OutputCharset OutputCharset::ForCodeset(std::string_view codeset) {
  OutputCharset charset;
  if (IsUtf8Name(codeset)) return charset;
  charset.utf8_ = false;
  auto converter = std::make_unique<IconvConverter>(codeset, "UTF-8");
  if (converter->IsOpen()) charset.converter_ = std::move(converter);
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
  const std::optional<std::string> converted = converter_->Convert(utf8);
  if (!converted) return false;
  // A codeset that needs control bytes (escapes, shifts) for a character
  // gets no character: those bytes would change the terminal's state.
  for (char c : *converted) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  if (converted->empty()) return false;
  out += *converted;
  return true;
}

std::string SetUpCharacterLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string name = current != nullptr ? current : "C";
  if (name == "C" || name == "POSIX") {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, name.c_str());
  }
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "ANSI_X3.4-1968";
}
