// "tarvex.env" of any bytes. The data directory is the default or the rest of
// a line that begins with the key, byte for byte, so it stands in the file
// right behind the key; it never holds a line end and always fits its buffer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kKey = "[TOSKA]=";
constexpr std::string_view kDefault = "C:\\PROGRA~1\\TOSKA";
// A line is read in pieces of 255 bytes, the key takes 8 of them.
constexpr std::size_t kLongestDirectory = 255 - kKey.size();

bool StandsBehindKey(std::string_view file, std::string_view directory) {
  std::string wanted(kKey);
  wanted += directory;
  return std::search(file.begin(), file.end(), wanted.begin(), wanted.end()) != file.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::InWorkDir inWorkDir;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFile("tarvex.env", bytes);

  settings::cEnv settings;
  FUZZ_CHECK(settings.ReadSettings(settings::kCurrentDirectory) == 1);
  const std::string_view directory = settings.dataDir.view();
  FUZZ_CHECK(directory.size() <= kLongestDirectory);
  FUZZ_CHECK(directory.find('\n') == std::string_view::npos);
  FUZZ_CHECK(directory == kDefault || StandsBehindKey(bytes, directory));
  FUZZ_CHECK(settings.fileName.empty() && settings.hasZ == 0 && settings.hasU == 0);
  return 0;
}
