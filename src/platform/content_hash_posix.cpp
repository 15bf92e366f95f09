// OpenSSL's EVP digests set up its provider machinery on first use, which
// costs a launch milliseconds and 2 MiB; its SHA-256 primitives compute the
// same digest without that. They are deprecated in OpenSSL 3 in favour of
// EVP, and kept in every 3.x release.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include "platform/content_hash.h"
#include "platform/exception.h"

namespace tovik {

Sha256Digest Sha256(std::string_view bytes) {
  Sha256Digest digest{};
  SHA256_CTX context;
  if (SHA256_Init(&context) != 1 || SHA256_Update(&context, bytes.data(), bytes.size()) != 1 ||
      SHA256_Final(digest.data(), &context) != 1) {
    throw Exception("SHA-256 could not be computed");
  }
  return digest;
}

}  // namespace tovik
