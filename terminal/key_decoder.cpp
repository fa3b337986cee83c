#include "terminal/key_decoder.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char kEsc = '\x1B';

// Escape sequences that no input could need more bytes for; a longer one is
// taken as typed keys.
constexpr std::size_t kLongestSequence = 32;

struct BuiltIn {
  std::string_view bytes;
  std::int16_t scanCode;
};

// What xterm, tmux (TERM screen, tmux-256color) and the Linux console send,
// with and without the application cursor mode.
constexpr BuiltIn kBuiltIns[] = {
    {"\x1B[A", 72},
    {"\x1BOA", 72},
    {"\x1B[B", 80},
    {"\x1BOB", 80},
    {"\x1B[D", 75},
    {"\x1BOD", 75},
    {"\x1B[C", 77},
    {"\x1BOC", 77},
    {"\x1B[H", 71},
    {"\x1BOH", 71},
    {"\x1B[1~", 71},
    {"\x1B[7~", 71},
    {"\x1B[F", 79},
    {"\x1BOF", 79},
    {"\x1B[4~", 79},
    {"\x1B[8~", 79},
    {"\x1B[2~", 82},
    {"\x1B[3~", 83},
    {"\x1B[5~", 73},
    {"\x1B[6~", 81},
    {"\x1BOP", 59},
    {"\x1BOQ", 60},
    {"\x1BOR", 61},
    {"\x1BOS", 62},
    {"\x1B[11~", 59},
    {"\x1B[12~", 60},
    {"\x1B[13~", 61},
    {"\x1B[14~", 62},
    // The Linux console's F1 to F5.
    {"\x1B[[A", 59},
    {"\x1B[[B", 60},
    {"\x1B[[C", 61},
    {"\x1B[[D", 62},
    {"\x1B[[E", 63},
    {"\x1B[15~", 63},
    {"\x1B[17~", 64},
    {"\x1B[18~", 65},
    {"\x1B[19~", 66},
    {"\x1B[20~", 67},
    {"\x1B[21~", 68},
    {"\x1B[23~", 133},
    {"\x1B[24~", 134},
    // Shift+F1 to Shift+F10 as xterm reports them (and its older SS3 form).
    {"\x1B[1;2P", 84},
    {"\x1B[1;2Q", 85},
    {"\x1B[1;2R", 86},
    {"\x1B[1;2S", 87},
    {"\x1BO2P", 84},
    {"\x1BO2Q", 85},
    {"\x1BO2R", 86},
    {"\x1BO2S", 87},
    {"\x1B[15;2~", 88},
    {"\x1B[17;2~", 89},
    {"\x1B[18;2~", 90},
    {"\x1B[19;2~", 91},
    {"\x1B[20;2~", 92},
    {"\x1B[21;2~", 93},
};

bool IsParameter(unsigned char c) {
  return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediate(unsigned char c) {
  return c >= 0x20 && c <= 0x2F;
}
bool IsFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<Binding>& terminalKeys) {
  std::copy_if(terminalKeys.begin(), terminalKeys.end(), std::back_inserter(extra_),
               [](const Binding& b) {
                 return b.bytes.size() >= 2 && b.bytes[0] == kEsc &&
                        SequenceLength(b.bytes) == static_cast<int>(b.bytes.size());
               });
}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  Decode(false);
}

void KeyDecoder::Flush() {
  Decode(true);
}

std::int16_t KeyDecoder::NextKey() {
  const std::int16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyDecoder::SequenceLength(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  const char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') return -1;
  std::size_t i = 2;
  if (introducer == '[' && bytes.size() > 2 && bytes[2] == '[') {
    // The Linux console's function keys: one more byte.
    if (bytes.size() < 4) return 0;
    return IsFinal(static_cast<unsigned char>(bytes[3])) ? 4 : -1;
  }
  bool intermediates = false;
  for (; i < bytes.size() && i < kLongestSequence; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (IsFinal(c)) return static_cast<int>(i + 1);
    if (IsParameter(c) && !intermediates) continue;
    if (IsIntermediate(c) && introducer == '[') {
      intermediates = true;
      continue;
    }
    return -1;
  }
  return i >= kLongestSequence ? -1 : 0;
}

void KeyDecoder::Decode(bool flushing) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(at);
    if (rest[0] != kEsc) {
      EmitByte(static_cast<std::uint8_t>(rest[0]));
      ++at;
      continue;
    }
    const int length = SequenceLength(rest);
    if (length == 0 && !flushing) break;
    if (length <= 0) {
      // A lone Esc, or Esc before something that is no key sequence: the Esc
      // key, then whatever follows as keys of its own.
      keys_.push_back(27);
      ++at;
      continue;
    }
    EmitSequence(rest.substr(0, static_cast<std::size_t>(length)));
    at += static_cast<std::size_t>(length);
  }
  pending_.erase(0, at);
}

void KeyDecoder::EmitByte(std::uint8_t byte) {
  if (byte == 0x7F || byte == 0x08) {
    keys_.push_back(8);
  } else if (byte >= 0x01 && byte < 0x7F) {
    // Printable characters and the control keys a PC keyboard gives
    // (Enter 13, Tab 9, Ctrl+letter 1-26).
    keys_.push_back(byte);
  }
  // NUL and bytes from 0x80 up (UTF-8 text, 8-bit controls) are no PC key.
}

void KeyDecoder::EmitSequence(std::string_view sequence) {
  for (const BuiltIn& key : kBuiltIns) {
    if (key.bytes == sequence) return EmitScan(key.scanCode);
  }
  for (const Binding& key : extra_) {
    if (key.bytes == sequence) return EmitScan(key.scanCode);
  }
  // Any other complete sequence (modified keys, reports) is dropped whole.
}

void KeyDecoder::EmitScan(std::int16_t scanCode) {
  keys_.push_back(0);
  keys_.push_back(scanCode);
}
