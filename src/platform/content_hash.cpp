/*
 * Turns the 32-byte digest into 64 hex digits, high nibble first: byte 0xA5 becomes "a5".
 */
#include "platform/content_hash.h"

namespace tovik {

std::string ContentHash(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : Sha256(bytes)) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace tovik
