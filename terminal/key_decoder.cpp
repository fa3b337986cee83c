#include "terminal/key_decoder.h"

#include <algorithm>
#include <iterator>

#include "console/keys.h"

namespace terminal {

namespace Key = console::Key;

namespace {

constexpr char kEsc = '\x1B';
// Both erase keys come as the PC's Backspace.
constexpr std::uint8_t kBackspace = 0x08, kDelete = 0x7F;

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
    {"\x1B[A", Key::Up},
    {"\x1BOA", Key::Up},
    {"\x1B[B", Key::Down},
    {"\x1BOB", Key::Down},
    {"\x1B[D", Key::Left},
    {"\x1BOD", Key::Left},
    {"\x1B[C", Key::Right},
    {"\x1BOC", Key::Right},
    {"\x1B[H", Key::Home},
    {"\x1BOH", Key::Home},
    {"\x1B[1~", Key::Home},
    {"\x1B[7~", Key::Home},
    {"\x1B[F", Key::End},
    {"\x1BOF", Key::End},
    {"\x1B[4~", Key::End},
    {"\x1B[8~", Key::End},
    {"\x1B[2~", Key::Insert},
    {"\x1B[3~", Key::Delete},
    {"\x1B[5~", Key::PageUp},
    {"\x1B[6~", Key::PageDown},
    {"\x1BOP", Key::F1},
    {"\x1BOQ", Key::F2},
    {"\x1BOR", Key::F3},
    {"\x1BOS", Key::F4},
    {"\x1B[11~", Key::F1},
    {"\x1B[12~", Key::F2},
    {"\x1B[13~", Key::F3},
    {"\x1B[14~", Key::F4},
    // The Linux console's F1 to F5.
    {"\x1B[[A", Key::F1},
    {"\x1B[[B", Key::F2},
    {"\x1B[[C", Key::F3},
    {"\x1B[[D", Key::F4},
    {"\x1B[[E", Key::F5},
    {"\x1B[15~", Key::F5},
    {"\x1B[17~", Key::F6},
    {"\x1B[18~", Key::F7},
    {"\x1B[19~", Key::F8},
    {"\x1B[20~", Key::F9},
    {"\x1B[21~", Key::F10},
    {"\x1B[23~", Key::F11},
    {"\x1B[24~", Key::F12},
    // Shift+F1 to Shift+F10 as xterm reports them (and its older SS3 form).
    {"\x1B[1;2P", Key::ShiftF1},
    {"\x1B[1;2Q", Key::ShiftF2},
    {"\x1B[1;2R", Key::ShiftF3},
    {"\x1B[1;2S", Key::ShiftF4},
    {"\x1BO2P", Key::ShiftF1},
    {"\x1BO2Q", Key::ShiftF2},
    {"\x1BO2R", Key::ShiftF3},
    {"\x1BO2S", Key::ShiftF4},
    {"\x1B[15;2~", Key::ShiftF5},
    {"\x1B[17;2~", Key::ShiftF6},
    {"\x1B[18;2~", Key::ShiftF7},
    {"\x1B[19;2~", Key::ShiftF8},
    {"\x1B[20;2~", Key::ShiftF9},
    {"\x1B[21;2~", Key::ShiftF10},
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
      keys_.push_back(Key::Esc);
      ++at;
      continue;
    }
    EmitSequence(rest.substr(0, static_cast<std::size_t>(length)));
    at += static_cast<std::size_t>(length);
  }
  pending_.erase(0, at);
}

void KeyDecoder::EmitByte(std::uint8_t byte) {
  if (byte == kDelete || byte == kBackspace) {
    keys_.push_back(kBackspace);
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
  keys_.push_back(Key::Extended);
  keys_.push_back(scanCode);
}

}  // namespace terminal
