// The SHA-256 hash of bytes, from the platform's own cryptographic library
// (OpenSSL's libcrypto on POSIX, CNG on Windows): how the launcher tells
// whether a file's content is still what it was.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tovik {

using Sha256Digest = std::array<unsigned char, 32>;

// Raises Exception when the library cannot compute it.
Sha256Digest Sha256(std::string_view bytes);

// Sha256 as 64 lower-case hexadecimal digits.
std::string ContentHash(std::string_view bytes);

}  // namespace tovik
