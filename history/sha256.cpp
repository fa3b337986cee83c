/*
 * Hashes a whole buffer in one call with nettle and spells the digest in hex, keeping no state
 * between calls.
 */
#include "history/sha256.h"

#include <nettle/sha2.h>

#include <array>

namespace history {

std::string Sha256Hex(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  constexpr unsigned kNibble = 4;
  constexpr unsigned kLowNibble = 0x0F;
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const std::uint8_t byte : digest) {
    // High nibble first: the byte 0xA7 gives a, then 7.
    hex += kHexDigits[byte >> kNibble];
    hex += kHexDigits[byte & kLowNibble];
  }
  return hex;
}

}  // namespace history
