/*
 * Writes messages to the error stream and remembers which kinds of problem were reported, so that
 * the exit status can be read off at the end. Report sets one flag a call and nothing clears them,
 * so the order of reports does not affect the status. The free functions shape the names, counts
 * and places that go into messages.
 */
#include "forms/diagnostics.h"

#include <array>

#include "text/fixed_text.h"

namespace odds_io {

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr char kBackslash = '\\';
// A backslash is doubled so that it is not taken for an escape's. On Windows
// it is the folders' separator, and a name there holds no control byte, so
// it is shown as it is.
#ifdef _WIN32
constexpr bool kDoubleBackslashes = false;
#else
// With doubling, a name holding a backslash and the letter n shows as \\n, while one holding a
// real line feed shows as \n.
constexpr bool kDoubleBackslashes = true;
#endif

// The C escapes `ls -b` uses; every other control byte is written in octal.
struct NamedEscape {
  char byte;
  char letter;
};
constexpr std::array<NamedEscape, 7> kNamedEscapes = {{
    {'\a', 'a'},
    {'\b', 'b'},
    {'\t', 't'},
    {'\n', 'n'},
    {'\v', 'v'},
    {'\f', 'f'},
    {'\r', 'r'},
}};

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    // Compared as unsigned, since a plain char may be signed: the bytes of UTF-8 text from 0x80 up
    // would then be negative, fall below 0x20 and be escaped instead of shown.
    const auto byte = static_cast<unsigned char>(c);
    if (c == kBackslash && kDoubleBackslashes) {
      shown += "\\\\";
      continue;
    }
    if (byte >= kFirstPrintable && byte != kDelete) {
      shown += c;
      continue;
    }
    bool named = false;
    for (const NamedEscape& escape : kNamedEscapes) {
      if (escape.byte == c) {
        shown += kBackslash;
        shown += escape.letter;
        named = true;
      }
    }
    if (named) continue;
    text::FixedText<8> octal;
    // Three digits at all times, so a digit that follows in the name cannot be read as part of the
    // escape: byte 0x1B before a 7 gives \0337.
    octal.Format("\\%03o", static_cast<unsigned>(byte));
    shown.append(octal.view());
  }
  return shown;
}

// Only the file name is escaped here. The place and the message go out as given, so a caller that
// puts a name into either passes it through ShownName first, as ReadRaceNames does.
void Diagnostics::Report(Problem problem, std::string_view file, std::string_view where,
                         std::string_view what) {
  err_ << "tarvex-odds: " << ShownName(file);
  if (!where.empty()) err_ << ": " << where;
  err_ << ": " << (problem == Problem::kWarning ? "warning: " : "") << what << '\n';
  switch (problem) {
    case Problem::kWarning:
      warning_ = true;
      break;
    case Problem::kFileError:
      fileError_ = true;
      break;
    case Problem::kBadInput:
      badInput_ = true;
      break;
  }
}

// Tested from the gravest down: after a file error and a bad input, in either order, the status is
// 2. Warnings alone leave it 0.
int Diagnostics::ExitStatus() const {
  if (badInput_) return kExitBadInput;
  if (fileError_) return kExitFileError;
  return kExitDone;
}

bool Diagnostics::Any(Problem problem) const {
  switch (problem) {
    case Problem::kWarning:
      return warning_;
    case Problem::kFileError:
      return fileError_;
    case Problem::kBadInput:
      return badInput_;
  }
  return false;
}

// Only a count of exactly 1 takes the singular, so none gives "0 races".
std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string TextPlace(std::string_view text, std::size_t offset) {
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

}  // namespace odds_io
