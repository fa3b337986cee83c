// Terminal input of any bytes, cut into reads at points the fuzzer picks, with
// quiet spells (flushes) between some of them. Every value that comes out is a
// DOS key value: a code from 1 to 255, or a 0 followed at once by a scan code.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

using terminal::KeyDecoder;

namespace {

// Key strings as a terminfo entry gives them, some the built-in table knows
// and some it does not, and some that are no escape sequence (ignored).
const std::vector<KeyDecoder::Binding>& TerminalKeys() {
  static const std::vector<KeyDecoder::Binding> keys = {
      {"\x1BOP", 59}, {"\x1B[24~", 134}, {"\x1B[1;5P", 94}, {"\x1B[E", 76},     {"\x1B[[J", 133},
      {"\x1B", 1},    {"\x1BX", 2},      {"x", 3},          {"\x1B[3;3~", 163}, {"\x1B[200~", 9},
  };
  return keys;
}

// Takes every key the decoder has; gives the values in order.
void Drain(KeyDecoder& decoder, std::vector<std::int16_t>& values) {
  while (decoder.hasKey()) {
    const std::int16_t value = decoder.NextKey();
    if (value == 0) {
      FUZZ_CHECK(decoder.hasKey());
      const std::int16_t scanCode = decoder.NextKey();
      FUZZ_CHECK(scanCode >= 1 && scanCode <= 255);
      values.push_back(0);
      values.push_back(scanCode);
      continue;
    }
    FUZZ_CHECK(value >= 1 && value <= 255);
    values.push_back(value);
  }
}

// What input without an Esc gives: each byte its own key, Backspace (DEL or
// BS) as 8, no NUL and nothing from 0x80 up.
std::vector<std::int16_t> PlainKeys(const std::string& input) {
  std::vector<std::int16_t> keys;
  for (const char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x7F) {
      keys.push_back(8);
    } else if (byte >= 0x01 && byte < 0x80) {
      keys.push_back(byte);
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  KeyDecoder decoder = provider.ConsumeBool() ? KeyDecoder(TerminalKeys()) : KeyDecoder();
  std::string input;
  std::vector<std::int16_t> values;
  while (provider.remaining_bytes() > 0) {
    const std::string read = provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(0, 12));
    input += read;
    decoder.Feed(read);
    Drain(decoder, values);
    if (provider.ConsumeBool()) {
      decoder.Flush();
      Drain(decoder, values);
      FUZZ_CHECK(!decoder.pending());
    }
  }
  decoder.Flush();
  Drain(decoder, values);
  FUZZ_CHECK(!decoder.pending());
  if (input.find('\x1B') == std::string::npos) FUZZ_CHECK(values == PlainKeys(input));
  return 0;
}
