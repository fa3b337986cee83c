#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// Turns the bytes a terminal sends for keys into DOS key values: a character
// code, or 0 followed by a PC scan code. Pure: it is fed bytes and flushed when
// the input has been quiet for a while; it never reads or waits itself.
class KeyDecoder {
 public:
  // A key string of the terminal's own (from its terminfo entry) and the scan
  // code it stands for.
  struct Binding {
    std::string bytes;
    std::int16_t scanCode;
  };

  KeyDecoder() = default;
  // Bindings that start with Esc and parse as one escape sequence are added to
  // the built-in ones (which win where both name the same bytes).
  explicit KeyDecoder(const std::vector<Binding>& terminalKeys);

  // Decodes what it can; a sequence cut short stays pending for the next feed.
  void Feed(std::string_view bytes);
  // The input has been quiet: a pending Esc is the Esc key, and the bytes
  // after it are keys of their own.
  void Flush();

  bool pending() const { return !pending_.empty(); }
  bool hasKey() const { return !keys_.empty(); }
  // The next key value; only when hasKey().
  std::int16_t NextKey();

 private:
  // Length of the escape sequence at the start of `bytes`: 0 when more bytes
  // are needed, -1 when it is no escape sequence.
  static int SequenceLength(std::string_view bytes);
  void Decode(bool flushing);
  void EmitByte(std::uint8_t byte);
  void EmitSequence(std::string_view sequence);
  void EmitScan(std::int16_t scanCode);

  std::vector<Binding> extra_;
  std::string pending_;
  std::deque<std::int16_t> keys_;
};

}  // namespace terminal
