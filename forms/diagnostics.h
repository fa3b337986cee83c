#pragma once

// Messages on standard error and the exit status they add up to. Every
// message names the file and the place in it: "FILE: WHERE: WHAT".

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace odds_io {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFileError = 1;
inline constexpr int kExitBadInput = 2;

enum class Problem {
  kWarning,    // told, the work goes on, the status stays
  kFileError,  // a file could not be read or written
  kBadInput,   // bad usage or bad input
};

class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& err) : err_(err) {}

  void Report(Problem problem, std::string_view file, std::string_view where,
              std::string_view what);

  // Bad input outweighs a file error, which outweighs nothing.
  int ExitStatus() const;
  bool Any(Problem problem) const;

 private:
  std::ostream& err_;
  bool fileError_ = false;
  bool badInput_ = false;
  bool warning_ = false;
};

// A file name as a message shows it: control bytes (C0 and DEL) and the
// backslash escaped as `ls -b` escapes them ("\n", "\033", "\\"), so a
// hostile name can neither reach the terminal nor pass for another line. On
// Windows, where it separates folders, the backslash is left as it is.
std::string ShownName(std::string_view name);

// "1 race", "2 races": a count and its noun as messages give it.
std::string Counted(std::size_t count, std::string_view one, std::string_view many);

// "line 3, column 7" (both from 1, the column in bytes) of an offset into a
// text.
std::string TextPlace(std::string_view text, std::size_t offset);

// Input that cannot be taken, with the place in it: "line 3, column 7".
class LocatedError : public std::runtime_error {
 public:
  LocatedError(std::string where, const std::string& what)
      : std::runtime_error(what), where_(std::move(where)) {}
  const std::string& where() const { return where_; }

 private:
  std::string where_;
};

}  // namespace odds_io
