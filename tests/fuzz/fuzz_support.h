#pragma once

#include <string>
#include <string_view>

// What the harnesses share: a private directory for the files they write.
// The readers open files by DOS path, so a harness writes the fuzzer's bytes
// into a file there and hands the reader its path.
namespace fuzz {

// The process's own directory (an absolute path), made on first use and
// removed at exit.
const std::string& WorkDir();

// Makes the work directory the current one while it lives, for the readers
// of fixed names ("tarvex.env") and the writer of "debug.txt". libFuzzer
// opens its corpus between the calls, so relative paths still work there;
// but a crash inside is written by -artifact_prefix, which must then be an
// absolute path to land where it is looked for (run_fuzzers.sh gives one).
class InWorkDir {
 public:
  InWorkDir();
  ~InWorkDir();
  InWorkDir(const InWorkDir&) = delete;
  InWorkDir& operator=(const InWorkDir&) = delete;

 private:
  int previous_;
};

// Writes `bytes` to `name` in the work directory, replacing what was there,
// and gives the file's path (a host path, which is also a DOS path).
std::string WriteFile(std::string_view name, std::string_view bytes);

// Stops the run with a message, so libFuzzer records the input as a crash.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzz

// A check the harness makes of the code under test; a failure is a finding.
#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::fuzz::Fail(#condition " (" __FILE__ ")"))
