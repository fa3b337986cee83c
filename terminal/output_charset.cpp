#include "terminal/output_charset.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>

#include "text/ascii_case.h"

namespace terminal {

namespace {

// Upper case, without '-' and '_': "Shift_JIS" and "shift-jis" are one name.
std::string FoldedName(std::string_view codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c != '-' && c != '_') folded.push_back(text::FoldAsciiCase(c));
  }
  return folded;
}

// The names glibc and others give code page 932 and its Shift-JIS parent. The
// terminal reads the screen's bytes in these as they stand.
constexpr std::array<std::string_view, 5> kShiftJisNames = {"SHIFTJIS", "SJIS", "CP932",
                                                            "WINDOWS31J", "MSKANJI"};

// Double-byte codes that code page 932 maps to other characters than JIS
// X 0208 does; sets made from JIS X 0208 (EUC-JP, glibc's SHIFT_JIS) have the
// second form.
struct JisForm {
  std::uint8_t lead, trail;
  std::string_view utf8;
};
constexpr std::array<JisForm, 6> kJisForms = {{
    {0x81, 0x60, "\u301C"},  // wave dash, CP932 full-width tilde
    {0x81, 0x61, "\u2016"},  // double vertical line, CP932 parallel to
    {0x81, 0x7C, "\u2212"},  // minus sign, CP932 full-width hyphen-minus
    {0x81, 0x91, "\u00A2"},  // cent sign, CP932 full-width
    {0x81, 0x92, "\u00A3"},  // pound sign, CP932 full-width
    {0x81, 0xCA, "\u00AC"},  // not sign, CP932 full-width
}};

std::string_view JisFormOf(const console::Glyph& glyph) {
  if (glyph.width != 2) return {};
  const auto* form = std::find_if(kJisForms.begin(), kJisForms.end(), [&](const JisForm& f) {
    return f.lead == glyph.bytes[0] && f.trail == glyph.bytes[1];
  });
  return form != kJisForms.end() ? form->utf8 : std::string_view();
}

}  // namespace

OutputCharset OutputCharset::Utf8() {
  return OutputCharset();
}

OutputCharset OutputCharset::ForCodeset(std::string_view codeset) {
  OutputCharset charset;
  const std::string folded = FoldedName(codeset);
  if (folded == "UTF8") return charset;
  if (std::find(kShiftJisNames.begin(), kShiftJisNames.end(), folded) != kShiftJisNames.end()) {
    charset.kind_ = Kind::kShiftJis;
  } else {
    charset.kind_ = Kind::kOther;
  }
  // Text that is not the screen's own goes out through code page 932 in a
  // Shift-JIS terminal: the set the screen's bytes are in.
  auto converter = std::make_unique<text::IconvConverter>(
      charset.kind_ == Kind::kShiftJis ? std::string_view("CP932") : codeset, "UTF-8");
  if (converter->IsOpen()) charset.converter_ = std::move(converter);
  return charset;
}

bool OutputCharset::Append(const console::Glyph& glyph, std::string& out) const {
  if (kind_ == Kind::kShiftJis) {
    // Pairing took every byte that is no character (controls among them)
    // for a replacement: what is left is text the terminal reads as it is.
    if (glyph.utf8 == console::kReplacementGlyph) return false;
    out.push_back(static_cast<char>(glyph.bytes[0]));
    if (glyph.width == 2) out.push_back(static_cast<char>(glyph.bytes[1]));
    return true;
  }
  if (kind_ == Kind::kUtf8) return Append(glyph.utf8, out);
  // Where the set has the JIS X 0208 form, it is the one its terminals
  // show: EUC-JP has the code page 932 forms too, but only in JIS X 0212,
  // which few of them draw.
  const std::string_view jis = JisFormOf(glyph);
  if (!jis.empty() && Append(jis, out)) return true;
  return Append(glyph.utf8, out);
}

bool OutputCharset::Append(std::string_view utf8, std::string& out) const {
  if (kind_ == Kind::kUtf8) {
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

}  // namespace terminal
