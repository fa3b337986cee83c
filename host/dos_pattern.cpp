#include "host/dos_dir.h"

#include "text/ascii_case.h"

namespace {

// One part (name or extension) against its pattern part. "?" takes one byte
// while the name lasts, "*" any run; on a mismatch the last "*" takes one
// byte more and the match goes on from there. A "*" only ever takes more, so
// the work stays within name length times pattern length, and needs no buffer.
bool MatchesPart(std::string_view name, std::string_view pattern) {
  constexpr std::size_t kNoStar = std::string_view::npos;
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t star = kNoStar;
  std::size_t starTakesFrom = 0;
  while (i < name.size()) {
    if (j < pattern.size() && pattern[j] == '*') {
      star = j++;
      starTakesFrom = i;
    } else if (j < pattern.size() && (pattern[j] == '?' || text::FoldAsciiCase(pattern[j]) ==
                                                               text::FoldAsciiCase(name[i]))) {
      ++i;
      ++j;
    } else if (star != kNoStar) {
      j = star + 1;
      i = ++starTakesFrom;
    } else {
      return false;
    }
  }
  // Past the name's end its blanks match every "?" and "*" left.
  while (j < pattern.size() && (pattern[j] == '*' || pattern[j] == '?')) ++j;
  return j == pattern.size();
}

struct NameParts {
  std::string_view name;
  std::string_view extension;
};

NameParts SplitAtLastDot(std::string_view text) {
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

bool MatchesDosPattern(std::string_view name, std::string_view pattern) {
  const NameParts n = SplitAtLastDot(name);
  const NameParts p = SplitAtLastDot(pattern);
  return MatchesPart(n.name, p.name) && MatchesPart(n.extension, p.extension);
}
