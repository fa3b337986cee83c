#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace terminal {

namespace {

using Keys = std::vector<std::int16_t>;

Keys Drain(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.hasKey()) keys.push_back(decoder.NextKey());
  return keys;
}

// Feeds the bytes in pieces of `piece` bytes (0: all at once), then flushes.
Keys Decode(std::string_view bytes, std::size_t piece = 0, KeyDecoder decoder = KeyDecoder()) {
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) decoder.Feed(bytes.substr(at, piece));
  decoder.Flush();
  return Drain(decoder);
}

struct Case {
  std::string_view bytes;
  Keys keys;
};

const Case kCases[] = {
    // Characters and control keys.
    {"a", {'a'}},
    {"Z~ ", {'Z', '~', ' '}},
    {"\r", {13}},
    {"\n", {10}},
    {"\t", {9}},
    {"\x7F", {8}},
    {"\b", {8}},
    {"\x01\x1A", {1, 26}},
    {std::string_view("\0x", 2), {'x'}},
    // UTF-8 text and other high bytes are no PC key.
    {"\xE5\x8D\x98"
     "b\xC2\x80\xFF",
     {'b'}},
    // Esc alone, twice, and before a key that starts no sequence.
    {"\x1B", {27}},
    {"\x1B\x1B", {27, 27}},
    {"\x1Bx", {27, 'x'}},
    {"\x1B\r", {27, 13}},
    {"\x1B\x1BOP", {27, 0, 59}},
    // Cursor keys in both modes.
    {"\x1B[A\x1B[B\x1B[D\x1B[C", {0, 72, 0, 80, 0, 75, 0, 77}},
    {"\x1BOA\x1BOB\x1BOD\x1BOC", {0, 72, 0, 80, 0, 75, 0, 77}},
    {"\x1B[H\x1BOH\x1B[1~\x1B[7~", {0, 71, 0, 71, 0, 71, 0, 71}},
    {"\x1B[F\x1BOF\x1B[4~\x1B[8~", {0, 79, 0, 79, 0, 79, 0, 79}},
    {"\x1B[2~\x1B[3~\x1B[5~\x1B[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
    // Function keys: xterm and tmux, the vt220 forms, the Linux console.
    {"\x1BOP\x1BOQ\x1BOR\x1BOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"\x1B[11~\x1B[12~\x1B[13~\x1B[14~", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~",
     {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"\x1B[23~\x1B[24~", {0, 133, 0, 134}},
    // Shift+F1 to Shift+F10.
    {"\x1B[1;2P\x1B[1;2Q\x1B[1;2R\x1B[1;2S", {0, 84, 0, 85, 0, 86, 0, 87}},
    {"\x1B[15;2~\x1B[17;2~\x1B[18;2~\x1B[19;2~\x1B[20;2~\x1B[21;2~",
     {0, 88, 0, 89, 0, 90, 0, 91, 0, 92, 0, 93}},
    // Other sequences are swallowed whole, and nothing around them is lost.
    {"a\x1B[1;5Ab", {'a', 'b'}},
    {"\x1B[200~\x1B[?1;2c\x1B[<0;3;4M\x1BOx", {}},
    {"\x1B[[Zq", {'q'}},
    // Broken sequences give up their bytes as keys.
    {"\x1B[1\r", {27, '[', '1', 13}},
    {"\x1BO\x7F", {27, 'O', 8}},
    {"\x1B[\x1B[A", {27, '[', 0, 72}},
};

TEST(KeyDecoder, ByteSequences) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, SplitAcrossReadsDecodesTheSame) {
  for (const Case& c : kCases) {
    for (std::size_t piece : {1, 2, 3}) {
      EXPECT_EQ(Decode(c.bytes, piece), c.keys)
          << testing::PrintToString(std::string(c.bytes)) << " in pieces of " << piece;
    }
  }
}

TEST(KeyDecoder, PartialSequenceWaitsForMoreOrForTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1B");
  EXPECT_TRUE(decoder.pending());
  EXPECT_FALSE(decoder.hasKey());
  decoder.Feed("[2");
  EXPECT_FALSE(decoder.hasKey());
  decoder.Feed("4~");
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(Drain(decoder), (Keys{0, 134}));

  // Quiet after an Esc: it is the Esc key, at once.
  decoder.Feed("\x1B");
  decoder.Flush();
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(Drain(decoder), (Keys{27}));

  // Quiet in the middle of a sequence: Esc, then the typed bytes.
  decoder.Feed("\x1B[1");
  decoder.Flush();
  EXPECT_EQ(Drain(decoder), (Keys{27, '[', '1'}));

  // A flush with nothing pending changes nothing.
  decoder.Flush();
  EXPECT_FALSE(decoder.hasKey());
}

TEST(KeyDecoder, OverlongSequenceIsTypedText) {
  const std::string bytes = "\x1B[" + std::string(40, '1') + "~";
  const Keys keys = Decode(bytes);
  ASSERT_EQ(keys.size(), bytes.size());
  EXPECT_EQ(keys.front(), 27);
  EXPECT_EQ(keys.back(), '~');
}

TEST(KeyDecoder, TerminalsOwnKeyStrings) {
  const KeyDecoder decoder({
      {"\x1B[25~", 84},  // a terminal whose Shift+F1 is F13
      {"\x1BOw", 79},    // End on a keypad
      {"\x1B[A", 80},    // clashes with a built-in: the built-in wins
      {"\x08", 83},      // not an escape sequence: ignored
      {"\x1B[1", 71},    // incomplete: ignored
  });
  EXPECT_EQ(Decode("\x1B[25~\x1BOw\x1B[A\x08\x1B[1~", 1, decoder),
            (Keys{0, 84, 0, 79, 0, 72, 8, 0, 71}));
}

}  // namespace

}  // namespace terminal
